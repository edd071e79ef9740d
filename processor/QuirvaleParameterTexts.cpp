#include "QuirvaleParameterTexts.h"

#include "ParameterUnits.h"

#include <cmath>

namespace QuirvaleParameterTexts
{

int roundHalfEven (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint (juce::jlimit (-2.0e9, 2.0e9, value));
    return (int) rounded;
}

// The words stand for the ends: a width that shows as 0% or 100% shows the word instead, so
// that every text reads back as a value showing that text.
juce::String stereoWidthText (float value)
{
    const int percent = torvix::truncatedForText (100.0 * value);
    if (value <= 0.0f || percent <= 0)
        return "OFF";
    if (value >= 1.0f || percent >= 100)
        return "WIDE";
    return juce::String (percent) + "%";
}

float stereoWidthValue (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.equalsIgnoreCase ("OFF"))
        return 0.0f;
    if (trimmed.equalsIgnoreCase ("WIDE"))
        return 1.0f;
    return juce::jlimit (0.0f, 1.0f, text.getFloatValue() / 100.0f);
}

// Signed, so that a cut and a boost of the same size read back as themselves; a tilt that rounds
// to 0.0 has no sign.
juce::String tiltEqText (float value)
{
    const auto text = juce::String (24.0f * value - 12.0f, 1);
    return (text == "-0.0" ? juce::String ("0.0") : text) + "dB";
}

float tiltEqValue (const juce::String& text)
{
    return (text.removeCharacters ("dB").getFloatValue() + 12.0f) / 24.0f;
}

juce::String preDelayText (float value)
{
    return juce::String (torvix::truncatedForText (500.0 * value)) + " ms";
}

float preDelayValue (const juce::String& text)
{
    return text.getFloatValue() / 500.0f;
}

juce::String lfoPhaseText (float value)
{
    return juce::String (torvix::truncatedForText (360.0 * value)) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
}

float lfoPhaseValue (const juce::String& text)
{
    return text.getFloatValue() / 360.0f;
}

const juce::StringArray& syncedRateNames()
{
    static const juce::StringArray names { "64 BARS", "32 BARS", "16 BARS", "8 BARS", "4 BARS", "3 BARS",
                                           "2 BARS", "1 BAR", "1/2D", "1/1T", "1/2", "1/4D", "1/2T",
                                           "1/4", "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16",
                                           "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64" };
    return names;
}

double freeRateHz (float value)
{
    const double v = std::isnan (value) ? 0.0 : juce::jlimit (0.0, 1.0, (double) value);
    return juce::jmax (0.01, std::exp (8.517193 * v - 4.6051702));
}

juce::String lfoRateText (float value, bool synced)
{
    if (synced)
    {
        const int index = roundHalfEven (25.0 * value);
        if (index >= 0 && index < syncedRateNames().size())
            return syncedRateNames()[index];
    }

    const double hz = std::exp (8.517193 * (double) value - 4.6051702);

    if (! (hz > 0.01))
        return juce::String (0.01, 3) + " Hz";
    // Two decimals from the first rate whose three-decimal text would be "1.000".
    if (hz >= 0.9995)
        return juce::String (hz, 2) + " Hz";
    return juce::String (hz, 3) + " Hz";
}

float lfoRateValue (const juce::String& text, bool synced)
{
    if (synced)
    {
        static const char* const shortBarNames[] { "64", "32", "16", "8", "4", "3", "2" };
        const auto trimmed = text.trim();
        const int index = syncedRateNames().indexOf (trimmed, true);

        if (index >= 0)
            return (float) index / 25.0f;

        for (int i = 0; i < (int) std::size (shortBarNames); ++i)
            if (trimmed.equalsIgnoreCase (shortBarNames[i]))
                return (float) i / 25.0f;

        if (trimmed.equalsIgnoreCase ("1/1") || trimmed == "1")
            return 7.0f / 25.0f;

        return 16.0f / 25.0f;   // "1/8"
    }

    const double hz = text.getDoubleValue();

    if (! (hz > 0.0))
        return 0.0f;

    return (float) juce::jlimit (0.0, 1.0, (std::log (hz) + 4.6051702) / 8.517193);
}

} // namespace QuirvaleParameterTexts
