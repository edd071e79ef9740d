// LinearRamp: the linear smoother of the DSP toolkit, the parameters and the processor.
// Moves `current` to `target` in `length` equal steps, one step per getNextValue().
// A plain record embedded by value; driven by one thread at a time (its owner's). Nothing here
// allocates, locks or blocks, so every method is safe on the audio thread.
#pragma once

#include <cmath>

template <typename ValueType>
struct BasicLinearRamp
{
    double sampleRate = 44100.0;   // Hz; the rate at which `length` was last set
    ValueType current {};          // the value now
    ValueType target {};           // the value the ramp moves to
    ValueType step {};             // change of `current` per step
    int countdown = -1;            // steps left; 0 or below: not moving
    int length = 0;                // steps of a full ramp

    BasicLinearRamp() = default;

    /** Idle at `initial`, with ramps of `lengthInSteps` steps at `rate`. */
    BasicLinearRamp (ValueType initial, int lengthInSteps, double rate = 44100.0) noexcept
        : sampleRate (rate), current (initial), target (initial), length (lengthInSteps) {}

    /** [owner] Starts a ramp from `current` to value over `length` steps. The value already
        targeted changes nothing, so a running ramp keeps its pace. */
    void setTarget (ValueType value) noexcept
    {
        if (value == target)
            return;

        target = value;
        countdown = length;

        if (length > 0)
            step = (value - current) / static_cast<ValueType> (length);
        else
            current = value;
    }

    /** [owner] Takes one step and returns the new value; the last step lands exactly on target. */
    ValueType getNextValue() noexcept
    {
        if (countdown > 0)
        {
            if (--countdown == 0)
                current = target;
            else
                current += step;
        }

        return current;
    }

    /** [owner] Stores the rate, sets `length` to floor(seconds x rate) and stops at the target. */
    void setRampTime (double seconds, double rate) noexcept
    {
        sampleRate = rate;
        // The small allowance keeps a time given in float (0.01f is 0.0099999998) from losing a
        // whole step: 0.01 s at 48 kHz is 480 steps, not 479.
        length = static_cast<int> (std::floor (seconds * rate + 1.0e-4));
        countdown = -1;
        current = target;
    }

    /** [owner] Sets current and target to value and stops. */
    void jumpTo (ValueType value) noexcept
    {
        current = value;
        target = value;
        countdown = -1;
    }

    bool isRunning() const noexcept               { return countdown > 0; }
    ValueType getCurrentValue() const noexcept    { return current; }
    ValueType getTargetValue() const noexcept     { return target; }
};

using LinearRamp = BasicLinearRamp<float>;
using LinearRampDouble = BasicLinearRamp<double>;
