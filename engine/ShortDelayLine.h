// ShortDelayLine: a two-channel delay of a few milliseconds with ramped time and amount, built on
// DelayBuffer, a circular buffer with three guard samples for four-point interpolation.
// Records embedded by value; driven by one thread at a time. The buffers are sized at
// construction and never resized afterwards, so nothing allocates after that.
#pragma once

#include "LinearRamp.h"

#include <vector>

#include <juce_core/juce_core.h>

/** A circular buffer of `length` samples; data holds length + 3 floats, the last three
    mirroring the first three so that an interpolator may read past the end without wrapping. */
struct DelayBuffer
{
    std::vector<float> data;
    int writeIndex = 0;
    int length = 0;   // cycle length in samples

    void init() noexcept;
    void clear() noexcept;
    /** [setup] Resizes to n + 3 floats, zero-filling new entries. */
    void setLength (int n);
    void push (float x) noexcept;
    /** As push, also writing the guard copy of the first three samples. */
    void pushWithGuard (float x) noexcept;
    /** The sample pushed `delay` pushes ago (1: the last one); delay 1 .. length. */
    float read (int delay) const noexcept;
};

class ShortDelayLine
{
public:
    ShortDelayLine();

    void prepare (double newSampleRate);
    void setTimeTarget (float value) noexcept;
    void setAmountTarget (float value) noexcept;
    void clear() noexcept;

    int getDelaySamples (int channel) const noexcept  { return delaySamples[channel & 1]; }

private:
    juce::Random random;
    float sampleRateF = 44100.0f;   // Hz
    float maxTimeMs = 0.0f;
    DelayBuffer left, right;
    LinearRamp timeRamp { 0.01f, 441 };     // ms
    LinearRamp amountRamp { 0.01f, 441 };
    double sampleRate = 44100.0;            // Hz
    int delaySamples[2] { 1, 1 };
    float time = 2.0f;                      // ms, last target
    float amount = 0.5f;                    // last target
};
