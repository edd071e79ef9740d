/*
 * Multiplies a buffer by a gain that changes by step each sample, falling from 1 toward limit or
 * rising from limit toward 1 as `falling` selects. restart() sets the starting value and
 * isFinished() tells when the end is reached.
 */
#include "GainRamp.h"

bool GainRamp::isFinished() const noexcept
{
    return falling != 0 ? gain <= limit : gain >= 1.0f;
}

void GainRamp::restart() noexcept
{
    gain = falling != 0 ? 1.0f : limit;
}

void GainRamp::apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int numChannels = buffer.getNumChannels();
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    for (int ch = 0; ch < numChannels; ++ch)
        buffer.getWritePointer (ch);   // marks the buffer as holding data

    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        if (falling != 0)
        {
            // The falling gain is held at limit once it gets there.
            gain = juce::jmax (gain, limit);

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] *= gain;

            gain -= step;
        }
        else
        {
            // Once the rising gain reaches 1, samples are left untouched.
            if (gain < 1.0f)
                for (int ch = 0; ch < numChannels; ++ch)
                    channels[ch][i] *= gain;

            gain += step;
        }
    }
}
