// gtest comes first: the X11 headers that JUCE pulls in define None, which gtest also uses.
#include <gtest/gtest.h>

#include "TorvixParameterBool.h"
#include "TorvixParameterChoice.h"
#include "TorvixParameterFloat.h"

#include <limits>

using namespace torvix;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Builds the texts "Item 0" up to "Item n-1".
juce::StringArray items (int n)
{
    juce::StringArray result;
    for (int i = 0; i < n; ++i)
        result.add ("Item " + juce::String (i));
    return result;
}

// A float over plain 0 to 500, where the interval sets how many decimals its text shows.
TorvixParameterFloat makeFloat (float defaultNormalised, float interval = 0.0f)
{
    return { juce::ParameterID { "Pre Delay", 1 }, defaultNormalised,
             juce::NormalisableRange<float> (0.0f, 500.0f, interval), nullptr, nullptr, nullptr, false };
}
} // namespace

TEST (TorvixParameters, IdDropsSpacesWhileNameKeepsThem)
{
    TorvixParameterFloat rate (juce::ParameterID { "LFO X Rate", 1 }, nullptr, unitPercent, false, 0.5f, 0.0f, 1.0f);
    TorvixParameterChoice env (juce::ParameterID { "Gesture Type", 1 }, 0.0f, nullptr, items (3), true);
    TorvixParameterBool clip (juce::ParameterID { "Soft Clip", 1 }, true, nullptr, { "Off", "On" });

    EXPECT_EQ (rate.getParameterID(), "LFOXRate");
    // getName cuts the name to the given length, keeping the space: "LFO ".
    EXPECT_EQ (rate.getName (4), "LFO ");
    EXPECT_EQ (rate.getVersionHint(), 1);
    EXPECT_EQ (env.getParameterID(), "GestureType");
    EXPECT_EQ (env.getName (50), "Gesture Type");
    EXPECT_EQ (clip.getParameterID(), "SoftClip");
    EXPECT_EQ (clip.getName (50), "Soft Clip");
}

TEST (TorvixParameters, FloatDefaultsClampAndReportContinuousSteps)
{
    // Normalised defaults outside 0 to 1 are clamped: 1.5 becomes 1, which is plain 500, and -1
    // becomes 0.
    auto high = makeFloat (1.5f, 1.0f);
    auto low = makeFloat (-1.0f, 1.0f);

    // value holds the plain number, while getDefaultValue reports the normalised one.
    EXPECT_FLOAT_EQ (high.value.load(), 500.0f);
    EXPECT_FLOAT_EQ (high.getDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ (low.value.load(), 0.0f);
    // The step count is the largest int, marking the parameter as continuous even though an
    // interval is set.
    EXPECT_EQ (high.getNumSteps(), 2147483647);   // continuous even with an interval
    EXPECT_FALSE (high.isDiscrete());
}

TEST (TorvixParameters, FloatDefaultTextShowsTheIntervalsDecimals)
{
    // The decimals follow the interval: 0 gives seven, 0.5 gives one, 0.25 and 0.01 give two, and
    // 1 gives none.
    const struct { float interval; float plain; const char* text; } cases[] = {
        { 0.0f, 250.0f, "250.0000000" },
        { 0.5f, 250.5f, "250.5" },
        { 0.25f, 250.25f, "250.25" },
        { 0.01f, 1.5f, "1.50" },
        { 1.0f, 250.0f, "250" },
    };

    for (const auto& c : cases)
    {
        auto p = makeFloat (0.0f, c.interval);
        // Dividing by 500 turns the plain number into a normalised one, for example 250.5 into
        // 0.501.
        EXPECT_EQ (p.getText (c.plain / 500.0f, 0), c.text) << "interval " << c.interval;
    }

    auto p = makeFloat (0.0f, 0.5f);
    // Normalised 0.5 is plain 250, written "250.0" and cut to its first two characters.
    EXPECT_EQ (p.getText (0.5f, 2), "25");
    // "125" is 125 / 500 = 0.25; text that cannot be read gives 0.
    EXPECT_FLOAT_EQ (p.getValueForText ("125"), 0.25f);
    EXPECT_FLOAT_EQ (p.getValueForText ("abc"), 0.0f);
}

TEST (TorvixParameters, NonFiniteValuesAreRejectedAndOutOfRangeValuesClamped)
{
    auto f = makeFloat (0.5f);
    TorvixParameterChoice c (juce::ParameterID { "Environment", 1 }, 0.0f, nullptr, items (4), true);
    TorvixParameterBool b (juce::ParameterID { "Bypass", 1 }, true, nullptr, { "Off", "On" });

    // Non-finite input is ignored, so each parameter keeps its value: 0.5, the first item and on.
    for (float bad : { notANumber, infinity, -infinity })
    {
        f.setValue (bad);
        c.setValue (bad);
        b.setValue (bad);
        EXPECT_FLOAT_EQ (f.getValue(), 0.5f);
        EXPECT_FLOAT_EQ (c.getValue(), 0.0f);
        EXPECT_FLOAT_EQ (b.getValue(), 1.0f);
    }

    const struct { float in, expected; } clamps[] = { { 2.0f, 1.0f }, { -3.0f, 0.0f }, { 0.7f, 0.7f } };

    for (const auto& k : clamps)
    {
        f.setValue (k.in);
        b.setValue (k.in);
        EXPECT_FLOAT_EQ (f.getValue(), k.expected);
        EXPECT_FLOAT_EQ (b.getValue(), k.expected);   // a bool keeps in-range values as given
    }

    // 7 is clamped to 1, the last of four items.
    c.setValue (7.0f);
    EXPECT_EQ (c.getIndex(), 3);

    // NaN is shown as if it were 0.
    EXPECT_EQ (f.getText (notANumber, 0), f.getText (0.0f, 0));
    EXPECT_EQ (c.getText (notANumber, 0), "Item 0");
    // Infinite text is clamped to the ends of the range instead of being refused.
    EXPECT_FLOAT_EQ (f.getValueForText ("inf"), 1.0f);
    EXPECT_FLOAT_EQ (f.getValueForText ("-inf"), 0.0f);
}

TEST (TorvixParameters, ChangeCallbackGetsTheNameAndNormalisedValue)
{
    std::vector<std::pair<juce::String, float>> calls;
    auto record = [&calls] (const juce::String& name, float v) { calls.emplace_back (name, v); };

    TorvixParameterFloat f (juce::ParameterID { "Morph", 1 }, record, unitPercent, false, 0.25f, 0.0f, 1.0f);
    // Only the float constructor calls back, and it does so twice; the second call carries the
    // initial normalised value.
    ASSERT_EQ (calls.size(), 2u);   // once at construction, once through the initial setValue
    EXPECT_EQ (calls[0].first, "Morph");
    EXPECT_FLOAT_EQ (calls[1].second, 0.25f);

    calls.clear();
    // The choice and bool constructors do not call back.
    TorvixParameterChoice c (juce::ParameterID { "Environment", 1 }, 0.0f, record, items (4), true);
    TorvixParameterBool b (juce::ParameterID { "Bypass", 1 }, true, record, { "Off", "On" });
    EXPECT_TRUE (calls.empty());

    c.setValue (1.0f);
    b.setValue (0.0f);
    // The NaN is ignored, so it makes no call; only the two valid changes are recorded.
    f.setValue (notANumber);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0], std::make_pair (juce::String ("Environment"), 1.0f));
    EXPECT_EQ (calls[1], std::make_pair (juce::String ("Bypass"), 0.0f));
}

TEST (TorvixParameters, ChoiceMapsIndicesAndTexts)
{
    TorvixParameterChoice c (juce::ParameterID { "Environment", 1 }, 0.0f, nullptr, items (32), true);

    c.setValue (0.5f);
    EXPECT_EQ (c.getIndex(), 16);   // 15.5 goes to the even neighbour
    EXPECT_EQ (c.getText (0.5f, 0), "Item 16");
    // Item 7 of 32 sits at 7/31; matching is exact, so other casing gives 0.
    EXPECT_FLOAT_EQ (c.getValueForText ("Item 7"), 7.0f / 31.0f);
    EXPECT_FLOAT_EQ (c.getValueForText ("item 7"), 0.0f);   // exact match only
    // The step count equals the number of items.
    EXPECT_EQ (c.getNumSteps(), 32);
    EXPECT_TRUE (c.isDiscrete());
    EXPECT_FALSE (c.isBoolean());
}

TEST (TorvixParameters, ChoiceListReplacementKeepsTheRangeAndOneItemNeverDividesByZero)
{
    TorvixParameterChoice c (juce::ParameterID { "Gesture Type", 1 }, 0.0f, nullptr, items (3), true);
    // Assigning a longer list changes the reported step count to 5 but keeps the old 0-to-2 index
    // range, so 1.0 still maps to index 2.
    c.choices = items (5);

    EXPECT_EQ (c.getNumSteps(), 5);
    c.setValue (1.0f);
    EXPECT_EQ (c.getIndex(), 2);
    EXPECT_EQ (c.getText (1.0f, 0), "Item 2");

    // Index 2 is past the end of a one-item list, so the text is empty.
    c.choices = items (1);
    EXPECT_EQ (c.getText (1.0f, 0), "");

    // With one item the default of 1 becomes 0, and any value maps to index 0 instead of dividing
    // by a zero span.
    TorvixParameterChoice single (juce::ParameterID { "Single", 1 }, 1.0f, nullptr, items (1), true);
    single.setValue (1.0f);
    EXPECT_EQ (single.getIndex(), 0);
    EXPECT_FLOAT_EQ (single.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (single.getDefaultValue(), 0.0f);
    EXPECT_EQ (single.getText (0.7f, 0), "Item 0");
}

TEST (TorvixParameters, BoolTextsAndParsing)
{
    TorvixParameterBool b (juce::ParameterID { "Mid Side", 1 }, false, nullptr, { "bypass", "active" });

    // Values at 0.5 or above show the on text; 0.49 shows the off text.
    EXPECT_EQ (b.getText (0.7f, 0), "active");
    EXPECT_EQ (b.getText (0.49f, 0), "bypass");
    EXPECT_TRUE (b.isBoolean());
    EXPECT_EQ (b.getNumSteps(), 2);

    // These words in any case, and non-zero numbers, give 1; other words, "0" and even this
    // parameter's own off text give 0.
    const struct { const char* text; float expected; } cases[] = {
        { "Enabled", 1.0f }, { "YES", 1.0f }, { "on", 1.0f }, { "2", 1.0f }, { "Active", 1.0f },
        { "disabled", 0.0f }, { "Off", 0.0f }, { "maybe", 0.0f }, { "0", 0.0f }, { "bypass", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (b.getValueForText (c.text), c.expected) << c.text;
}

TEST (TorvixParameters, SmootherRampsLinearlyToTheStoredValueAfterPreparation)
{
    TorvixParameterFloat f (juce::ParameterID { "Wet", 1 }, nullptr, unitPercent, false, 0.0f, 0.0f, 1.0f);
    // At 48 kHz the ramp is 480 samples long, 10 ms.
    f.prepareSmoothing (48000.0);
    EXPECT_EQ (f.getSmoothingLength(), 480);
    EXPECT_FLOAT_EQ (f.getSmoothedValue(), 0.0f);

    // Each step adds 0.96 / 480; the 480th step lands exactly on the target and later steps stay
    // there.
    f.setValue (0.96f);
    for (int k = 1; k < 480; ++k)
        ASSERT_NEAR (f.getNextSmoothedValue(), 0.96f * (float) k / 480.0f, 1.0e-5f) << k;
    EXPECT_EQ (f.getNextSmoothedValue(), 0.96f);
    EXPECT_EQ (f.getNextSmoothedValue(), 0.96f);

    TorvixParameterBool b (juce::ParameterID { "Bypass", 1 }, true, nullptr, { "Off", "On" });
    // At 44.1 kHz the ramp has 441 steps, so the first step from 1 toward 0 gives 1 - 1/441.
    b.prepareSmoothing (44100.0);
    EXPECT_FLOAT_EQ (b.getSmoothedValue(), 1.0f);
    b.setValue (0.0f);
    EXPECT_NEAR (b.getNextSmoothedValue(), 1.0f - 1.0f / 441.0f, 1.0e-6f);
}
