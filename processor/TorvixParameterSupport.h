// Pieces shared by the three parameter classes: the change-callback type, the rule that turns
// a display name into a parameter ID, the check that keeps non-finite values out, and the
// smoother of float and bool values. Header-only; the free functions are safe on any thread.
#pragma once

#include "LinearRamp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>

namespace torvix
{

// Receives the parameter's name (at most 50 characters) and its new normalised value after every
// setValue, on the thread that called setValue (the audio thread included): must not block.
using ParameterChangeCallback = std::function<void (const juce::String& name, float normalisedValue)>;

namespace details
{
// Names keep their spaces ("Pre Delay"); the ID that hosts and states see has none ("PreDelay").
inline juce::ParameterID spacelessId (const juce::ParameterID& id)
{
    return { id.getParamID().removeCharacters (" "), id.getVersionHint() };
}

// Normalised values from hosts and states may be NaN or infinite; those are rejected.
inline bool isUsable (float normalisedValue) noexcept
{
    return std::isfinite (normalisedValue);
}

// A finite value clamped to 0..1; NaN reads as 0.
inline float clampNormalised (float normalisedValue) noexcept
{
    return std::isnan (normalisedValue) ? 0.0f : juce::jlimit (0.0f, 1.0f, normalisedValue);
}

inline void notifyChange (const ParameterChangeCallback& callback, const juce::AudioProcessorParameter& parameter)
{
    if (callback)
        callback (parameter.getName (50), parameter.getValue());
}
} // namespace details

// The per-sample smoother of a float or bool parameter's plain value. It belongs to the audio
// thread: the owner hands it the stored value at each step, so setValue on another thread never
// writes into a running ramp.
class ParameterSmoother
{
public:
    /** Ramps of 0.01 s at the new rate, resting on `value`. [message] while audio is stopped */
    void prepare (double sampleRate, float value) noexcept
    {
        ramp.setRampTime (0.01, sampleRate);
        ramp.jumpTo (value);
    }

    /** One step towards `target` (a new target restarts the ramp from where it is). [audio] */
    float next (float target) noexcept
    {
        ramp.setTarget (target);
        return ramp.getNextValue();
    }

    float current() const noexcept { return ramp.getCurrentValue(); }
    int length() const noexcept { return ramp.length; }

private:
    LinearRamp ramp { 0.01f, 441 };   // idle at 0.01 until the first preparation
};

} // namespace torvix
