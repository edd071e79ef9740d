// PreDelayLine: the stereo pre-delay of the signal chain, up to 131071 samples (500 ms at the
// highest rates the chain supports for the full range), with a ramped, linearly interpolated
// delay time. Owned by value by QuirvaleProcessor; prepare runs on the message thread while audio
// is idle, everything else on the audio thread. The ring is allocated once at construction.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "LinearRamp.h"

struct PreDelayLine
{
    static constexpr int ringLength = 131072;

    juce::AudioBuffer<float> ring { 2, ringLength };
    int mask = ringLength - 1;
    int writeIndex = ringLength - 1;   // decreases by one per sample, used modulo the ring
    double sampleRate = 44100.0;       // Hz
    float rampSeconds = 0.1f;          // length of the delay ramp
    LinearRamp feedback;               // gain of the previous output fed back; stays 0 here
    float lastOutput[2] {};            // previous output, left and right
    LinearRamp delay;                  // delay in samples
    bool clipRing = false;             // clamp what is written to [-1, 1]

    PreDelayLine();

    /** Stores the rate, sets the ramp lengths (delay 0.1 s, feedback 0.01 s) and zeroes the last
        outputs. [message] */
    void prepare (double newSampleRate) noexcept;

    /** Silences the ring and the last outputs; the delay time is kept. [audio] */
    void clear() noexcept;

    /** Sets the delay target to seconds x rate samples, limited to the ring. [audio] */
    void setDelaySeconds (float seconds) noexcept;

    /** Delays channels 0 and 1 in place. [audio] */
    void process (float* left, float* right, int numSamples) noexcept;
};
