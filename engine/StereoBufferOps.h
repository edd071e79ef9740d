// StereoBufferOps: stateless sample loops over one- and two-channel audio buffers (mix, add,
// sum, copy) and a trimmed copy with fades. The owner keeps one as a member; every operation
// works on the caller's thread on the buffers it is given. The loops work on the first `count`
// samples of channel 0 (mono) or channels 0 and 1 (stereo); the caller guarantees those samples
// and channels exist. Every buffer passed is afterwards marked as holding data.
// The loops allocate nothing and are safe on the audio thread; copyTrimmedWithFades allocates.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class StereoBufferOps
{
public:
    using Buffer = juce::AudioBuffer<float>;

    /** [any] destination = destination x destinationGain + source x sourceGain, channels 0 and 1. */
    static void mixStereo (Buffer& destination, Buffer& source, int count,
                           float destinationGain, float sourceGain) noexcept;

    /** [any] destination += source, channels 0 and 1. */
    static void addStereo (Buffer& destination, Buffer& source, int count) noexcept;

    /** [any] destination = first + second, channels 0 and 1. */
    static void sumStereoInto (Buffer& destination, Buffer& first, Buffer& second, int count) noexcept;

    /** [any] destination = destination x destinationGain + source x sourceGain, channel 0. */
    static void mixMono (Buffer& destination, Buffer& source, int count,
                         float destinationGain, float sourceGain) noexcept;

    /** [any] destination = source, channel 0. */
    static void copyMono (Buffer& destination, Buffer& source, int count) noexcept;

    /** [any] destination = source, channels 0 and 1. */
    static void copyStereo (Buffer& destination, Buffer& source, int count) noexcept;

    /** [any, allocates] A new buffer holding the window [startFraction, endFraction) of the
        source (channels 0 and 1; further channels silent) with a fade-in and a fade-out, each
        given as a fraction of the window and a curve (0.5 linear, below 0.5 a fast start,
        above a slow start). A source shorter than two samples gives an empty buffer. */
    static Buffer copyTrimmedWithFades (const Buffer& source, float startFraction, float endFraction,
                                        float fadeInFraction, float fadeInCurve,
                                        float fadeOutFraction, float fadeOutCurve);
};
