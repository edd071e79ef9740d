/*
 * Cleans and compares the shaping values of an impulse response. Three local helpers decide how
 * each float is read: NaN-aware equality, a default for negative or non-finite values, and
 * clamping to a range with a default for non-finite values. differsFrom uses the first,
 * withDefaultsApplied the other two.
 */
#include "ImpulseResponseSettings.h"

#include <cmath>

#include <juce_core/juce_core.h>

namespace
{
    bool sameValue (float a, float b) noexcept
    {
        // Plain == is false for NaN against NaN, so without the isnan test a NaN field would
        // report a change on every comparison.
        return a == b || (std::isnan (a) && std::isnan (b));
    }

    float orDefault (float value, float fallback) noexcept
    {
        // For example, -1 (the field's default marker), NaN or infinity all give the fallback,
        // while 0 is kept.
        return (std::isfinite (value) && value >= 0.0f) ? value : fallback;
    }

    float limited (float value, float low, float high, float fallback) noexcept
    {
        // A non-finite value gives the fallback; a finite one is clamped, so a cutoff of 5e7
        // becomes 1e6.
        return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
    }
}

bool ImpulseResponseSettings::differsFrom (const ImpulseResponseSettings& next) const noexcept
{
    // The eight window, fade and gain floats are packed side by side so that a single loop
    // compares them in the same order.
    const float ours[] = { gain, stretch, start, end, fadeIn, fadeInCurve, fadeOut, fadeOutCurve };
    const float theirs[] = { next.gain, next.stretch, next.start, next.end,
                             next.fadeIn, next.fadeInCurve, next.fadeOut, next.fadeOutCurve };

    for (size_t i = 0; i < std::size (ours); ++i)
        if (! sameValue (ours[i], theirs[i]))
            return true;

    if (reverse != next.reverse || invertPolarity != next.invertPolarity)
        return true;

    if (filterEnabled != next.filterEnabled)
        return true;

    // Filter parameters count only while both sides have the filter on, because the line above
    // already returned on any on/off mismatch.
    if (filterEnabled && (filterType != next.filterType
                          || ! sameValue (filterCutoff, next.filterCutoff)
                          || ! sameValue (filterResonance, next.filterResonance)))
        return true;

    if (preFilterEnabled != next.preFilterEnabled)
        return true;

    return preFilterEnabled && (preFilterLength != next.preFilterLength
                                || ! sameValue (preFilterCutoff, next.preFilterCutoff));
}

ImpulseResponseSettings ImpulseResponseSettings::withDefaultsApplied() const noexcept
{
    auto s = *this;
    s.gain = orDefault (gain, 1.0f);
    // A stretch of -1 becomes 0.5 and a stretch of 2.0 becomes 1.0.
    s.stretch = juce::jmin (1.0f, orDefault (stretch, 0.5f));
    s.start = orDefault (start, 0.0f);
    s.end = orDefault (end, 1.0f);
    s.fadeIn = juce::jmin (1.0f, orDefault (fadeIn, 0.0f));
    s.fadeInCurve = juce::jmin (1.0f, orDefault (fadeInCurve, 0.5f));
    s.fadeOut = juce::jmin (1.0f, orDefault (fadeOut, 1.0f));
    s.fadeOutCurve = juce::jmin (1.0f, orDefault (fadeOutCurve, 0.5f));
    // A NaN cutoff becomes 20000 Hz and 0.5 Hz becomes 1 Hz.
    s.filterCutoff = limited (filterCutoff, 1.0f, 1.0e6f, 20000.0f);
    s.filterResonance = limited (filterResonance, 0.0f, 1.0f, 0.707f);
    s.preFilterCutoff = limited (preFilterCutoff, 1.0f, 1.0e6f, 20000.0f);
    // A negative length such as -5 becomes 0 samples.
    s.preFilterLength = juce::jmax (0, preFilterLength);
    return s;
}
