/*
 * Maps each UnitType to a NormalisableRange and to a pair of text functions, so that a parameter's
 * 0..1 value, its plain value and its shown text convert into each other. The range functions come
 * in pairs whose to0to1 side inverts the from0to1 side. The text side formats through
 * truncatedForText and decimalText. It parses with getFloatValue, which reads the leading number
 * and ignores units such as "dB", "Hz" or "%".
 */
#include "ParameterUnits.h"

#include <cmath>

namespace torvix
{

int truncatedForText (double x) noexcept
{
    if (! std::isfinite (x))
        return 0;
    // A value that reads back from its own text ("29%" gives 0.29f, 100 x 0.29f = 28.999998)
    // lands a rounding error below the whole number it was typed as.
    constexpr double forgiven = 1.0e-3;
    const double limited = juce::jlimit (-2.0e9, 2.0e9, x);
    // Truncates toward zero after a nudge of 0.001 away from it: 28.999998 becomes 29 and
    // -28.999998 becomes -29, while 28.5 still gives 28. The clamp keeps the cast within int.
    return (int) (limited + (limited < 0.0 ? -forgiven : forgiven));
}

namespace
{
using Range = juce::NormalisableRange<float>;
using Remap = Range::ValueRemapFunction;

Range makeRange (float start, float end, Remap from0to1, Remap to0to1)
{
    return Range (start, end, std::move (from0to1), std::move (to0to1), nullptr);
}

float identity (float, float, float v) { return v; }

//==============================================================================
// Gain curve: logarithmic above unity gain; otherwise a square law up to gain 1 at the centre
// and, when the range reaches above 1, a straight line from there to the end.
float gainFrom0to1 (float s, float e, float v)
{
    // Logarithmic above unity: with s = 1 and e = 4, v = 0.5 gives 2.
    if (s >= 1.0f)
        return (float) std::exp (std::log (s) + v * (std::log (e) - std::log (s)));

    if (e > 1.0f)
    {
        // For s = 0 and e = 2: v = 0.25 gives 0.25, v = 0.5 gives 1, v = 0.75 gives 1.5 and v = 1
        // gives 2.
        if (v <= 0.5f)
            return (float) juce::square ((double) s + 2.0 * (1.0 - s) * v);

        return 1.0f + 2.0f * (e - 1.0f) * (v - 0.5f);
    }

    return (float) juce::square ((double) s + ((double) e - s) * v);
}

float gainTo0to1 (float s, float e, float x)
{
    if (s >= 1.0f)
        return x <= 0.0f ? 0.0f : (std::log (x) - std::log (s)) / (std::log (e) - std::log (s));

    // Inverts the centre split: with s = 0 and e = 2, x = 0.25 gives 0.25 and x = 1.5 gives 0.75.
    if (e > 1.0f)
        return x <= 1.0f ? 0.5f * (std::sqrt (x) - s) / (1.0f - s)
                         : 0.5f + 0.5f * (x - 1.0f) / (e - 1.0f);

    return (std::sqrt (x) - s) / (e - s);
}

// For s = 20 and e = 20000, v = 0.5 gives about 632.5; s must be above zero.
float logFrom0to1 (float s, float e, float v) { return s * std::pow (e / s, v); }

float logTo0to1 (float s, float e, float x)
{
    return x <= 0.0f ? 0.0f : (std::log (x) - std::log (s)) / (std::log (e) - std::log (s));
}

template <int power>
float powerFrom0to1 (float s, float e, float v)
{
    // With power 4, v = 0.5 gives s + (e - s) times 0.0625, so the lower half of travel covers a
    // sixteenth of the range.
    return (float) (s + ((double) e - s) * std::pow ((double) v, (double) power));
}

template <int power>
float powerTo0to1 (float s, float e, float x)
{
    return (float) std::pow (((double) x - s) / ((double) e - s), 1.0 / power);
}

// Ignores the range bounds: 0 gives -100, 0.5 gives 0 and 1 gives 100; panTo0to1 maps 50 back to
// 0.75.
float panFrom0to1 (float, float, float v) { return 200.0f * v - 100.0f; }
float panTo0to1 (float, float, float x) { return (x + 100.0f) * 0.005f; }

//==============================================================================
juce::String integerText (double x) { return juce::String (truncatedForText (x)); }

// Rounded to `places`, without the minus sign of a value that rounds to zero ("-0.0" would read
// back as 0 and show "0.0").
juce::String decimalText (double x, int places)
{
    const auto text = juce::String ((float) x, places);
    // containsOnly("-0.") catches "-0.0" and "-0.00", but "-0.1" keeps its sign.
    return text.startsWithChar ('-') && text.containsOnly ("-0.") ? text.substring (1) : text;
}
float readNumber (const juce::String& text) { return text.getFloatValue(); }

juce::String decibelText (float x)
{
    // Zero and negative gains show "-100.0 dB"; 0.5 shows "-6.0 dB".
    const auto dB = x < 0.0f ? -100.0f : juce::jmax (-100.0f, 20.0f * std::log10 (x));
    return decimalText (dB, 1) + " dB";
}

// -100 dB itself is the quietest gain a text shows ("-100.0 dB"), so it reads back as that gain,
// not as silence; only texts below it ("-120", "-inf") are silence.
float gainFromDecibelText (const juce::String& text)
{
    const auto n = readNumber (text);
    return n >= -100.0f ? std::pow (10.0f, n / 20.0f) : 0.0f;
}

juce::String frequencyText (float x)
{
    // 1500 gives "1.5kHz", 440 gives "440Hz", 12.5 gives "12.50Hz" and 0.05 gives "0.050Hz".
    if (x > 999.0f)
        return decimalText (x / 1000.0f, 1) + "kHz";
    if ((double) x < 0.1)
        return decimalText (x, 3) + "Hz";
    if (x < 20.0f)
        return decimalText (x, 2) + "Hz";
    return integerText (x) + "Hz";
}

float frequencyFromText (const juce::String& text)
{
    // Any "k" multiplies by 1000, so "1.5kHz" reads 1500 and "2k" reads 2000.
    return readNumber (text) * (text.containsIgnoreCase ("k") ? 1000.0f : 1.0f);
}

juce::String panText (float x, const char* centre)
{
    if (x > 0.0f)
        return integerText (x) + "R";
    if (x < 0.0f)
        return integerText (-x) + "L";
    return centre;
}

float panFromText (const juce::String& text)
{
    // An "L" anywhere negates: "30L" reads -30, "30R" reads 30, and "Center", which holds no
    // number, reads 0.
    return text.containsIgnoreCase ("l") ? -readNumber (text) : readNumber (text);
}

using PlainText = std::function<juce::String (float)>;

ValueToTextFunction fromPlain (PlainText text)
{
    // Adapts a one-argument formatter to the value-to-text signature; the second and third
    // arguments are ignored.
    return [text = std::move (text)] (float plain, float, int) { return text (plain); };
}
} // namespace

//==============================================================================
juce::NormalisableRange<float> rangeForUnit (UnitType unitType, float minimum, float maximum)
{
    switch (unitType)
    {
        case unitPercent:
        case unitBipolarPercent:
        // These three units always span 0..1 and the pan-like units always span -100..100; minimum
        // and maximum matter only for the other units.
        case unitStereoWidth:       return makeRange (0.0f, 1.0f, identity, identity);
        case unitGain:              return makeRange (minimum, maximum, gainFrom0to1, gainTo0to1);
        case unitLogGain:
        case unitFrequency:         return makeRange (minimum, maximum, logFrom0to1, logTo0to1);
        case unitQuarticFrequency:  return makeRange (minimum, maximum, powerFrom0to1<4>, powerTo0to1<4>);
        case unitSignedLinear:      return makeRange (minimum, maximum, powerFrom0to1<1>, powerTo0to1<1>);
        case unitQuadratic:         return makeRange (minimum, maximum, powerFrom0to1<2>, powerTo0to1<2>);
        case unitPan:
        case unitPanCompact:
        case unitSignedOffset:      return makeRange (-100.0f, 100.0f, panFrom0to1, panTo0to1);
    }

    // Reached only for a value outside the listed units; it gives a plain linear range.
    return Range (minimum, maximum);
}

ValueToTextFunction valueToTextForUnit (UnitType unitType)
{
    switch (unitType)
    {
        case unitPercent:
            return fromPlain ([] (float x) { return integerText (100.0 * x) + "%"; });

        case unitBipolarPercent:
            return fromPlain ([] (float x) -> juce::String
            {
                // 0.75 shows "+50%" and 0.25 shows "-50%"; exactly 0.5 shows "off".
                if (x > 0.5f) return "+" + integerText (200.0 * (x - 0.5)) + "%";
                if (x < 0.5f) return "-" + integerText (100.0 * (1.0 - 2.0 * x)) + "%";
                return "off";
            });

        case unitGain:
            return fromPlain ([] (float x) -> juce::String { return x == 0.0f ? "-inf" : decibelText (x); });

        case unitLogGain:
            return fromPlain (decibelText);

        case unitFrequency:
        case unitQuarticFrequency:
            return fromPlain (frequencyText);

        case unitSignedLinear:
            return fromPlain ([] (float x) { return (x > 0.0f ? "+" : "") + decimalText (x, 1); });

        case unitQuadratic:
            return fromPlain ([] (float x) { return decimalText (x, 1); });

        case unitPan:
            return fromPlain ([] (float x) { return panText (x, "Center"); });

        case unitPanCompact:
            return fromPlain ([] (float x) { return panText (x, "-"); });

        case unitStereoWidth:
            return fromPlain ([] (float x) -> juce::String
            {
                if (x == 0.0f) return "mono";
                // The comparisons are exact: 0.5 shows "off", but 0.501 shows "50%".
                if (x == 0.5f) return "off";
                if (x == 1.0f) return "wide";
                return integerText (100.0 * x) + "%";
            });

        case unitSignedOffset:
            return fromPlain ([] (float x) -> juce::String
            {
                // Within 0.001 of zero the text is "off"; a negative value keeps its own minus
                // sign, so -5 shows "-5".
                if ((double) x > 0.001) return "+" + integerText (x);
                if ((double) x < -0.001) return integerText (x);
                return "off";
            });
    }

    return {};
}

TextToValueFunction textToValueForUnit (UnitType unitType)
{
    switch (unitType)
    {
        case unitPercent:
        case unitStereoWidth:
            return [] (const juce::String& text) { return readNumber (text) / 100.0f; };

        case unitBipolarPercent:
            return [] (const juce::String& text)
            {
                const auto n = readNumber (text);
                // "+50%" reads 0.75 and "-50%" reads 0.25; "off", which holds no number, reads
                // 0.5.
                return n != 0.0f ? 0.5f + n / 200.0f : 0.5f;
            };

        case unitGain:
        case unitLogGain:
            return gainFromDecibelText;

        case unitFrequency:
        case unitQuarticFrequency:
            return frequencyFromText;

        case unitSignedLinear:
        case unitQuadratic:
            return readNumber;

        case unitPan:
        case unitPanCompact:   // the compact centre "-" holds no number and so reads as 0
            return panFromText;

        case unitSignedOffset:
            return [] (const juce::String& text)
            {
                const auto n = readNumber (text);
                // Nonzero readings move 0.0001 away from zero: "+5" reads 5.0001 and "-5" reads
                // -5.0001.
                return n > 0.0f ? n + 0.0001f : (n < 0.0f ? n - 0.0001f : 0.0f);
            };
    }

    return {};
}

} // namespace torvix
