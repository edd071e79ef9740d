/*
 * DelayBuffer keeps a circular buffer whose three extra floats repeat its first three samples.
 * ShortDelayLine holds one buffer per channel plus ramps for time and amount, and prepare sets
 * these up from the sample rate.
 */
#include "ShortDelayLine.h"

#include <algorithm>

namespace
{
    constexpr int guardSamples = 3;
    constexpr int initialLength = 400;
}

void DelayBuffer::init() noexcept
{
    // After init, length is 0, so push does nothing and read returns 0.
    data.clear();
    writeIndex = 0;
    length = 0;
}

void DelayBuffer::clear() noexcept
{
    std::fill (data.begin(), data.end(), 0.0f);
}

void DelayBuffer::setLength (int n)
{
    length = std::max (0, n);
    // Example: length 400 holds 403 floats.
    data.resize ((size_t) (length + guardSamples), 0.0f);
    // Keeps writeIndex inside a shortened cycle.
    writeIndex = std::min (writeIndex, std::max (0, length - 1));
}

void DelayBuffer::push (float x) noexcept
{
    if (length <= 0)
        return;

    data[(size_t) writeIndex] = x;

    if (++writeIndex >= length)
        writeIndex = 0;
}

void DelayBuffer::pushWithGuard (float x) noexcept
{
    if (length <= 0)
        return;

    // Writes to the first three slots are repeated past the end; with length 400, slot 1 also goes
    // to data[401].
    if (writeIndex < guardSamples)
        data[(size_t) (writeIndex + length)] = x;

    push (x);
}

float DelayBuffer::read (int delay) const noexcept
{
    if (length <= 0)
        return 0.0f;

    // delay 1 reads the slot just behind writeIndex; delay length (or 0) reads the oldest sample,
    // at writeIndex itself.
    int index = writeIndex - juce::jlimit (0, length, delay);

    if (index < 0)
        index += length;

    return data[(size_t) index];
}

//==============================================================================
ShortDelayLine::ShortDelayLine()
{
    left.setLength (initialLength);
    right.setLength (initialLength);
    timeRamp.setTarget (time);
    amountRamp.setTarget (amount);
}

void ShortDelayLine::prepare (double newSampleRate)
{
    maxTimeMs = 2.0f;
    sampleRateF = (float) newSampleRate;
    sampleRate = newSampleRate;
    // This is 2 ms in samples: 96 at 48000 Hz.
    delaySamples[0] = (int) (0.002f * sampleRateF);
    delaySamples[1] = (int) (0.002 * sampleRate);
    timeRamp.setRampTime (0.01, sampleRate);
    amountRamp.setRampTime (0.05, sampleRate);
    timeRamp.setTarget (time);
    amountRamp.setTarget (amount);
}

void ShortDelayLine::setTimeTarget (float value) noexcept
{
    time = value;
    timeRamp.setTarget (value);
}

void ShortDelayLine::setAmountTarget (float value) noexcept
{
    amount = value;
    amountRamp.setTarget (value);
}

void ShortDelayLine::clear() noexcept
{
    left.clear();
    right.clear();
}
