// torvix::LfoVowel: a stepping modulation source that moves through `stepCount` steps, one step
// per cycle of its phase, upwards, downwards, ping-pong or at random.
// Driven by one thread at a time; nothing allocates after construction.
#pragma once

#include "LinearRamp.h"

#include <juce_core/juce_core.h>

namespace torvix
{

class LfoVowel
{
public:
    enum Mode
    {
        randomStep = 4,
        up = 10,
        down = 11,
        pingPong = 12,
        pingPongDown = 13
    };

    struct Step
    {
        int quotient;      // (step + stepOffset) / stepCount
        float position;    // ((step + stepOffset) mod stepCount) / (stepCount - 1), 0 .. 1
    };

    LfoVowel();
    virtual ~LfoVowel() = default;

    void prepare (double newSampleRate);
    /** Rates at or below 0 (and non-finite ones) become 0.01 Hz. */
    void setRate (float hz) noexcept;
    void setRateUnlimited (float hz) noexcept;
    void setTempoSync (float bpm, float cyclesPerWholeNote) noexcept;
    /** Sets the number of steps (at least 2) and the offset added to the step. */
    void setSteps (int count, int offset) noexcept;
    /** Places phase and step so that a step boundary falls after `samples` calls. */
    void syncToBoundary (int samples, int mode) noexcept;
    /** Advances one call; at each boundary the step moves by the mode. */
    Step nextStep (int mode) noexcept;

    void setRandomSeed (juce::int64 seed) noexcept  { random.setSeed (seed); }

private:
    void advanceStep (int mode) noexcept;

    static constexpr float cycle = 256.0f;   // phase units per step
    float phase = 0.0f;
    int stepCount = 10;
    int step = 0;
    int stepOffset = 0;
    int lastStep = 1;                        // highest step index
    bool descending = false;                 // ping-pong direction
    float rate = 1.0f;                       // Hz
    double sampleRate = 44100.0;             // Hz
    float increment = 0.0f;                  // phase units per call
    LinearRamp amplitudeRamp { 0.01f, 441 };
    juce::Random random;
};

} // namespace torvix
