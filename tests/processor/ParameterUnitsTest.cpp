// gtest comes first: the X11 headers that JUCE pulls in define None, which gtest also uses.
#include <gtest/gtest.h>

#include "TorvixParameterFloat.h"

using namespace torvix;

namespace
{
TorvixParameterFloat make (UnitType type, float minimum = 0.0f, float maximum = 1.0f, float defaultNormalised = 0.0f)
{
    return { juce::ParameterID { "Unit", 1 }, nullptr, type, false, defaultNormalised, minimum, maximum };
}

// The text of a plain value, and the plain value of a text snapped into the range, without a
// detour through the normalised value (whose rounding would blur the text thresholds).
juce::String textOfPlain (TorvixParameterFloat& p, float plain)
{
    return p.stringFromValueFunction (plain, 0.0f, 0);
}

float plainOfText (TorvixParameterFloat& p, const juce::String& text)
{
    return p.getNormalisableRange().snapToLegalValue (p.valueFromStringFunction (text));
}
} // namespace

TEST (ParameterUnits, GainCurveAndDecibelTexts)
{
    auto wet = make (unitGain, 0.0f, 4.0f, 0.5f);
    EXPECT_FLOAT_EQ (wet.value.load(), 1.0f);
    EXPECT_EQ (wet.getCurrentValueAsText(), "0.0 dB");

    const struct { float normalised, plain; const char* text; } points[] = {
        { 0.0f, 0.0f, "-inf" }, { 0.25f, 0.25f, "-12.0 dB" }, { 0.5f, 1.0f, "0.0 dB" },
        { 0.75f, 2.5f, "8.0 dB" }, { 1.0f, 4.0f, "12.0 dB" },
    };

    for (const auto& p : points)
    {
        EXPECT_NEAR (wet.getNormalisableRange().convertFrom0to1 (p.normalised), p.plain, 1.0e-6f) << p.normalised;
        EXPECT_NEAR (wet.getNormalisableRange().convertTo0to1 (p.plain), p.normalised, 1.0e-6f) << p.plain;
        EXPECT_EQ (wet.getText (p.normalised, 0), p.text);
    }

    EXPECT_NEAR (plainOfText (wet, "-6"), 0.501187f, 1.0e-5f);
    EXPECT_NEAR (wet.getValueForText ("-6"), 0.354f, 1.0e-3f);
    for (const char* silent : { "-100.1", "-inf", "-120 dB" })
        EXPECT_EQ (wet.getValueForText (silent), 0.0f) << silent;
    // The quietest text shown reads back as that gain, so that it shows again.
    EXPECT_NEAR (plainOfText (wet, "-100.0 dB"), 1.0e-5f, 1.0e-9f);
    EXPECT_EQ (textOfPlain (wet, plainOfText (wet, "-100.0 dB")), "-100.0 dB");
    EXPECT_EQ (wet.getValueForText ("inf"), 1.0f);
    EXPECT_EQ (wet.getValueForText ("loud"), 0.5f);   // no number: 0 dB
    EXPECT_EQ (textOfPlain (wet, 0.000001f), "-100.0 dB");

    auto logGain = make (unitLogGain, 0.5f, 2.0f);
    EXPECT_EQ (logGain.getText (0.5f, 0), "0.0 dB");
}

TEST (ParameterUnits, TextsOutAndInForEveryType)
{
    const struct { UnitType type; float minimum, maximum, plain; const char* text; } outs[] = {
        { unitPercent, 0, 1, 0.5f, "50%" },         { unitPercent, 0, 1, 0.333f, "33%" },
        { unitBipolarPercent, 0, 1, 0.75f, "+50%" }, { unitBipolarPercent, 0, 1, 0.25f, "-50%" },
        { unitBipolarPercent, 0, 1, 0.5f, "off" },
        { unitFrequency, 0.01f, 20000, 440, "440Hz" },  { unitFrequency, 0.01f, 20000, 1500, "1.5kHz" },
        { unitFrequency, 0.01f, 20000, 12.5f, "12.50Hz" }, { unitFrequency, 0.01f, 20000, 0.05f, "0.050Hz" },
        { unitFrequency, 0.01f, 20000, 999, "999Hz" },  { unitQuarticFrequency, 0, 20000, 999.5f, "1.0kHz" },
        { unitSignedLinear, -10, 10, 3, "+3.0" },  { unitSignedLinear, -10, 10, -2.5f, "-2.5" },
        { unitSignedLinear, -10, 10, 0, "0.0" },   { unitQuadratic, 0, 10, 2.5f, "2.5" },
        { unitPan, 0, 0, 30, "30R" },  { unitPan, 0, 0, -45.7f, "45L" },  { unitPan, 0, 0, 0, "Center" },
        { unitPan, 0, 0, 0.4f, "0R" }, { unitPanCompact, 0, 0, 0, "-" },
        { unitStereoWidth, 0, 1, 0.75f, "75%" }, { unitStereoWidth, 0, 1, 0.5f, "off" },
        { unitStereoWidth, 0, 1, 0, "mono" },    { unitStereoWidth, 0, 1, 1, "wide" },
        { unitSignedOffset, 0, 0, 3.7f, "+3" },  { unitSignedOffset, 0, 0, -3.7f, "-3" },
        { unitSignedOffset, 0, 0, 0.0005f, "off" }, { unitSignedOffset, 0, 0, 0.5f, "+0" },
        { unitSignedOffset, 0, 0, -0.5f, "0" },
    };

    for (const auto& c : outs)
    {
        auto p = make (c.type, c.minimum, c.maximum);
        EXPECT_EQ (textOfPlain (p, c.plain), c.text) << "type " << (int) c.type << " plain " << c.plain;
    }

    const struct { UnitType type; float minimum, maximum; const char* text; float plain; } ins[] = {
        { unitPercent, 0, 1, "75%", 0.75f },      { unitPercent, 0, 1, "abc", 0.0f },
        { unitBipolarPercent, 0, 1, "-50%", 0.25f }, { unitBipolarPercent, 0, 1, "off", 0.5f },
        { unitFrequency, 0.01f, 20000, "1.5k", 1500 }, { unitFrequency, 0.01f, 20000, "1.5 kHz", 1500 },
        { unitSignedLinear, -10, 10, "-2.5", -2.5f },
        { unitPan, 0, 0, "30L", -30 },  { unitPan, 0, 0, "30R", 30 },  { unitPan, 0, 0, "Center", 0 },
        { unitPanCompact, 0, 0, "-", 0 }, { unitPanCompact, 0, 0, "-30", -30 },
        { unitStereoWidth, 0, 1, "wide", 0 },
        { unitSignedOffset, 0, 0, "+3", 3.0001f }, { unitSignedOffset, 0, 0, "off", 0 },
    };

    for (const auto& c : ins)
    {
        auto p = make (c.type, c.minimum, c.maximum);
        EXPECT_NEAR (plainOfText (p, c.text), c.plain, 2.0e-4f) << "type " << (int) c.type << " text " << c.text;
    }
}

TEST (ParameterUnits, MappingsRoundTrip)
{
    const struct { UnitType type; float minimum, maximum; } ranges[] = {
        { unitLogGain, 0.1f, 10 }, { unitFrequency, 20, 20000 }, { unitQuarticFrequency, 20, 20000 },
        { unitSignedLinear, -24, 24 }, { unitQuadratic, 0, 100 }, { unitPan, 0, 0 }, { unitGain, 2, 8 }, { unitGain, 0, 0.5f },
    };

    for (const auto& r : ranges)
    {
        const auto range = rangeForUnit (r.type, r.minimum, r.maximum);
        for (float v : { 0.0f, 0.2f, 0.5f, 0.9f, 1.0f })
            EXPECT_NEAR (range.convertTo0to1 (range.convertFrom0to1 (v)), v, 1.0e-4f) << "type " << (int) r.type << " v " << v;
    }

    const auto pan = rangeForUnit (unitPan, 0, 0);
    EXPECT_EQ (pan.start, -100.0f);
    EXPECT_EQ (pan.convertFrom0to1 (0.25f), -50.0f);
}

TEST (ParameterUnits, TextsReadBackAsThemselves)
{
    // A whole percentage lands a float rounding below itself when read back (29% gives
    // 0.28999999); it must still show as typed.
    auto morph = make (unitPercent, 0.0f, 1.0f);
    for (int percent = 0; percent <= 100; ++percent)
    {
        const auto typed = juce::String (percent) + "%";
        EXPECT_EQ (morph.getText (morph.getValueForText (typed), 0), typed);
    }

    // A gain just below unity rounds to 0.0 dB without a minus sign, which would read back as
    // exactly 0 dB and show without it.
    auto wet = make (unitGain, 0.0f, 4.0f);
    EXPECT_EQ (textOfPlain (wet, 0.999f), "0.0 dB");
    EXPECT_EQ (truncatedForText (28.999998), 29);
    EXPECT_EQ (truncatedForText (-28.999998), -29);
    EXPECT_EQ (truncatedForText (33.9), 33);
}
