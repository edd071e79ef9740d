/*
 * Tests the lock helpers in ParameterLocks and the draws and lock checks in Randomizer, using bare
 * controls over plain JUCE parameters with no editor. Fixture builds the controls, and collect()
 * reads back the locked parameter names in knobs, buttons, boxes order. The tests then change the
 * marks through setAll, apply or the controls' own flags. Randomizer's checks take a control
 * together with such a list of names.
 */
#include <gtest/gtest.h>

#include "ParameterLocks.h"
#include "Randomizer.h"

namespace
{
// A bare component carrying the ControlProtocol fields; syncFromParameter does nothing because the
// tests only read and set the lock flags.
struct Control : juce::Component, torvix::ControlProtocol
{
    // With lockable false, neither lock kind is enabled; the bypass button uses this to keep its
    // preset lock through setAll and apply.
    explicit Control (juce::AudioProcessorParameter* p, bool lockable = true)
        : ControlProtocol (static_cast<juce::Component&> (*this))
    {
        parameter = p;
        parameterLockEnabled = lockable;
        randomLockEnabled = lockable;
    }

    void syncFromParameter() override {}
};

struct Fixture
{
    juce::AudioParameterFloat dry { "Dry", "Dry", 0.0f, 1.0f, 0.5f };
    juce::AudioParameterFloat wet { "Wet", "Wet", 0.0f, 1.0f, 0.5f };
    juce::AudioParameterBool bypass { "Bypass", "Bypass", false };
    juce::AudioParameterBool midSide { "Mid Side", "Mid Side", false };
    juce::AudioParameterChoice environment { "Environment", "Environment", { "A", "B" }, 0 };

    // The picture and text boxes share Environment, so collect names it twice. The info button has
    // no parameter, so it is never named.
    Control dryKnob { &dry }, wetKnob { &wet };
    Control bypassButton { &bypass, false }, midSideButton { &midSide };
    Control pictureBox { &environment }, textBox { &environment };
    Control infoButton { nullptr };

    // Bypass starts locked and cannot be unlocked, so it is the one name a fresh fixture collects.
    Fixture() { bypassButton.parameterLocked = true; }

    ParameterLocks::Controls knobs() { return { &dryKnob, &wetKnob }; }
    ParameterLocks::Controls buttons() { return { &bypassButton, &midSideButton, &infoButton }; }
    ParameterLocks::Controls boxes() { return { &pictureBox, &textBox }; }
    ParameterLocks::Controls all() { return { &dryKnob, &wetKnob, &bypassButton, &midSideButton, &infoButton, &pictureBox, &textBox }; }
    // The argument order fixes the order of names, e.g. "Dry|Wet|Bypass|Mid
    // Side|Environment|Environment" when all are locked.
    juce::StringArray collect() { return ParameterLocks::collect (knobs(), buttons(), boxes()); }
};
} // namespace

TEST (ParameterLocks, LockAllNamesEveryParameterAndUnlockAllLeavesOnlyBypass)
{
    Fixture f;
    EXPECT_EQ (f.collect(), juce::StringArray ("Bypass"));

    ParameterLocks::setAll (f.all(), true);
    EXPECT_EQ (f.collect().joinIntoString ("|"), "Dry|Wet|Bypass|Mid Side|Environment|Environment");
    EXPECT_TRUE (f.dryKnob.randomLocked);   // locking shields from the randomizer too

    ParameterLocks::setAll (f.all(), false);
    EXPECT_EQ (f.collect(), juce::StringArray ("Bypass"));
    EXPECT_TRUE (f.bypassButton.parameterLocked);
    EXPECT_FALSE (f.dryKnob.randomLocked);
}

TEST (ParameterLocks, ApplyBringsTheMarksInLineWithAList)
{
    Fixture f;
    // "Not Shown" matches no control and changes nothing. Environment marks both boxes, and Bypass
    // stays marked though it is not listed.
    ParameterLocks::apply (f.all(), { "Wet", "Environment", "Not Shown" });
    EXPECT_FALSE (f.dryKnob.parameterLocked);
    EXPECT_TRUE (f.wetKnob.parameterLocked);
    EXPECT_TRUE (f.pictureBox.parameterLocked);
    EXPECT_TRUE (f.textBox.parameterLocked);
    EXPECT_TRUE (f.bypassButton.parameterLocked);
    EXPECT_EQ (f.collect().joinIntoString ("|"), "Wet|Bypass|Environment|Environment");

    // A state load that dropped the locks clears the stale marks, but Bypass stays locked.
    ParameterLocks::apply (f.all(), { "Dry" });
    EXPECT_TRUE (f.dryKnob.parameterLocked);
    EXPECT_FALSE (f.wetKnob.parameterLocked);
    EXPECT_FALSE (f.pictureBox.parameterLocked);
    EXPECT_TRUE (f.bypassButton.parameterLocked);
    EXPECT_EQ (f.collect().joinIntoString ("|"), "Dry|Bypass");
}

TEST (Randomizer, DrawsStayInTheirRanges)
{
    juce::Random random (1234);
    // True when v sits on a 0.01 step: 0.37 gives 37.000 and passes, while 0.375 gives 37.5, off
    // by 0.5, and fails.
    const auto onStep = [] (float v) { return std::abs (v * 100.0f - std::round (v * 100.0f)) < 1.0e-3f; };

    for (int i = 0; i < 5000; ++i)
    {
        const auto k = Randomizer::knobValue (random);
        const auto d = Randomizer::dryValue (random);
        const auto w = Randomizer::wetValue (random);
        ASSERT_TRUE (k >= 0.0f && k <= 0.99f && onStep (k)) << k;
        ASSERT_TRUE (d >= 0.0f && d <= 0.49f && onStep (d)) << d;
        // The 1e-6 slack lets a top draw of 0.59 pass despite float rounding.
        ASSERT_TRUE (w >= 0.2f && w <= 0.59f + 1.0e-6f && onStep (w)) << w;
        ASSERT_TRUE (juce::isPositiveAndBelow (Randomizer::pickIndex (random, 6), 6));
    }

    // A count of zero or less yields -1 rather than an index.
    EXPECT_EQ (Randomizer::pickIndex (random, 0), -1);   // no gesture files
    EXPECT_EQ (Randomizer::pickIndex (random, -3), -1);
}

TEST (Randomizer, LeavesAloneWhateverIsLockedThroughAnyControl)
{
    Fixture f;
    const juce::StringArray none;
    // Dry is unlocked and not left alone. Locked Bypass and the parameterless info button both
    // are.
    EXPECT_FALSE (Randomizer::isLeftAlone (f.dryKnob, none));
    EXPECT_TRUE (Randomizer::isLeftAlone (f.bypassButton, none));
    EXPECT_TRUE (Randomizer::isLeftAlone (f.infoButton, none));

    // The Environment locked only on the text box keeps the picture box still too.
    f.textBox.setLocked (true);
    // Passing the collected names shields the picture box, which is unmarked itself, through the
    // Environment lock on the text box.
    const auto names = f.collect();
    EXPECT_TRUE (Randomizer::isLeftAlone (f.pictureBox, names));

    // A box's own random lock shields it without a parameter lock.
    f.wetKnob.randomLocked = true;
    EXPECT_TRUE (Randomizer::isLeftAlone (f.wetKnob, none));
}
