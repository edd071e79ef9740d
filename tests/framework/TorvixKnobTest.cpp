/*
 * Tests for TorvixKnob call the knob's mouse, wheel, menu and value-editor entry points directly,
 * then check its value, the strip frame it draws and the bubbles it shows. The helpers build a
 * percent float parameter, a four-item choice list, a strip whose frames differ only in their red
 * channel, and a 40-pixel vector knob inside a window. shownFrame reads the red of the centre
 * pixel to learn which frame was drawn. A test that needs a value display sets display mode and
 * parent window before setup; the others use mode 4. Tests that wait for real fades skip when
 * there is no display.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "PopupDisplayComponent.h"
#include "SharedData.h"
#include "TorvixBubbleEditValueKnob.h"
#include "TorvixBubbleKnob.h"
#include "TorvixKnob.h"
#include "TorvixLookAndFeel.h"
#include "TorvixParameterBool.h"
#include "TorvixParameterChoice.h"
#include "TorvixParameterFloat.h"

#include <functional>

using namespace controltest;
using torvix::TorvixKnob;

namespace
{
// A knob that counts its menus instead of showing them.
struct TestKnob : public TorvixKnob
{
    // Only counts menu requests, so a right-click test can check that a menu was asked for without
    // any popup being opened.
    void showMenu() override { ++menusShown; }

    int menusShown = 0;
};

// Percent parameter over 0..1 with the given default; the knob label test expects its name, "Dry
// Level", as the label text.
torvix::TorvixParameterFloat makePercent (float defaultValue = 0.25f)
{
    return { juce::ParameterID { "Dry Level", 1 }, nullptr, torvix::unitPercent, false, defaultValue, 0.0f, 1.0f };
}

// Four items give a choice knob a step of 1/3, so item i sits at value i / 3; for example "Plate",
// index 2, is 2/3.
juce::StringArray fourRooms() { return { "Hall", "Room", "Plate", "Cave" }; }

// 129 frames of 200 x 200 stacked top to bottom; frame i is filled with red = i.
juce::Image numberedStrip()
{
    // The true argument clears the image to transparent; the strip is 200 wide and 129 * 200 =
    // 25800 pixels tall.
    juce::Image strip (juce::Image::ARGB, 200, 129 * 200, true);
    juce::Graphics g (strip);

    for (int i = 0; i < 129; ++i)
    {
        // Red carries the frame index 0..128, which fits in a uint8, while green and blue stay
        // fixed, so a single pixel identifies the frame.
        g.setColour (juce::Colour ((juce::uint8) i, 40, 80));
        g.fillRect (0, i * 200, 200, 200);
    }

    return strip;
}

// A 40-pixel vector knob in a window that holds its bubbles (display mode 2).
struct SmallKnobInWindow
{
    // The display mode and the window that holds the bubbles are set before setupVector;
    // setupVector places the knob at (100, 50) with size 40, which
    // ValueEditorSitsCentredUnderASmallKnob asserts as 100, 50, 40, 40.
    explicit SmallKnobInWindow (juce::AudioProcessorParameter& parameter)
    {
        window.setSize (300, 200);
        window.addAndMakeVisible (knob);
        knob.setValueDisplayMode (2, &window);
        knob.setupVector (&parameter, 100, 50, 40, juce::Slider::RotaryHorizontalVerticalDrag, torvix::KnobStyle {});
    }

    // The dereference relies on openValueEditor having created the bubble, which the
    // null-parameter test shows it does not do without a parameter.
    TorvixKnob::TorvixBubbleEditValueKnob& openEditor()
    {
        knob.openValueEditor();
        return *knob.getExistingEditValueBubble();
    }

    juce::Component window;
    TestKnob knob;
};

// A knob in display mode 4 shows no value: the tests that use it are about something else, and a
// JUCE value bubble without a parent window is placed on a display, which headless runs lack.
void showNoValue (TorvixKnob& knob) { knob.setValueDisplayMode (4, nullptr); }

// Because each frame is a single solid colour, the red at the centre equals the frame index; for
// example a value of 0.5 shows frame 64, so the red reads 64.
int shownFrame (TorvixKnob& knob)
{
    const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds());
    return snapshot.getPixelAt (snapshot.getWidth() / 2, snapshot.getHeight() / 2).getRed();
}
} // namespace

// The strip's frames are 200 x 200, and size mode 2 shows them at half size, hence the 100 x 100
// bounds at the position passed to setup.
TEST (TorvixKnob, DrawsTheFrameOfTheValueFromADoubleResolutionStrip)
{
    auto parameter = makePercent();
    TorvixKnob knob;
    knob.setup (&parameter, numberedStrip(), 129, 10, 20, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setSizeMode (2);

    EXPECT_EQ (knob.frameWidth, 200);
    EXPECT_EQ (knob.frameHeight, 200);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (10, 20, 100, 100));

    // Frames 0..128 map onto 0..1 and the index is truncated, not rounded: 0.5 * 128 = 64, while
    // 0.999 * 128 = 127.87 gives 127.
    for (const auto& [value, frame] : { std::pair { 0.0, 0 }, { 0.5, 64 }, { 1.0, 128 }, { 0.999, 127 } })
    {
        knob.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (shownFrame (knob), frame) << value;
    }
}

// Uses the look-and-feel and the shared strip, waits for the bubble's show animation to end, then
// checks the bubble's place and text and saves a window snapshot named knob_strip.
TEST (TorvixKnob, LooksRightWithTheProductsKnobStrip)
{
    juce::Component window;
    window.setSize (200, 160);
    torvix::TorvixLookAndFeel lnf;
    window.setLookAndFeel (&lnf);
    auto parameter = makePercent (0.75f);
    // Sets the current value as well as the default, so the bubble text comes from an actual value
    // of 0.75 and reads "75%".
    parameter.setValue (0.75f);

    TorvixKnob knob;
    window.addAndMakeVisible (knob);
    knob.setValueDisplayMode (2, &window);
    knob.setup (&parameter, SharedData::getInstance()->bigKnobBlue, 129, 50, 20, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setSizeMode (2);
    knob.setBubbleOffset (0, -7);
    knob.showBubbleKnob (true);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! knob.getBubbleKnob()->animator.isAnimating(); }));

    const auto* bubble = knob.getExistingBubbleKnob();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getY(), knob.getBottom() - 2);   // offset -7 puts it 2 px above the knob's bottom
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->text, "75%");

    const auto snapshot = window.createComponentSnapshot (window.getLocalBounds());
    saveSnapshot (snapshot, "knob_strip");
    // Any alpha at the knob's centre shows that the shared strip was drawn there.
    EXPECT_GT (snapshot.getPixelAt (knob.getBounds().getCentreX(), knob.getBounds().getCentreY()).getAlpha(), 0);
    // Locals are destroyed in reverse order, so lnf goes before window; the window must drop its
    // pointer to it first.
    window.setLookAndFeel (nullptr);
}

TEST (TorvixKnob, WheelStepsAChoiceOneItemPerNotchAndWraps)
{
    torvix::TorvixParameterChoice parameter (juce::ParameterID { "Environment", 1 }, 0.0f, nullptr, fourRooms(), true);
    TorvixKnob knob;
    showNoValue (knob);
    knob.setup (&parameter, numberedStrip(), 129, 0, 0, juce::Slider::RotaryHorizontalVerticalDrag);
    // An interval of 1/3 means one wheel notch moves exactly one of the four items.
    EXPECT_DOUBLE_EQ (knob.getInterval(), 1.0 / 3.0);

    const auto up = wheel (0.2f), down = wheel (-0.2f);
    const auto event = mouseEventOn (knob, { 50.0f, 50.0f });

    knob.mouseWheelMove (event, up);
    EXPECT_NEAR (knob.getValue(), 1.0 / 3.0, 1e-9);
    knob.mouseWheelMove (event, up);
    knob.mouseWheelMove (event, up);
    EXPECT_NEAR (knob.getValue(), 1.0, 1e-9);
    // A fourth upward notch from the last item (1.0) lands on the first (0.0) rather than stopping
    // at the end.
    knob.mouseWheelMove (event, up);
    EXPECT_NEAR (knob.getValue(), 0.0, 1e-9) << "wraps from the last item to the first";
    knob.mouseWheelMove (event, down);
    EXPECT_NEAR (knob.getValue(), 1.0, 1e-9) << "and back";
    // With the reversed flag, a positive delta steps down: from 1.0 to 2/3.
    knob.mouseWheelMove (event, wheel (0.2f, true));
    EXPECT_NEAR (knob.getValue(), 2.0 / 3.0, 1e-9) << "a reversed wheel turns the other way";

    // A turn of nothing is ignored, as JUCE's slider does, whichever way the wheel reports it.
    for (const bool reversed : { false, true })
    {
        // Reset before each turn so that both the plain and the reversed case start from "Plate".
        knob.setValue (2.0 / 3.0, juce::dontSendNotification);
        knob.mouseWheelMove (event, wheel (0.0f, reversed));
        EXPECT_NEAR (knob.getValue(), 2.0 / 3.0, 1e-9) << (reversed ? "reversed" : "plain");
    }
}

// Checks that a purely horizontal wheel turn steps the choice, notifies listeners at once, and
// shows the bubble with its hide timer running.
TEST (TorvixKnob, SidewaysWheelStepsAChoiceOneItemAndShowsIt)
{
    torvix::TorvixParameterChoice parameter (juce::ParameterID { "Environment", 1 }, 0.0f, nullptr, fourRooms(), true);
    juce::Component window;
    window.setSize (300, 200);
    TorvixKnob knob;
    window.addAndMakeVisible (knob);
    knob.setValueDisplayMode (2, &window);
    knob.setup (&parameter, numberedStrip(), 129, 50, 20, juce::Slider::RotaryHorizontalVerticalDrag);

    struct Notified : public juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++count; }
        int count = 0;
    } notified;
    knob.addListener (&notified);

    // A sideways turn steps by its direction, as JUCE's sliders take it (a negative horizontal
    // delta counts as an upward turn); the other way when the wheel reports reversed direction.
    const struct
    {
        float deltaX;
        bool reversed;
        int expectedIndex;
    } cases[] = { { 0.2f, false, 1 }, { -0.2f, false, 3 }, { 0.2f, true, 3 }, { -0.2f, true, 1 } };

    for (const auto& c : cases)
    {
        knob.setValue (2.0 / 3.0, juce::dontSendNotification);   // "Plate"
        // Clearing the bubble text makes the later text check prove that this turn wrote it.
        knob.getBubbleKnob()->text = {};
        notified.count = 0;

        // The vertical delta is zero, so only deltaX drives the step; starting from index 2, a
        // delta of +0.2 gives 1 and -0.2 gives 3, and the reversed flag swaps the two.
        auto sideways = wheel (0.0f, c.reversed);
        sideways.deltaX = c.deltaX;
        knob.mouseWheelMove (mouseEventOn (knob, { 50.0f, 50.0f }), sideways);

        const auto where = juce::String (c.deltaX) + (c.reversed ? " reversed" : "");
        EXPECT_NEAR (knob.getValue(), c.expectedIndex / 3.0, 1e-9) << where;
        // One synchronous notification per notch; the count was zeroed above, so a second call, or
        // one deferred, fails here.
        EXPECT_EQ (notified.count, 1) << where << ": the window is told at once";
        const auto* bubble = knob.getExistingBubbleKnob();
        EXPECT_EQ (bubble->text, fourRooms()[c.expectedIndex]) << where;
        EXPECT_TRUE (bubble->isVisible()) << where;
        EXPECT_TRUE (bubble->isTimerRunning()) << where << ": and hides again later";
    }

    knob.removeListener (&notified);
}

// Starts from 0.9 so that a reset to the 0.25 default is visible; the alt-click is followed by an
// upward drag, which must not move the value.
TEST (TorvixKnob, AltClickAndDoubleClickResetToTheDefault)
{
    auto parameter = makePercent (0.25f);
    TestKnob knob;
    knob.setup (&parameter, numberedStrip(), 129, 0, 0, juce::Slider::RotaryHorizontalVerticalDrag);

    knob.setValue (0.9, juce::dontSendNotification);
    const juce::ModifierKeys altLeft (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    const auto altClick = mouseEventOn (knob, { 50.0f, 50.0f }, altLeft);
    knob.mouseDown (altClick);
    knob.mouseDrag (mouseEventOn (knob, { 50.0f, 0.0f }, altLeft));
    knob.mouseUp (altClick);
    EXPECT_NEAR (knob.getValue(), 0.25, 1e-6) << "moving on after an alt-click does not drag";

    knob.setValue (0.9, juce::dontSendNotification);
    // The fourth argument, 2, makes this a double click with no modifiers.
    knob.mouseDoubleClick (mouseEventOn (knob, { 50.0f, 50.0f }, {}, 2));
    EXPECT_NEAR (knob.getValue(), 0.25, 1e-6);
}

// While the mouse is down the knob keeps its dragged value, and the parameter's value is taken
// only after release.
TEST (TorvixKnob, IgnoresTheParameterWhileTheMouseIsDown)
{
    auto parameter = makePercent (0.25f);
    TestKnob knob;
    showNoValue (knob);
    knob.setup (&parameter, numberedStrip(), 129, 0, 0, juce::Slider::RotaryHorizontalVerticalDrag);
    const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier);

    const auto press = mouseEventOn (knob, { 50.0f, 50.0f }, mods);
    knob.mouseDown (press);
    knob.mouseDrag (mouseEventOn (knob, { 50.0f, 25.0f }, mods));   // 25 of 250 pixels up
    // With a drag range of 250 pixels, 25 pixels up adds 0.1 to the starting 0.25, which gives
    // 0.35.
    EXPECT_NEAR (knob.getValue(), 0.35, 1e-6);
    parameter.setValue (0.8f);   // host automation during the drag
    // syncFromParameter is ignored during the drag, so the host's 0.8 does not replace 0.35.
    knob.syncFromParameter();
    EXPECT_NEAR (knob.getValue(), 0.35, 1e-6);

    knob.mouseUp (press);
    // After mouseUp the same call takes the parameter's 0.8.
    knob.syncFromParameter();
    EXPECT_NEAR (knob.getValue(), 0.8, 1e-6);
}

// A knob set up with a null parameter shows "na", rests at the midpoint 0.5, enables no lock or
// edit feature, and builds an empty menu.
TEST (TorvixKnob, WithoutAParameterShowsNaAndOffersNothing)
{
    TestKnob knob;
    showNoValue (knob);
    knob.setup (nullptr, numberedStrip(), 129, 0, 0, juce::Slider::RotaryHorizontalVerticalDrag);

    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "na");
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    EXPECT_FALSE (knob.parameterLockEnabled || knob.editValueEnabled || knob.randomLockEnabled);

    knob.rebuildMenu();
    EXPECT_EQ (knob.menu.getNumItems(), 0);

    const juce::ModifierKeys mods (juce::ModifierKeys::rightButtonModifier);
    knob.mouseDown (mouseEventOn (knob, { 50.0f, 50.0f }, mods));
    knob.mouseUp (mouseEventOn (knob, { 50.0f, 50.0f }, mods));
    // With no parameter, neither the right-click nor openValueEditor creates an edit bubble.
    knob.openValueEditor();
    EXPECT_EQ (knob.getExistingEditValueBubble(), nullptr);
}

TEST (TorvixKnob, MenuOffersEditValueThenTheLockItems)
{
    auto parameter = makePercent();
    TorvixKnob knob;
    knob.setup (&parameter, numberedStrip(), 129, 0, 0, juce::Slider::RotaryHorizontalVerticalDrag);
    MessageLog log;
    // The message log receives what the knob sends; the lock check below reads it.
    knob.attachParameter (nullptr, &log);

    knob.rebuildMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (knob.menu); it.next();)
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text + "#" + juce::String (it.getItem().itemID));
    // Items are listed as text#ID and separators as "-": Edit Value (ID 8), a separator, then
    // Parameter Lock.
    EXPECT_EQ (texts.joinIntoString (","), "Edit Value#8,-,Parameter Lock#0");

    // Result 1 sets both parameterLocked and randomLocked, and sends exactly one
    // "LockParameterUpdate" message.
    knob.handleMenuResult (1);
    EXPECT_TRUE (knob.parameterLocked);
    EXPECT_TRUE (knob.randomLocked);
    EXPECT_EQ (log.receive(), juce::StringArray ("LockParameterUpdate"));
}

TEST (TorvixKnob, ValueEditorSitsCentredUnderASmallKnob)
{
    auto parameter = makePercent();
    SmallKnobInWindow f (parameter);
    ASSERT_EQ (f.knob.getBounds(), juce::Rectangle<int> (100, 50, 40, 40));

    const juce::ModifierKeys mods (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    f.knob.mouseDown (mouseEventOn (f.knob, { 20.0f, 20.0f }, mods));   // shift-click opens it
    EXPECT_FALSE (f.knob.isMouseDownOnKnob()) << "the knob keeps following the parameter";
    ASSERT_NE (f.knob.getExistingEditValueBubble(), nullptr);

    const auto& editor = *f.knob.getExistingEditValueBubble();
    // The knob spans x 100..140, centre 120; the 50-wide editor at x 95 shares that centre, and
    // its top at 95 is 5 pixels below the knob's bottom at 90.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (95, 95, 50, 28));
    EXPECT_EQ (editor.getParentComponent(), &f.window);
    EXPECT_TRUE (editor.isVisible());
    EXPECT_EQ (editor.textEditor.getText(), "25%");
}

TEST (TorvixKnob, ValueEditorAppliesOnReturnAndStaysOpen)
{
    auto parameter = makePercent();
    SmallKnobInWindow f (parameter);
    auto& bubble = f.openEditor();

    // dontSendNotification means the text change alone does nothing; only onReturnKey applies it.
    bubble.textEditor.setText ("75", juce::dontSendNotification);
    bubble.onReturnKey();
    EXPECT_NEAR (parameter.getValue(), 0.75f, 1e-6f);
    // The text is rewritten in the parameter's format, and its 3 characters are selected so that
    // the next typing replaces them.
    EXPECT_EQ (bubble.textEditor.getText(), "75%");
    EXPECT_EQ (bubble.textEditor.getHighlightedRegion().getLength(), 3);
    EXPECT_TRUE (bubble.isVisible()) << "stays open after Return";
}

TEST (TorvixKnob, ValueEditorClosesOnEscapeAndShowsAgainWhenReopenedWhileFading)
{
    // The fade and the hide after Escape need real component visibility, which the test cannot
    // check without a display.
    if (! hasDisplay())
        GTEST_SKIP() << noDisplay;

    auto parameter = makePercent();
    SmallKnobInWindow f (parameter);
    auto& bubble = f.openEditor();

    bubble.onEscapeKey();
    EXPECT_TRUE (bubble.isVisible()) << "Escape closes after a delay";
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! bubble.isVisible(); }));

    // Reopened while the close still fades out, by each way a user has.
    const std::pair<const char*, std::function<void()>> openers[] = {
        { "Edit Value", [&] { f.knob.handleMenuResult (8); } },
        { "shift-click", [&]
          {
              const juce::ModifierKeys mods (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
              const auto press = mouseEventOn (f.knob, { 20.0f, 20.0f }, mods);
              f.knob.mouseDown (press);
              f.knob.mouseUp (press);
          } },
    };

    for (const auto& [way, open] : openers)
    {
        f.knob.openValueEditor();
        // Passing true jumps the animation to its end, so the bubble starts each round fully
        // shown.
        bubble.animator.cancelAnimation (&bubble, true);   // fully shown
        ASSERT_TRUE (bubble.isVisible()) << way;

        bubble.timerExpired();   // the close: a 300 ms fade-out begins and the bubble is hidden
        ASSERT_TRUE (bubble.animator.isAnimating (&bubble)) << way;
        EXPECT_FALSE (bubble.isVisible()) << way;

        open();
        EXPECT_TRUE (bubble.isVisible()) << way;
        bubble.animator.cancelAnimation (&bubble, true);   // whatever fade runs has ended
        EXPECT_TRUE (bubble.isVisible()) << way;
        // Reopening must restore the target opacity rather than leave the alpha where the
        // cancelled fade-out had it.
        EXPECT_NEAR (bubble.getAlpha(), bubble.targetOpacity, 0.01f) << way;
    }
}

TEST (TorvixKnob, UnparsableTextChangesNothingAndStaysSelected)
{
    // A normalized default of 1.0 selects the last item, "Cave", index 3.
    torvix::TorvixParameterChoice parameter (juce::ParameterID { "Environment", 1 }, 1.0f, nullptr, fourRooms(), true);
    SmallKnobInWindow f (parameter);
    auto& bubble = f.openEditor();
    EXPECT_EQ (bubble.textEditor.getText(), "Cave");

    bubble.textEditor.setText ("Cavr", juce::dontSendNotification);
    bubble.onReturnKey();
    EXPECT_EQ (parameter.getIndex(), 3) << "a typo does not select the first item";
    EXPECT_EQ (bubble.textEditor.getText(), "Cavr");
    // A text that cannot be parsed is kept, and all 4 of its characters are selected for retyping.
    EXPECT_EQ (bubble.textEditor.getHighlightedRegion().getLength(), 4);
    EXPECT_TRUE (bubble.isVisible());

    // Matching ignores case: "plate" selects index 2, and the editor rewrites the text as "Plate".
    bubble.textEditor.setText ("plate", juce::dontSendNotification);
    bubble.onReturnKey();
    EXPECT_EQ (parameter.getIndex(), 2);
    EXPECT_EQ (bubble.textEditor.getText(), "Plate");
}

// parseValueText returns the normalized value for a text, or nothing when the parameter cannot
// read it.
TEST (TorvixKnob, ParsesOnlyTextsTheParameterUnderstands)
{
    auto percent = makePercent();
    torvix::TorvixParameterFloat bipolar (juce::ParameterID { "Tilt", 1 }, nullptr, torvix::unitBipolarPercent, false, 0.5f, 0.0f, 1.0f);
    torvix::TorvixParameterChoice choice (juce::ParameterID { "Environment", 1 }, 0.0f, nullptr, fourRooms(), true);
    torvix::TorvixParameterBool toggle (juce::ParameterID { "Soft Clip", 1 }, true, nullptr, { "Off", "On" });

    const struct
    {
        const juce::AudioProcessorParameter& parameter;
        const char* text;
        std::optional<float> expected;
    } cases[] = {
        { percent, "40%", 0.4f },      { percent, " 40 ", 0.4f },   { percent, "abc", std::nullopt },
        { percent, "", std::nullopt }, { bipolar, "off", 0.5f },    { bipolar, "+50%", 0.75f },
        { choice, "Room", 1.0f / 3.0f }, { choice, "ROOM", 1.0f / 3.0f }, { choice, "Roo", std::nullopt },
        { toggle, "on", 1.0f },        { toggle, "Off", 0.0f },     { toggle, "maybe", std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto result = TorvixKnob::parseValueText (c.parameter, c.text);
        // ASSERT stops the case here, so the dereferences below run only when both optionals hold
        // values.
        ASSERT_EQ (result.has_value(), c.expected.has_value()) << c.text;
        if (result)
        {
            EXPECT_NEAR (*result, *c.expected, 1e-6f) << c.text;
        }
    }
}

// Display mode 1 uses a JUCE popup display that is parented to the window, shown on press, and
// deleted some time after release.
TEST (TorvixKnob, JuceBubbleShowsWhileTouchedAndGoesAwayAfterRelease)
{
    juce::Component window;
    window.setSize (300, 200);
    auto parameter = makePercent (0.25f);
    TestKnob knob;
    window.addAndMakeVisible (knob);
    knob.setValueDisplayMode (1, &window);
    knob.setup (&parameter, numberedStrip(), 129, 50, 50, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setSizeMode (2);
    const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier);

    const auto press = mouseEventOn (knob, { 50.0f, 50.0f }, mods);
    knob.mouseDown (press);
    auto* popup = knob.getExistingPopupDisplay();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getParentComponent(), &window);
    EXPECT_TRUE (popup->isVisible());
    EXPECT_EQ (popup->getText(), "25%");

    knob.mouseUp (press);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return knob.getExistingPopupDisplay() == nullptr; })) << "deleted by its own timer";
    // After the popup is deleted, only the knob and its lock badge remain as children.
    EXPECT_EQ (window.getNumChildComponents(), 2);   // the knob and its lock badge
}

// Display mode 0 puts a label under the knob; it shows the parameter name until the mouse comes,
// and it turns typed text into a value.
TEST (TorvixKnob, LabelShowsTheValueAndIgnoresTextItCannotRead)
{
    auto parameter = makePercent (0.25f);
    TorvixKnob knob;
    knob.setValueDisplayMode (0, nullptr);
    knob.setup (&parameter, numberedStrip(), 129, 0, 0, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setSizeMode (2);

    // The label occupies y 103..119 below the 100-pixel knob, and the knob's bounds grow to 121 to
    // hold it.
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (0, 0, 100, 121));
    EXPECT_EQ (knob.getLabel().getBounds(), juce::Rectangle<int> (0, 103, 100, 16));
    EXPECT_EQ (knob.getLabel().getText(), "Dry Level") << "the name until the mouse comes";
    EXPECT_TRUE (knob.getLabel().isEditableOnDoubleClick());

    // sendNotificationSync runs the label's change handling before the checks; unreadable text
    // leaves the value at 0.25 and restores "25%" in the label.
    knob.getLabel().setText ("abc", juce::sendNotificationSync);
    EXPECT_NEAR (knob.getValue(), 0.25, 1e-6);
    EXPECT_EQ (knob.getLabel().getText(), "25%");

    // A bare number is read in percent: "60" becomes 0.6 and is shown again as "60%".
    knob.getLabel().setText ("60", juce::sendNotificationSync);
    EXPECT_NEAR (knob.getValue(), 0.6, 1e-6);
    EXPECT_EQ (knob.getLabel().getText(), "60%");
}

TEST (TorvixKnob, RepeatedBubbleUpdatesDoNotStackFades)
{
    if (! hasDisplay())
        GTEST_SKIP() << noDisplay;

    juce::Component window;
    window.setSize (300, 200);
    auto parameter = makePercent (0.25f);
    TorvixKnob knob;
    window.addAndMakeVisible (knob);
    knob.setValueDisplayMode (2, &window);
    knob.setup (&parameter, numberedStrip(), 129, 50, 20, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setSizeMode (2);

    // Five updates in a row with values 0, 0.1 .. 0.4; only the last one, 0.4, should remain as
    // "40%".
    for (int i = 0; i < 5; ++i)
    {
        knob.setValue (0.1 * i, juce::dontSendNotification);
        knob.showBubbleKnob (false);
    }

    auto* bubble = knob.getExistingBubbleKnob();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->text, "40%");
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! bubble->animator.isAnimating(); }));
    // A single fade-in settles at 0.95; stacked fades would leave a different alpha.
    EXPECT_NEAR (bubble->getAlpha(), 0.95f, 0.01f);

    // timerExpired hides the bubble at once, and its fade then runs down to an alpha of exactly 0.
    bubble->timerExpired();
    EXPECT_FALSE (bubble->isVisible());
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! bubble->animator.isAnimating(); }));
    EXPECT_FLOAT_EQ (bubble->getAlpha(), 0.0f);
}

TEST (TorvixKnob, RightClickOpensTheMenuButCtrlClickDrags)
{
    auto parameter = makePercent();
    TestKnob knob;
    showNoValue (knob);
    knob.setup (&parameter, numberedStrip(), 129, 0, 0, juce::Slider::RotaryHorizontalVerticalDrag);

    // Returns whether the press started a drag, and releases the mouse so the next press starts
    // clean.
    const auto pressWith = [&] (int flags)
    {
        const juce::ModifierKeys mods (flags);
        const auto event = mouseEventOn (knob, { 50.0f, 50.0f }, mods);
        knob.mouseDown (event);
        const auto dragging = knob.isMouseDownOnKnob();
        knob.mouseUp (event);
        return dragging;
    };

    EXPECT_FALSE (pressWith (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (knob.menusShown, 1);

    EXPECT_TRUE (pressWith (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (knob.menusShown, 1) << "ctrl plays no part for the knob";

    // Left-handed mode swaps the buttons: a left press opens the menu, and a right press drags.
    knob.setLeftHandedMouse (true);
    EXPECT_FALSE (pressWith (juce::ModifierKeys::leftButtonModifier)) << "left-handed: a left press is a menu press";
    EXPECT_EQ (knob.menusShown, 2);
    EXPECT_TRUE (pressWith (juce::ModifierKeys::rightButtonModifier));
}
