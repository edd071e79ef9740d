/*
 * Tests ValueBox and ImageBox. The list menu is built from the choices and their item ids. The
 * static listMenuCallback selects by item id and updates the wheel slider, the label and the
 * change broadcast. The mouse wheel steps through positions. Lock menu results go out as action
 * messages. Change messages are posted, so the listener helpers deliver pending messages before
 * counting.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ImageBox.h"
#include "SharedData.h"
#include "TorvixLookAndFeel.h"
#include "ValueBox.h"

using namespace controltest;
using torvix::ImageBox;
using torvix::ValueBox;

namespace
{
// Change broadcasts arrive asynchronously. receive therefore delivers posted messages first, then
// resets the count, so each call reports only what arrived since the last one.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    int receive()
    {
        deliverPostedMessages();
        const auto received = count;
        count = 0;
        return received;
    }

    int count = 0;
};

// Each item becomes text#id, with "*" when ticked and "-" for a separator, so a whole menu can be
// compared as one joined string.
juce::StringArray listOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text + "#" + juce::String (it.getItem().itemID)
                                                        + (it.getItem().isTicked ? "*" : ""));
    return texts;
}

// The millisecond offset gives successive wheel events rising timestamps. The point (5, 5) lies
// inside the box.
juce::MouseEvent wheelEventOn (juce::Component& c, int millisecondsLater)
{
    const auto when = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (millisecondsLater);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, when, { 5.0f, 5.0f }, when, 0, false);
}
} // namespace

// Non-negative ids become menu ids id + 1 (4, 0, 2 give 5, 1, 3). With -1 ids, the menu ids follow
// the positions 1, 2, 3. The slider maps positions 0, 1, 2 to 1.0, 0.5, 0.0. An id that no item
// carries gives position -1 and an empty label, yet still sends one change message.
TEST (ValueBox, ListResultsSelectByItemIdWhateverTheIds)
{
    const struct
    {
        juce::Array<int> ids;
        juce::String list;
        int chosenId;
        int position;
        double sliderValue;
        juce::String shown;
    } cases[] = {
        { { -1, -1, -1 }, "A#1,B#2,C#3", 2, 1, 0.5, "B" },
        { { 4, 0, 2 }, "A#5,B#1,C#3", 1, 1, 0.5, "B" },
        { { 4, 0, 2 }, "A#5,B#1,C#3", 5, 0, 1.0, "A" },   // an id beyond the number of choices
        { { 4, 0, 2 }, "A#5,B#1,C#3", 3, 2, 0.0, "C" },
        { { 4, 0, 2 }, "A#5,B#1,C#3", 7, -1, 1.0, "" },   // no such item
    };

    for (const auto& c : cases)
    {
        ValueBox box;
        ChangeCounter changes;
        box.addChangeListener (&changes);
        box.setChoices ({ "A", "B", "C" }, c.ids);
        EXPECT_EQ (listOf (box.listMenu).joinIntoString (","), c.list);

        ValueBox::listMenuCallback (c.chosenId, &box);
        EXPECT_EQ (box.getSelectedPosition(), c.position) << c.chosenId;
        EXPECT_DOUBLE_EQ (box.wheelSlider.getValue(), c.sliderValue) << c.chosenId;
        EXPECT_EQ (box.valueLabel.getText(), c.shown) << c.chosenId;
        EXPECT_EQ (changes.receive(), 1) << c.chosenId;
        box.removeChangeListener (&changes);
    }
}

TEST (ValueBox, ListShowsSeparatorsAndTicksTheChoice)
{
    ValueBox box;
    box.setChoices ({ "A", "B", "C" });
    // Separator positions 0 and 2 leave a single separator before C.
    box.setSeparatorPositions ({ 0, 2, 2 });
    // JUCE drops a separator at the top of a menu and one right after another.
    EXPECT_EQ (listOf (box.listMenu).joinIntoString (","), "A#1,B#2,-,C#3");

    // Choosing id 3 ticks C when the menu is built again.
    ValueBox::listMenuCallback (3, &box);
    EXPECT_EQ (listOf (box.listMenu).joinIntoString (","), "A#1,B#2,-,C#3*");
}

// Id 0 means the list was dismissed: the timer starts and no change is sent. Choosing on a box
// with no choices shows "x" and still sends a change.
TEST (ValueBox, DismissedListStartsTheTimerAndEmptyBoxShowsX)
{
    ValueBox box;
    ChangeCounter changes;
    box.addChangeListener (&changes);

    ValueBox::listMenuCallback (0, &box);
    EXPECT_TRUE (box.isTimerRunning());
    EXPECT_EQ (changes.receive(), 0);

    ValueBox::listMenuCallback (1, &box);
    EXPECT_EQ (box.valueLabel.getText(), "x");
    EXPECT_EQ (changes.receive(), 1);
    box.removeChangeListener (&changes);
}

// Wheel turns are ignored while the timer started by a list choice runs. After it stops, one notch
// down moves from position 0 to 1 (B), even though B's id is 0.
TEST (ValueBox, WheelStepsThroughPositionsButNotRightAfterAListChoice)
{
    ValueBox box;
    box.setSize (80, 24);
    box.setChoices ({ "A", "B", "C" }, { 4, 0, 2 });
    ValueBox::listMenuCallback (5, &box);   // position 0
    ASSERT_EQ (box.getSelectedPosition(), 0);

    auto later = 0;
    const auto turnDown = [&] (int notches)
    {
        for (int i = 0; i < notches; ++i)
            box.mouseWheelMove (wheelEventOn (box, ++later), wheel (-1.0f));
    };

    turnDown (5);
    EXPECT_EQ (box.getSelectedPosition(), 0) << "within 50 ms of the list choice";

    // Runs the message loop so the timer can fire and stop itself.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! box.isTimerRunning(); }));
    turnDown (1);
    EXPECT_EQ (box.getSelectedPosition(), 1) << "the wheel walks positions, not ids";
    EXPECT_EQ (box.valueLabel.getText(), "B");
}

// The lock menu holds one "Parameter Lock" submenu. Results 1 to 4 are ignored. Result 5 locks,
// shows a 13×13 icon at (2, 2) and sends "LockParameterUpdate". Result 6 hides the icon and sends
// the same message. Results 7 and 8 send the lock-all and unlock-all messages.
TEST (ValueBox, LockMenuLocksAndIgnoresRandomIds)
{
    juce::Component window;
    window.setSize (100, 40);
    ValueBox box;
    window.addAndMakeVisible (box);
    box.setBounds (0, 0, 80, 24);
    MessageLog log;
    box.addActionListener (&log);

    box.buildLockMenu();
    ASSERT_EQ (listOf (box.lockMenu).joinIntoString (","), "Parameter Lock#0");
    juce::PopupMenu::MenuItemIterator it (box.lockMenu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (listOf (*it.getItem().subMenu).joinIntoString (","), "Lock#5,-,Lock All#7,Unlock All#8");

    for (const auto id : { 1, 2, 3, 4 })
        box.handleLockMenuResult (id);
    EXPECT_TRUE (log.receive().isEmpty());

    box.handleLockMenuResult (5);
    EXPECT_TRUE (box.parameterLocked);
    EXPECT_TRUE (box.lockIcon.isVisible());
    EXPECT_EQ (box.lockIcon.getBounds(), juce::Rectangle<int> (2, 2, 13, 13));
    EXPECT_EQ (log.receive(), juce::StringArray ("LockParameterUpdate"));

    box.handleLockMenuResult (6);
    EXPECT_FALSE (box.lockIcon.isVisible());
    box.handleLockMenuResult (7);
    box.handleLockMenuResult (8);
    EXPECT_EQ (log.receive(), juce::StringArray ({ "LockParameterUpdate", "LockParameterAll", "unLockParameterAll" }));
}

// With default ids, id 2 selects position 1, whose picture is environmentPictures[2]. The pixel at
// (400, 300) is compared in the source image, not in the 274×183 box. Random-lock results map as
// follows: 1 locks, 2 unlocks, 3 locks all, 4 unlocks all, each sending its own message.
TEST (ImageBox, ShowsThePictureOfTheChoiceAndAnswersRandomLock)
{
    auto shared = SharedData::getInstance();
    ImageBox box;
    box.setBounds (0, 0, 274, 183);
    box.setChoices ({ "Temple", "Piscina", "Cisternone" });
    box.setChoiceImages ({ shared->environmentPictures[0], shared->environmentPictures[2], shared->environmentPictures[4] });

    ImageBox::listMenuCallback (2, &box);
    EXPECT_EQ (box.imageView.getImage().getPixelAt (400, 300), shared->environmentPictures[2].getPixelAt (400, 300));
    saveSnapshot (box.createComponentSnapshot (box.getLocalBounds()), "image_box");

    // All lock features start off: a right-click builds and shows nothing.
    box.mouseDown (mouseEventOn (box, { 10.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    // With no lock feature on, a right click leaves the lock menu with no items.
    EXPECT_EQ (box.lockMenu.getNumItems(), 0);

    MessageLog log;
    box.addActionListener (&log);
    box.setRandomLockEnabled (true);
    box.handleLockMenuResult (1);
    EXPECT_TRUE (box.randomLocked);
    box.handleLockMenuResult (3);
    box.handleLockMenuResult (2);
    EXPECT_FALSE (box.randomLocked);
    box.handleLockMenuResult (4);
    EXPECT_EQ (log.receive(), juce::StringArray ({ "LockRandomUpdate", "LockRandomAll", "LockRandomUpdate", "unLockRandomAll" }));
}
