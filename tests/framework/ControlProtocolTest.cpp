/*
 * Tests for the ControlProtocol mix-in: which lock and MIDI-learn items its popup menu holds for
 * each state, how menu result ids change the control and broadcast action messages, how the lock
 * icon follows the control, how left-handed mode swaps the mouse buttons, and how a menu callback
 * is dropped once its control is deleted. The helpers flatten a PopupMenu into entries or
 * "text#id" strings so a whole menu compares as one StringArray. MessageLog gathers the
 * broadcasts, which are posted, so it must deliver the queue before reading them.
 */
#include <gtest/gtest.h>

#include "ControlProtocol.h"
#include "ControlTestSupport.h"
#include "TestAudioFiles.h"
#include "TorvixLookAndFeel.h"

using torvix::ControlProtocol;

namespace
{
// The smallest control on the protocol.
struct TestControl : public juce::Component, public ControlProtocol
{
    // Base classes are built in declaration order, so the Component part of *this already exists
    // when ControlProtocol takes a reference to it; the cast picks that base out of the object.
    TestControl() : ControlProtocol (static_cast<juce::Component&> (*this)) {}

    // Left empty because no parameter is attached; the tests set the protocol's fields directly.
    void syncFromParameter() override {}
};

struct MessageLog : public juce::ActionListener
{
    // Messages are appended in arrival order, which is the order the tests compare.
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    // Delivers every posted message first, because action broadcasts arrive through the message
    // queue and not during the call that sends them. Clearing afterwards means each call returns
    // only what arrived since the previous one.
    juce::StringArray receive()
    {
        controltest::deliverPostedMessages();
        auto received = messages;
        messages.clear();
        return received;
    }

    juce::StringArray messages;
};

// One flattened popup item; hasIcon is true when the item carries an image.
struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled;
    bool hasIcon;
    bool isSubMenu;
    bool isSeparator;
};

// The iterator is built without the recursive flag, so only top-level items are listed and a
// submenu shows up as a single entry.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.itemID, item.text, item.isEnabled, item.image != nullptr,
                             item.subMenu != nullptr, item.isSeparator });
    }

    return entries;
}

// Gives each item as its text and id, such as "Lock#1", and each separator as "-". A submenu
// header has id 0, as in "MIDI Learn#0".
juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (const auto& entry : entriesOf (menu))
        texts.add (entry.isSeparator ? "-" : entry.text + "#" + juce::String (entry.id));

    return texts;
}

// Returns the submenu of the first top-level item with that exact text, or nullptr when no item
// matches.
const juce::PopupMenu* subMenuNamed (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == name)
            return it.getItem().subMenu.get();

    return nullptr;
}
} // namespace

// With only the lock feature on, item 1 "Lock" swaps for item 2 "Unlock" once locked, while "Lock
// All" (3) and "Unlock All" (4) stay after a separator. The first item carries an icon in both
// states.
TEST (ControlProtocol, MenuHoldsTheLockItemsOfThePresentState)
{
    TestControl control;
    control.rebuildMenu();
    EXPECT_EQ (control.menu.getNumItems(), 0) << "no menu without a lock or learn feature";

    control.parameterLockEnabled = true;
    control.rebuildMenu();
    EXPECT_EQ (textsOf (control.menu), juce::StringArray ({ "Lock#1", "-", "Lock All#3", "Unlock All#4" }));
    EXPECT_TRUE (entriesOf (control.menu)[0].hasIcon);

    control.setLocked (true);
    control.rebuildMenu();
    EXPECT_EQ (textsOf (control.menu), juce::StringArray ({ "Unlock#2", "-", "Lock All#3", "Unlock All#4" }));
    EXPECT_TRUE (entriesOf (control.menu)[0].hasIcon);
}

// With both features on, the lock and learn items each move into a submenu. The learn submenu
// holds items for the learn state: 0 gives "Learn..." (5); 1 gives "Learning..." (5) and "Stop
// Learning" (6); 2 gives "Remove CC(n)" (7). Any other state, such as 9, leaves the submenu empty
// while its header stays.
TEST (ControlProtocol, MidiLearnItemsAppearOnlyWhenSwitchedOn)
{
    TestControl control;
    control.parameterLockEnabled = true;
    control.midiLearnEnabled = true;

    const struct
    {
        int state;
        juce::StringArray learnTexts;
    } cases[] = {
        { 0, { "Learn...#5" } },
        { 1, { "Learning...#5", "Stop Learning#6" } },
        { 2, { "Remove CC(74)#7" } },
        { 9, {} },
    };

    // The CC number is put into the remove item's text, giving "Remove CC(74)".
    control.midiCC = 74;

    for (const auto& c : cases)
    {
        control.midiLearnState = c.state;
        control.rebuildMenu();
        // The top level is the same for every learn state; only the submenu contents change.
        EXPECT_EQ (textsOf (control.menu), juce::StringArray ({ "Parameter Lock#0", "-", "MIDI Learn#0", "-" }));

        const auto* lock = subMenuNamed (control.menu, "Parameter Lock");
        const auto* learn = subMenuNamed (control.menu, "MIDI Learn");
        ASSERT_NE (lock, nullptr);
        ASSERT_NE (learn, nullptr);
        EXPECT_EQ (textsOf (*lock), juce::StringArray ({ "Lock#1", "-", "Lock All#3", "Unlock All#4" }));
        EXPECT_EQ (textsOf (*learn), c.learnTexts) << c.state;

        if (c.state == 1)
        {
            // In state 1 the "Learning..." item is still listed but is disabled.
            EXPECT_FALSE (entriesOf (*learn)[0].enabled);
        }
    }

    // Without the lock feature, only the learn header and its trailing separator remain at the top
    // level.
    control.parameterLockEnabled = false;
    control.midiLearnState = 0;
    control.rebuildMenu();
    EXPECT_EQ (textsOf (control.menu), juce::StringArray ({ "MIDI Learn#0", "-" }));
}

// The lock icon is put into the control's parent, so a parent is needed. It sits 2 px in from the
// control's top-left corner at 13 x 13, giving (42, 32) for a control at (40, 30).
TEST (ControlProtocol, MenuResultsChangeTheControlThenBroadcastABareMessage)
{
    juce::Component parent;
    TestControl control;
    parent.addAndMakeVisible (control);
    control.setBounds (40, 30, 50, 50);
    control.parameterLockEnabled = true;
    control.attachLockIcon();

    MessageLog log;
    control.addActionListener (&log);

    EXPECT_EQ (control.lockIcon.getParentComponent(), &parent);
    EXPECT_EQ (control.lockIcon.getBounds(), juce::Rectangle<int> (42, 32, 13, 13));
    EXPECT_FALSE (control.lockIcon.isVisible());

    // Result 1 locks the control, shows the icon and broadcasts "LockParameterUpdate". Result 2
    // later undoes all three and sends the same message again, which is why it appears twice in
    // the final log.
    control.handleMenuResult (1);
    EXPECT_TRUE (control.parameterLocked);
    EXPECT_TRUE (control.lockIcon.isVisible());
    EXPECT_EQ (log.receive(), juce::StringArray ({ "LockParameterUpdate" }));

    // "Lock All" and "Unlock All" leave the sender as it is: the window's answer changes it.
    control.handleMenuResult (4);
    control.handleMenuResult (3);
    EXPECT_TRUE (control.parameterLocked);
    // Messages arrive in the order the results were handled: 4 before 3.
    EXPECT_EQ (log.receive(), juce::StringArray ({ "unLockParameterAll", "LockParameterAll" }));

    // The icon follows the control's visibility, although it is a child of the parent and not of
    // the control.
    control.setVisible (false);
    EXPECT_FALSE (control.lockIcon.isVisible());
    control.setVisible (true);
    EXPECT_TRUE (control.lockIcon.isVisible());

    // The icon also moves with the control: a move to (100, 10) puts it at (102, 12).
    control.setTopLeftPosition (100, 10);
    EXPECT_EQ (control.lockIcon.getPosition(), juce::Point<int> (102, 12));

    control.handleMenuResult (2);
    EXPECT_FALSE (control.parameterLocked);
    EXPECT_FALSE (control.lockIcon.isVisible());

    // Results 5, 6 and 7 step the learn state to 1, back to 0, and from 2 to 0; result 7 also
    // raises the remove flag.
    control.handleMenuResult (5);
    EXPECT_EQ (control.midiLearnState, 1);
    control.handleMenuResult (6);
    EXPECT_EQ (control.midiLearnState, 0);
    control.midiLearnState = 2;
    control.handleMenuResult (7);
    EXPECT_EQ (control.midiLearnState, 0);
    EXPECT_TRUE (control.midiLearnRemoveRequested);
    // Result 0, a dismissed menu, and 42, an unknown id, change nothing and add nothing to the
    // log.
    control.handleMenuResult (0);
    control.handleMenuResult (42);
    EXPECT_EQ (log.receive(), juce::StringArray ({ "LockParameterUpdate", "midiLearning", "midiLearnCancel", "removeMidiLearned" }));
}

// randomLocked follows the lock only while randomLockEnabled is set: locking with it off leaves
// randomLocked false.
TEST (ControlProtocol, RandomLockFollowsTheLockWhenEnabled)
{
    TestControl control;
    control.parameterLockEnabled = true;

    control.setLocked (true);
    EXPECT_FALSE (control.randomLocked);

    control.randomLockEnabled = true;
    control.handleMenuResult (1);
    EXPECT_TRUE (control.randomLocked);
    control.setLocked (false);
    EXPECT_FALSE (control.randomLocked);
}

// Without left-handed mode, a right click or Ctrl plus left click opens the menu. In left-handed
// mode left and right swap, so left opens the menu, right does not, Ctrl plus right does, and the
// middle button also counts as a menu click.
TEST (ControlProtocol, LeftHandedMouseSwapsTheButtons)
{
    using MK = juce::ModifierKeys;
    const struct
    {
        int pressed;   // the press event's buttons and keys
        bool leftHanded;
        bool menuClick;
    } cases[] = {
        { MK::leftButtonModifier, false, false },
        { MK::rightButtonModifier, false, true },
        { MK::leftButtonModifier | MK::ctrlModifier, false, true },
        { MK::leftButtonModifier, true, true },
        { MK::rightButtonModifier, true, false },
        { MK::rightButtonModifier | MK::ctrlModifier, true, true },
        { MK::middleButtonModifier, true, true },
    };

    for (const auto& c : cases)
    {
        TestControl control;
        control.setLeftHandedMouse (c.leftHanded);
        // getEffectiveModifiers applies the swap to the pressed buttons; the static isMenuClick
        // then judges the result.
        EXPECT_EQ (ControlProtocol::isMenuClick (control.getEffectiveModifiers (MK (c.pressed))), c.menuClick)
            << std::hex << c.pressed << " left-handed " << c.leftHanded;
    }
}

// A right press reports handled even though no feature is on and the menu is empty; a left press
// is not handled, so it is left for the control's own behaviour.
TEST (ControlProtocol, MenuPressIsConsumedEvenWithoutAMenu)
{
    TestControl control;
    control.setSize (20, 20);
    EXPECT_TRUE (control.handleMenuPress (
        controltest::mouseEventOn (control, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier))));
    EXPECT_FALSE (control.handleMenuPress (
        controltest::mouseEventOn (control, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))));
}

// The log is declared before the control, so it outlives the control and its listener
// registration.
TEST (ControlProtocol, MenuResultAfterTheControlIsGoneIsDropped)
{
    MessageLog log;
    auto control = std::make_unique<TestControl>();
    control->parameterLockEnabled = true;
    control->addActionListener (&log);

    // forComponent keeps a Component::SafePointer, so once the control is deleted the callback
    // skips its function. The test owns the callback directly because it is never handed to the
    // modal manager.
    std::unique_ptr<juce::ModalComponentManager::Callback> callback (
        juce::ModalCallbackFunction::forComponent (ControlProtocol::menuCallback, static_cast<juce::Component*> (control.get())));

    // modalStateFinished passes the result to menuCallback; result 3 broadcasts
    // "LockParameterAll".
    callback->modalStateFinished (3);
    EXPECT_EQ (log.receive(), juce::StringArray ({ "LockParameterAll" }));

    control.reset();
    callback->modalStateFinished (1);
    EXPECT_TRUE (log.receive().isEmpty());
}

// Writes a picture of a lock menu and a locked control for a visual check:
//   framework_tests --gtest_also_run_disabled_tests --gtest_filter='*MenuSnapshot*'
TEST (ControlProtocolPicture, DISABLED_MenuSnapshot)
{
    // The look-and-feel is declared before the board, so it outlives the board that uses it.
    torvix::TorvixLookAndFeel lnf;
    juce::Component board;
    board.setLookAndFeel (&lnf);
    board.setSize (460, 130);

    TestControl control;
    board.addAndMakeVisible (control);
    control.setBounds (390, 20, 50, 50);
    control.parameterLockEnabled = true;
    // attachLockIcon puts the icon into the board, so its bounds are in board coordinates and can
    // be drawn directly in the picture.
    control.attachLockIcon();

    const int itemHeight = 24, menuWidth = 170;
    // 920 x 260 at scale 2 covers the 460 x 130 board, so one board pixel is two picture pixels.
    juce::Image picture (juce::Image::ARGB, 920, 260, true);
    juce::Graphics g (picture);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    g.fillAll (juce::Colour (0xff2a2b2c));

    // Column 0 draws the menu while unlocked and column 1 while locked, each placed 190 px (menu
    // width plus a gap) to the right of the previous one.
    for (int column = 0; column < 2; ++column)
    {
        control.setLocked (column == 1);
        control.rebuildMenu();
        const auto entries = entriesOf (control.menu);
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (10 + column * (menuWidth + 20), 10);
        // Menu height is 4 plus 24 per item plus 8 per separator: three items and one separator
        // give 84.
        int menuHeight = 4;
        for (const auto& entry : entries)
            menuHeight += entry.isSeparator ? 8 : itemHeight;
        lnf.drawPopupMenuBackground (g, menuWidth, menuHeight);

        int y = 2, index = 0;
        for (juce::PopupMenu::MenuItemIterator it (control.menu); it.next(); ++index)
        {
            const auto& item = it.getItem();
            const int h = item.isSeparator ? 8 : itemHeight;
            // index == 2 highlights the third entry, "Lock All", just below the separator.
            lnf.drawPopupMenuItem (g, { 2, y, menuWidth - 4, h }, item.isSeparator, item.isEnabled, index == 2, false,
                                   false, item.text, {}, item.image.get(), nullptr);
            y += h;
        }
    }

    // Makes sure the control is locked, so the icon shows its locked state when drawn over the
    // grey control rectangle.
    control.setLocked (true);
    g.setColour (juce::Colours::grey);
    g.fillRect (control.getBounds());
    g.drawImage (control.lockIcon.getImage(), control.lockIcon.getBounds().toFloat());

    ASSERT_TRUE (testfiles::writeImage (juce::File::getCurrentWorkingDirectory().getChildFile ("menu-snapshot.png"), picture));
    board.setLookAndFeel (nullptr);
}
