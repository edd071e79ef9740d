// ImpulseResponseSettings: the shaping values that a convolver engine applies to its impulse
// response (window, stretch, fades, gain, polarity, IR filter and pre-filter). A plain record
// copied by value; negative values of gain, stretch, start and end mean "use the default".
#pragma once

#include <cstdint>

struct ImpulseResponseSettings
{
    float gain = -1.0f;            // linear gain after resampling; negative: 1
    float stretch = -1.0f;         // 0 .. 1, 0.5 keeps the length; negative: 0.5
    float start = -1.0f;           // window start as a fraction of the IR; negative: 0
    float end = -1.0f;             // window end as a fraction of the IR; negative: 1
    float fadeIn = -1.0f;          // fade-in amount (fraction of the stretched IR)
    float fadeInCurve = -1.0f;     // fade-in curve, 0 .. 1
    float fadeOut = -1.0f;         // fade-out start (fraction of the stretched IR)
    float fadeOutCurve = -1.0f;    // fade-out curve, 0 .. 1
    bool reverse = false;          // reverse the windowed IR
    bool invertPolarity = false;   // multiply the prepared IR by -1
    bool filterEnabled = false;    // run the IR filter over the prepared IR
    int32_t filterType = -1;       // 0 .. 7: output type, odd values run two filters in series
    float filterCutoff = 20000.0f; // Hz
    float filterResonance = 0.707f;// 0 .. 1
    bool preFilterEnabled = false; // filter the start of the window
    int32_t preFilterLength = 100; // samples at the start of the window that pass the pre-filter
    float preFilterCutoff = 20000.0f; // Hz

    /** True when `next` would reshape an IR prepared with these settings. Floats compare
        exactly, except that two NaNs count as equal (so a NaN arms one rebuild, not one per
        call); a disabled filter or pre-filter ignores its parameters, and switching either on
        or off is a change. */
    bool differsFrom (const ImpulseResponseSettings& next) const noexcept;

    /** A copy with every default applied and every value made safe to shape with: gain,
        stretch, start, end, the fades and the curves take their defaults (fades off, curves
        0.5) when negative or not finite and are limited to 1 where a larger value would reach
        past the IR; filter values are limited to finite ranges. */
    ImpulseResponseSettings withDefaultsApplied() const noexcept;
};
