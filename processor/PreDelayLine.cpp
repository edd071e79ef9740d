/*
 * Stereo delay over a power-of-two ring: each sample is written at a descending index and read
 * back a ramped, fractional number of samples older, interpolated between two neighbours; prepare
 * sets the ramps before process runs.
 */
#include "PreDelayLine.h"

PreDelayLine::PreDelayLine()
{
    ring.clear();
}

void PreDelayLine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    delay.setRampTime (rampSeconds, sampleRate);
    feedback.setRampTime (0.01, sampleRate);
    lastOutput[0] = lastOutput[1] = 0.0f;
}

void PreDelayLine::clear() noexcept
{
    ring.clear();
    lastOutput[0] = lastOutput[1] = 0.0f;
}

void PreDelayLine::setDelaySeconds (float seconds) noexcept
{
    // For example, 0.25 s at 48000 Hz gives 12000 samples, while 2 s at 96000 Hz clamps to 131071.
    const auto samples = (float) juce::jlimit (0.0, (double) mask, (double) seconds * sampleRate);
    delay.setTarget (samples);
}

void PreDelayLine::process (float* left, float* right, int numSamples) noexcept
{
    auto* ringLeft = ring.getWritePointer (0);
    auto* ringRight = ring.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        // Older samples sit at higher indices, so w + whole reaches whole samples back; & mask
        // wraps because the length is a power of two.
        writeIndex = (writeIndex - 1) & mask;
        const int w = writeIndex;
        const float g = feedback.getNextValue();

        float inLeft = left[i] + g * lastOutput[0];
        float inRight = right[i] + g * lastOutput[1];

        if (clipRing)
        {
            inLeft = juce::jlimit (-1.0f, 1.0f, inLeft);
            inRight = juce::jlimit (-1.0f, 1.0f, inRight);
        }

        ringLeft[w] = inLeft;
        ringRight[w] = inRight;

        // At d = mask the fraction is 0, so j1 wrapping onto the sample just written adds nothing.
        const float d = juce::jlimit (0.0f, (float) mask, delay.getNextValue());
        const int whole = (int) d;
        const float fraction = d - (float) whole;
        const int j = (w + whole) & mask;
        const int j1 = (j + 1) & mask;

        left[i] = lastOutput[0] = ringLeft[j] * (1.0f - fraction) + ringLeft[j1] * fraction;
        right[i] = lastOutput[1] = ringRight[j] * (1.0f - fraction) + ringRight[j1] * fraction;
    }
}
