// GestureCompressor: the compressor and soft saturation of the gesture stage.
//
// One control (amountTarget, the normalised "Gesture Compressor" value) moves threshold
// (0 to -39 dB) and ratio (1 to 12) together; 55 % of the gain reduction is given back as
// make-up gain, and the result is saturated with erf. Envelope, gain and amount persist
// from block to block.
//
// Threading: prepare() and reset() run where the processor prepares or resets (message thread
// while audio is stopped, or the audio thread for reset); process() and mixInto() run on the
// audio thread and allocate nothing. amountTarget is written by the DSP update as a plain float.
// Owned by value by QuirvaleProcessor.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class GestureCompressor
{
public:
    /** Sets the rate and the attack/release coefficients and clears the running state. [message] */
    void prepare (double hostSampleRate) noexcept;

    /** Clears amount, envelope and gain. [audio] [message] */
    void reset() noexcept;

    /** The compressor's gain for one sample p (the larger-magnitude sample of the pair), advancing
        the amount smoothing, the envelope and the gain smoothing by one step. [audio] */
    float nextGain (float p) noexcept;

    /** Compresses and saturates channels 0 and 1 of the gesture buffer in place. [audio] */
    void process (juce::AudioBuffer<float>& gestureBuffer, int numSamples) noexcept;

    /** Mixes channels 0 and 1 of the gesture buffer into the chain buffer: x += (g - x) * m,
        with m = nextMix() called once per sample (for example one step of a smoothed mix). [audio] */
    template <typename NextMix>
    static void mixInto (juce::AudioBuffer<float>& chain, const juce::AudioBuffer<float>& gestureBuffer,
                         int numSamples, NextMix&& nextMix) noexcept
    {
        auto* left = chain.getWritePointer (0);
        auto* right = chain.getWritePointer (1);
        const auto* g0 = gestureBuffer.getReadPointer (0);
        const auto* g1 = gestureBuffer.getReadPointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            const float m = nextMix();
            left[i] += (g0[i] - left[i]) * m;
            right[i] += (g1[i] - right[i]) * m;
        }
    }

    double sampleRate = 48000.0;      // Hz
    float amountTarget = 0.0f;        // normalised control, 0..1
    float amount = 0.0f;              // smoothed control
    float envelope = 0.0f;            // peak envelope, linear
    float gain = 1.0f;                // smoothed gain-reduction factor, linear
    float attackCoefficient = 0.0f;   // 3 ms one-pole
    float releaseCoefficient = 0.0f;  // 120 ms one-pole
    float amountSmoothing = 0.0025f;  // one-pole step of amount per sample
    float gainSmoothing = 0.02f;      // one-pole step of gain per sample
};
