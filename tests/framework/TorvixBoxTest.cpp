/*
 * Checks the TorvixBox choice control by driving it directly: mouse handlers are called by hand
 * and timer callbacks are invoked by id, and the message loop is run only where a real timer has
 * to expire. Most tests build a BoxFixture, which pairs a four-choice TorvixParameterChoice with a
 * TestBox. The box is sized 100 x 30, so click positions map onto zones one fifth of its width
 * wide, and it sends its lock messages to a MessageLog that the tests read back. The tests cover
 * the hold-off timers that keep a parameter sync from overwriting a recent user choice, chevron
 * stepping and its throttle, and the lock menu ids and the messages they send. The last two tests
 * render the box through TorvixLookAndFeel and save pictures for a visual check.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "SharedData.h"
#include "TorvixBox.h"
#include "TorvixLookAndFeel.h"
#include "TorvixParameterChoice.h"

#include <cmath>

using namespace controltest;
using torvix::TorvixBox;

namespace
{
// A box that counts its menus. Its drop-down list counts as open from the press until hidePopup,
// but no real menu window is made (an X server without a window manager rejects its properties).
struct TestBox : public TorvixBox
{
    void showPopup() override {}
    // Counts lock-menu requests instead of opening a menu, so the right-click test can tell a menu
    // click from a step.
    void showMenu() override { ++menusShown; }

    int menusShown = 0;
};

// Produces "Item 1" to "Item n"; the fixture uses the same list for the parameter's choices and
// the box's items, so choice index i corresponds to item id i + 1.
juce::StringArray names (int count)
{
    juce::StringArray texts;
    for (int i = 0; i < count; ++i)
        texts.add ("Item " + juce::String (i + 1));
    return texts;
}

struct BoxFixture
{
    // The default value is 1 / (items - 1), the normalised value of choice index 1: with 4 items
    // that is 1/3, so the box starts at id 2.
    explicit BoxFixture (int items = 4, bool arrows = true)
        : parameter (juce::ParameterID { "Environment", 1 }, 1.0f / (float) (items - 1), nullptr, names (items), true)
    {
        // Calls names for each item; ids start at 1 because index i gets id i + 1.
        for (int i = 0; i < items; ++i)
            box.addItemWithImage (names (items)[i], i + 1, {}, false);

        // A width of 100 makes each fifth 20 px wide, so the x values used by the tests fall on
        // known zone edges.
        box.setup (&parameter, 0, 0, 100, 30);
        // Lock messages go to the log; no listener is attached.
        box.attachParameter (nullptr, &log);

        if (arrows)
            box.setShowArrow (true, true, -1);
    }

    // y = 15 is the vertical middle of the 30 px box; the press and the release land on the same
    // point, so this counts as a plain click.
    void clickAt (int x, juce::ModifierKeys buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        const auto event = mouseEventOn (box, { (float) x, 15.0f }, buttons);
        box.mouseDown (event);
        box.mouseUp (event);
    }

    // Acts like host automation: only the parameter changes, and the box follows only when
    // syncFromParameter is called.
    void hostSelects (int index) { parameter.setValue (parameter.convertTo0to1 ((float) index)); }

    torvix::TorvixParameterChoice parameter;
    TestBox box;
    MessageLog log;
};

juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // Flattens the menu to "text#id" entries, with "-" for a separator, so a whole menu can be
    // compared as one joined string.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text + "#" + juce::String (it.getItem().itemID));
    return texts;
}
} // namespace

TEST (TorvixBox, SetupShowsTheParametersChoice)
{
    BoxFixture f;
    EXPECT_EQ (f.box.getSelectedId(), 2);
    EXPECT_TRUE (f.box.parameterLockEnabled);
    EXPECT_TRUE (f.box.randomLockEnabled);
    EXPECT_NEAR (f.box.getNormalisedValueOfSelection(), 1.0f / 3.0f, 1e-6f);

    f.hostSelects (3);
    // A non-forced sync goes through here because no hold-off timer is running.
    f.box.syncFromParameter (false);
    EXPECT_EQ (f.box.getSelectedId(), 4);
}

TEST (TorvixBox, ClickZonesInFifths)
{
    // The zone edges fall at x = 20/21 and 79/80: the first fifth steps back from index 1 to 0,
    // the middle opens the list without changing the choice, and the last fifth steps forward to
    // index 2.
    const struct
    {
        int x;
        int selectedIndex;
        bool listOpens;
    } cases[] = { { 20, 0, false }, { 21, 1, true }, { 79, 1, true }, { 80, 2, false } };

    for (const auto& c : cases)
    {
        BoxFixture f;
        f.clickAt (c.x);
        EXPECT_EQ (f.box.getSelectedItemIndex(), c.selectedIndex) << c.x;
        EXPECT_EQ (f.box.isPopupActive(), c.listOpens) << c.x;
        // Closes the list before the fixture is destroyed.
        f.box.hidePopup();
    }
}

TEST (TorvixBox, NoSyncWhileTheListIsOpenAndFor50MsAfter)
{
    BoxFixture f;
    f.clickAt (50);
    ASSERT_TRUE (f.box.isPopupActive());
    // Calling the callback by id stands in for a timer tick, so the test does not depend on
    // timing.
    f.box.timerCallback (TorvixBox::listWatchTimer);   // the watch sees the list still open
    EXPECT_TRUE (f.box.isTimerRunning (TorvixBox::listWatchTimer));

    f.hostSelects (3);
    f.box.syncFromParameter (false);
    EXPECT_EQ (f.box.getSelectedId(), 2) << "list open";

    f.box.hidePopup();
    // Once the watch finds the list closed, it starts the 50 ms hold-off; syncs are skipped until
    // it ends.
    f.box.timerCallback (TorvixBox::listWatchTimer);   // the watch sees the list closed
    EXPECT_TRUE (f.box.isTimerRunning (TorvixBox::holdOffTimer));
    f.box.syncFromParameter (false);
    EXPECT_EQ (f.box.getSelectedId(), 2) << "just closed";

    EXPECT_EQ (f.box.getTimerInterval (TorvixBox::holdOffTimer), 50);
    // Only the real hold-off timer is left to stop here, so the message loop is run until it does.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! f.box.isTimerRunning (TorvixBox::holdOffTimer); }));
    f.box.syncFromParameter (false);
    EXPECT_EQ (f.box.getSelectedId(), 4);
}

TEST (TorvixBox, NoSyncForOneSecondAfterAChevronClick)
{
    BoxFixture f;
    // x = 90 lies in the right fifth, so the click steps from id 2 to id 3 and starts the chevron
    // flash.
    f.clickAt (90);
    EXPECT_EQ (f.box.getSelectedId(), 3);

    f.hostSelects (0);   // the window has not written the new choice yet
    // When the flash ends, a 1000 ms hold-off starts, so the stale parameter value (index 0) does
    // not undo the step.
    f.box.timerCallback (TorvixBox::chevronFlashTimer);   // the chevron's flash is over
    EXPECT_FALSE (f.box.isTimerRunning (TorvixBox::chevronFlashTimer));
    EXPECT_EQ (f.box.getTimerInterval (TorvixBox::holdOffTimer), 1000);
    f.box.syncFromParameter (false);
    EXPECT_EQ (f.box.getSelectedId(), 3);

    f.box.syncFromParameter (true);
    EXPECT_EQ (f.box.getSelectedId(), 1) << "a forced sync always shows the parameter";

    // Once both timers are stopped, a non-forced sync follows the parameter again: index 2 is
    // shown as id 3.
    f.box.stopTimer (TorvixBox::holdOffTimer);
    f.box.stopTimer (TorvixBox::chevronFlashTimer);
    f.hostSelects (2);
    f.box.syncFromParameter (false);
    EXPECT_EQ (f.box.getSelectedId(), 3);
}

TEST (TorvixBox, FastChevronClicksAreThrottled)
{
    // With 6 items the default value 1/5 starts the box at index 1.
    BoxFixture f (6);
    f.box.selectNextItem();
    EXPECT_EQ (f.box.getSelectedItemIndex(), 2) << "the first step is at once";
    f.box.selectNextItem();
    f.box.selectNextItem();
    EXPECT_EQ (f.box.getSelectedItemIndex(), 2) << "later ones wait";
    EXPECT_TRUE (f.box.isTimerRunning (TorvixBox::pendingStepTimer));

    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! f.box.isTimerRunning (TorvixBox::pendingStepTimer); }));
    // Three steps were requested, but the held steps do not add up: only one more step is applied
    // after the first, so the box stops at index 3, not 4.
    EXPECT_EQ (f.box.getSelectedItemIndex(), 3) << "only the latest held step is applied";
}

TEST (TorvixBox, SteppingSkipsDisabledItemsAndCanExcludeTheLast)
{
    BoxFixture f (5);
    // setItemEnabled takes an item id, so id 3 disables index 2. findSelectableItemIndex treats
    // its first argument as the first candidate and moves by the direction until it finds an
    // enabled item.
    f.box.setItemEnabled (3, false);   // index 2
    EXPECT_EQ (f.box.findSelectableItemIndex (2, 1), 3);
    EXPECT_EQ (f.box.findSelectableItemIndex (2, -1), 1);

    f.box.excludeLastItemFromStepping = true;
    // Candidate 4 is the last item, which is now excluded, so the search wraps to 0. Candidate -1
    // wraps to 4, which is skipped, giving 3.
    EXPECT_EQ (f.box.findSelectableItemIndex (4, 1), 0) << "next from index 3";
    EXPECT_EQ (f.box.findSelectableItemIndex (-1, -1), 3) << "previous from index 0";

    TorvixBox empty;
    // A box with no items has no selectable index and returns -1.
    EXPECT_EQ (empty.findSelectableItemIndex (0, 1), -1);
    empty.setShowArrow (true, true, -1);
    EXPECT_EQ (empty.getLeftChevron(), nullptr) << "no room before the box has a size";

    empty.setBounds (0, 0, 100, 30);
    empty.setShowArrow (true, true, -1);
    ASSERT_NE (empty.getRightChevron(), nullptr);
    empty.selectNextItem();
    EXPECT_EQ (empty.getSelectedItemIndex(), -1);
    // A step on an empty box changes nothing, but the right chevron still flashes at about 0.9
    // alpha.
    EXPECT_NEAR (empty.getRightChevron()->getAlpha(), 0.9f, 0.01f) << "the chevron still flashes";
}

TEST (TorvixBox, LockMenuAndMessages)
{
    BoxFixture f;
    f.box.rebuildMenu();
    // In this menu, id 5 locks, 6 unlocks, 7 locks all and 8 unlocks all. The first entry switches
    // between Lock (5) and Unlock (6) with the lock state.
    EXPECT_EQ (menuTexts (f.box.menu).joinIntoString (","), "Lock#5,-,Lock All#7,Unlock All#8");

    f.box.handleMenuResult (5);
    EXPECT_TRUE (f.box.parameterLocked);
    EXPECT_TRUE (f.box.randomLocked);
    EXPECT_EQ (f.log.receive(), juce::StringArray ("LockParameterUpdate"));

    f.box.rebuildMenu();
    EXPECT_EQ (menuTexts (f.box.menu)[0], "Unlock#6");

    const struct
    {
        int id;
        const char* message;
        bool randomLockedAfter;
    } cases[] = { { 2, "LockRandomUpdate", false }, { 1, "LockRandomUpdate", true }, { 3, "LockRandomAll", true },
                  { 4, "unLockRandomAll", true }, { 7, "LockParameterAll", true }, { 8, "unLockParameterAll", true } };

    for (const auto& c : cases)
    {
        f.box.handleMenuResult (c.id);
        EXPECT_EQ (f.log.receive(), juce::StringArray (c.message)) << c.id;
        EXPECT_EQ (f.box.randomLocked, c.randomLockedAfter) << c.id;
    }

    f.box.handleMenuResult (6);
    EXPECT_FALSE (f.box.parameterLocked);
    EXPECT_FALSE (f.box.randomLocked);
    // Id 0 (the menu was dismissed) and the unknown id 12 send nothing, so the log holds only the
    // message from id 6.
    f.box.handleMenuResult (0);
    f.box.handleMenuResult (12);
    EXPECT_EQ (f.log.receive(), juce::StringArray ("LockParameterUpdate"));
}

TEST (TorvixBox, RightClickOpensTheMenuOrStepsWithoutOne)
{
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    BoxFixture f;
    // While the lock feature is enabled, a right click opens the lock menu wherever it lands and
    // does not step.
    f.clickAt (90, right);
    EXPECT_EQ (f.box.menusShown, 1);
    EXPECT_EQ (f.box.getSelectedItemIndex(), 1) << "the menu click does not step";

    f.box.setParameterLockEnabled (false);

    // With the lock feature off, a right click in the chevron zone steps like a left click, but
    // one in the middle opens no list.
    f.clickAt (90, right);
    EXPECT_EQ (f.box.menusShown, 1);
    EXPECT_EQ (f.box.getSelectedItemIndex(), 2) << "steps like a left click";
    f.clickAt (50, right);
    EXPECT_FALSE (f.box.isPopupActive()) << "opens no list";

    // Without arrows the right fifth is no step zone, so the same right click does nothing.
    BoxFixture plain (4, false);
    plain.box.setParameterLockEnabled (false);
    plain.clickAt (90, right);
    EXPECT_FALSE (plain.box.isPopupActive());
    EXPECT_EQ (plain.box.getSelectedItemIndex(), 1);
}

TEST (TorvixBox, ChevronsFadeInOnHover)
{
    if (! hasDisplay())
        GTEST_SKIP() << noDisplay;

    BoxFixture f;
    ASSERT_NE (f.box.getLeftChevron(), nullptr);
    ASSERT_NE (f.box.getRightChevron(), nullptr);
    EXPECT_FALSE (f.box.getLeftChevron()->isVisible());

    // Waits until both chevrons reach the given alpha within 0.01; the fade is driven by the
    // message loop.
    const auto chevronsAt = [&] (float alpha)
    {
        return testsupport::runMessageLoopUntil ([&]
        {
            return std::abs (f.box.getLeftChevron()->getAlpha() - alpha) < 0.01f
                && std::abs (f.box.getRightChevron()->getAlpha() - alpha) < 0.01f;
        });
    };

    // Hovering fades the chevrons in to 0.42 alpha and makes them visible; leaving fades them to 0
    // and hides them.
    f.box.mouseEnter (mouseEventOn (f.box, { 50.0f, 15.0f }));
    EXPECT_TRUE (chevronsAt (0.42f));
    EXPECT_TRUE (f.box.getLeftChevron()->isVisible());
    EXPECT_TRUE (f.box.getRightChevron()->isVisible());

    f.box.mouseExit (mouseEventOn (f.box, { 150.0f, 15.0f }));
    EXPECT_TRUE (chevronsAt (0.0f));
    EXPECT_FALSE (f.box.getLeftChevron()->isVisible());
    EXPECT_FALSE (f.box.getRightChevron()->isVisible());
}

TEST (TorvixBox, ShowsTheEnvironmentPictureOfTheChoice)
{
    auto shared = SharedData::getInstance();
    torvix::TorvixLookAndFeel lnf;
    juce::Component window;
    window.setLookAndFeel (&lnf);
    window.setSize (300, 200);

    // A value of 0.4 with 6 choices is index 2 (0.4 × 5), so the picture of index 2 is shown
    // first.
    torvix::TorvixParameterChoice parameter (juce::ParameterID { "Environment", 1 }, 0.4f, nullptr, names (6), true);
    TestBox box;
    window.addAndMakeVisible (box);
    for (int i = 0; i < 6; ++i)
        box.addItemWithImage (names (6)[i], i + 1, shared->environmentPictures[(size_t) i], false);
    box.setup (&parameter, 0, 0, 300, 200);
    box.setShowArrow (true, true, -1);
    box.setArrowsAlpha (0.42f);

    ASSERT_TRUE (box.hasItemImages);
    // Compares a pixel of the image held by the view with the source picture, so the result does
    // not depend on how the image is scaled for drawing.
    EXPECT_EQ (box.getItemImageView().getImage().getPixelAt (400, 300), shared->environmentPictures[2].getPixelAt (400, 300));

    // x = 290 is in the right fifth of the 300 px box (240 and up), so this click steps from index
    // 2 to index 3.
    const auto event = mouseEventOn (box, { 290.0f, 100.0f });
    box.mouseDown (event);
    box.mouseUp (event);
    EXPECT_EQ (box.getSelectedItemIndex(), 3);
    EXPECT_EQ (box.getItemImageView().getImage().getPixelAt (400, 300), shared->environmentPictures[3].getPixelAt (400, 300));

    saveSnapshot (window.createComponentSnapshot (window.getLocalBounds()), "box_pictures");
    // Detaches the look-and-feel before the locals go out of scope.
    window.setLookAndFeel (nullptr);
}

TEST (TorvixBox, LooksRightWithTextAndChevrons)
{
    torvix::TorvixLookAndFeel lnf;
    juce::Component window;
    window.setLookAndFeel (&lnf);
    window.setSize (200, 40);

    torvix::TorvixParameterChoice parameter (juce::ParameterID { "Gesture Type", 1 }, 0.0f, nullptr,
                                             { "Soft Brush", "Snare Roll", "Whisper" }, true);
    TorvixBox box;
    window.addAndMakeVisible (box);
    for (int i = 0; i < 3; ++i)
        box.addItemWithImage (parameter.choices[i], i + 1, {}, false);
    box.setup (&parameter, 10, 5, 180, 30);
    box.setShowArrow (true, true, -1);
    box.setArrowsAlpha (0.42f);
    box.setLocked (true);

    EXPECT_TRUE (box.lockIcon.isVisible());
    // The lock badge is expected at (2, 2) with a 13 px side.
    EXPECT_EQ (box.lockIcon.getBounds(), juce::Rectangle<int> (2, 2, 13, 13));

    juce::Image snapshot (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (snapshot);
        // The image starts transparent, so a dark background is filled first to show the text and
        // chevrons against.
        g.fillAll (juce::Colour (0xff2a2d31));
        window.paintEntireComponent (g, false);
    }
    saveSnapshot (snapshot, "box_text");
    window.setLookAndFeel (nullptr);
}
