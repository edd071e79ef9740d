// Text conversions of the processor's parameters that have their own wording: stereo width,
// tilt, pre-delay, LFO phase and the LFO rates (free in Hz, or note lengths while tempo-synced).
// Stateless functions; the rate pair reads the "LFO Sync" state through a callback so that it
// follows the parameter as it changes. Safe on any thread (they allocate the returned text).
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace QuirvaleParameterTexts
{
    juce::String stereoWidthText (float value);
    float stereoWidthValue (const juce::String& text);

    juce::String tiltEqText (float value);
    float tiltEqValue (const juce::String& text);

    juce::String preDelayText (float value);
    float preDelayValue (const juce::String& text);

    juce::String lfoPhaseText (float value);
    float lfoPhaseValue (const juce::String& text);

    /** Note-length names of the tempo-synced rates, index 0 ("64 BARS") to 25 ("1/64"). */
    const juce::StringArray& syncedRateNames();

    /** Free LFO rate in Hz for a normalised value: 0.01 x 5000^v, never below 0.01. */
    double freeRateHz (float value);

    juce::String lfoRateText (float value, bool synced);
    float lfoRateValue (const juce::String& text, bool synced);

    /** Nearest integer with halves to even; NaN gives 0. */
    int roundHalfEven (double value) noexcept;
}
