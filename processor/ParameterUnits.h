// Unit types of float parameters: each chooses how a normalised value maps to the plain value
// (the range), how the plain value is written as text and how typed text is read back.
// Stateless; every function may be called from any thread (the text functions allocate).
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace torvix
{

enum UnitType : int
{
    unitPercent = 0,            // 0..1, "50%"
    unitBipolarPercent = 1,     // 0..1 around 0.5, "+50%", "-50%", "off"
    unitGain = 2,               // minimum..maximum, gain 1 at the centre, "-6.0 dB", "-inf"
    unitLogGain = 3,            // minimum..maximum logarithmic, "-6.0 dB"
    unitFrequency = 4,          // minimum..maximum logarithmic, "440Hz", "1.5kHz"
    unitQuarticFrequency = 5,   // minimum..maximum on v^4, frequency texts
    unitSignedLinear = 6,       // minimum..maximum linear, "+3.0"
    unitQuadratic = 7,          // minimum..maximum on v^2, "3.0"
    unitPan = 8,                // -100..100, "30L", "Center", "30R"
    unitPanCompact = 9,         // as unitPan with "-" at the centre
    unitStereoWidth = 10,       // 0..1, "mono", "off" (0.5), "wide", else percent
    unitSignedOffset = 11       // -100..100, "+3", "-3", "off"
};

using ValueToTextFunction = std::function<juce::String (float plainValue, float normalisedValue, int maximumLength)>;
using TextToValueFunction = std::function<float (const juce::String& text)>;

// The range of a unit type: interval 0, skew 1, with the type's own mapping. An unknown type
// gives a linear range from minimum to maximum.
juce::NormalisableRange<float> rangeForUnit (UnitType unitType, float minimum, float maximum);

// x truncated towards zero for a text, forgiving the float rounding that puts a value read back
// from a whole number just below it (28.999998 gives 29). Non-finite values give 0.
int truncatedForText (double x) noexcept;

// The text pair of a unit type; an unknown type gives empty functions.
ValueToTextFunction valueToTextForUnit (UnitType unitType);
TextToValueFunction textToValueForUnit (UnitType unitType);

} // namespace torvix
