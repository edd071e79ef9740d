/*
 * Tests the free functions that turn Quirvale's normalised parameter values into display texts and
 * back, covering stereo width, tilt EQ, pre-delay, LFO phase and LFO rate, plus the helpers
 * roundHalfEven and freeRateHz. The cases check range ends, rounding near the edges, and what
 * invalid input falls back to.
 */
#include "QuirvaleParameterTexts.h"

#include <gtest/gtest.h>

using namespace QuirvaleParameterTexts;

TEST (QuirvaleParameterTexts, ValuesToTexts)
{
    // Each case pairs a text produced from a normalised value with the text it should show.
    struct Case { juce::String text; juce::String expected; };
    const Case cases[] {
        { stereoWidthText (0.0f), "OFF" },
        { stereoWidthText (1.0f), "WIDE" },
        { stereoWidthText (0.5f), "50%" },
        { stereoWidthText (0.999f), "99%" },
        { stereoWidthText (0.004f), "OFF" },      // shows as the end it reads back as
        { stereoWidthText (0.999995f), "WIDE" },
        { tiltEqText (0.0f), "-12.0dB" },         // signed, so a cut reads back as a cut
        { tiltEqText (1.0f), "12.0dB" },
        { tiltEqText (0.5f), "0.0dB" },
        { tiltEqText (0.499f), "0.0dB" },         // no sign on a rounded zero
        { tiltEqText (0.25f), "-6.0dB" },
        { preDelayText (123.0f / 500.0f), "123 ms" },
        { lfoPhaseText (113.0f / 360.0f), juce::String (juce::CharPointer_UTF8 ("113\xc2\xb0")) },
        { lfoRateText (0.5407f, false), "1.00 Hz" },
        { preDelayText (0.5f), "250 ms" },
        { lfoPhaseText (0.5f), juce::String (juce::CharPointer_UTF8 ("180\xc2\xb0")) },
        { lfoRateText (0.5f, true), "1/2T" },       // 12.5 rounds to the even 12
        { lfoRateText (0.52f, true), "1/4" },
        { lfoRateText (0.0f, true), "64 BARS" },
        { lfoRateText (1.0f, true), "1/64" },
        { lfoRateText (0.0f, false), "0.010 Hz" },
        { lfoRateText (1.0f, false), "50.00 Hz" },
        { lfoRateText (0.5f, false), "0.707 Hz" },
        { lfoRateText (-1.0f, false), "0.010 Hz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}

TEST (QuirvaleParameterTexts, TextsToValues)
{
    struct Case { float value; float expected; };
    // The synced values expected below are multiples of 0.04 (1 bar at 0.28, 1/8 at 0.64), and
    // unparsable synced text falls back to the 1/8 value.
    const Case cases[] {
        { stereoWidthValue ("50%"), 0.5f },
        { stereoWidthValue ("250"), 1.0f },
        { stereoWidthValue ("WIDE"), 1.0f },
        { stereoWidthValue ("off"), 0.0f },
        { tiltEqValue ("-6 dB"), 0.25f },
        { tiltEqValue ("12dB"), 1.0f },
        { preDelayValue ("250 ms"), 0.5f },
        { lfoPhaseValue ("90"), 0.25f },
        { lfoRateValue ("1/8", true), 0.64f },
        { lfoRateValue ("1 bar", true), 0.28f },
        { lfoRateValue ("1", true), 0.28f },
        { lfoRateValue ("16", true), 0.08f },
        { lfoRateValue ("nonsense", true), 0.64f },
        { lfoRateValue ("0", false), 0.0f },
        { lfoRateValue ("50 Hz", false), 1.0f },
        { lfoRateValue ("0.707", false), 0.5f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.value, c.expected, 1.0e-4f);
}

TEST (QuirvaleParameterTexts, RoundingAndRates)
{
    EXPECT_EQ (roundHalfEven (12.5), 12);
    EXPECT_EQ (roundHalfEven (13.5), 14);
    EXPECT_EQ (roundHalfEven (-0.5), 0);
    // NaN gives 0, and 1e30 is capped at 2000000000 rather than overflowing int.
    EXPECT_EQ (roundHalfEven (std::nan ("")), 0);
    EXPECT_EQ (roundHalfEven (1.0e30), 2000000000);

    EXPECT_NEAR (freeRateHz (0.0f), 0.01, 1.0e-9);
    EXPECT_NEAR (freeRateHz (1.0f), 49.99998, 1.0e-3);
    EXPECT_NEAR (freeRateHz (0.5f), 0.7071, 1.0e-3);
    // A NaN position falls back to the bottom rate of 0.01 Hz.
    EXPECT_NEAR (freeRateHz (std::nanf ("")), 0.01, 1.0e-9);
}
