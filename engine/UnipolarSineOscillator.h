// UnipolarSineOscillator: a sine oscillator whose output runs between 0 and 1, starting at 0.5.
// A record embedded by value; driven by one thread at a time; allocates nothing.
#pragma once

#include <cmath>

#include <juce_core/juce_core.h>

class UnipolarSineOscillator
{
public:
    void setSampleRateAndFrequency (float newSampleRate, float hz) noexcept
    {
        sampleRate = newSampleRate;
        setFrequency (hz);
    }

    /** Frequencies at or below 0 (and non-finite ones) run at 0.0001 Hz. */
    void setFrequency (float hz) noexcept       { frequency = (std::isfinite (hz) && hz > 0.0f) ? hz : 0.0001f; }
    void setPhase (float radians) noexcept      { phase = radians; }

    float getNextSample() noexcept
    {
        const float value = (std::sin (phase) + 1.0f) * 0.5f;
        constexpr float twoPi = juce::MathConstants<float>::twoPi;
        phase = std::fmod (phase + twoPi * frequency / sampleRate, twoPi);
        return value;
    }

private:
    float sampleRate = 44100.0f;   // Hz
    float frequency = 0.0f;        // Hz
    float phase = 0.0f;            // radians
};
