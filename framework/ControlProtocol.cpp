/*
 * Implements what the parameter-bound controls share: the lock state and its badge, the MIDI-learn
 * state, the right-click menu and the action messages. A press goes to handleMenuPress, which
 * applies the left-handed swap, refills the menu from the current flags and shows it
 * asynchronously. The result comes back through menuCallback to handleMenuResult, which changes
 * the state before it broadcasts. The badge is a child of the control's parent or of the control
 * itself, and this object listens to the control so the badge can follow its moves and visibility;
 * the destructor stops listening and detaches the menu's look-and-feel.
 */
#include "ControlProtocol.h"

#include <BinaryData.h>

namespace torvix
{

namespace
{
constexpr int lockIconSize = 13;
constexpr int lockIconInset = 2;
// Pixel height of every menu item, passed to withStandardItemHeight.
constexpr int menuItemHeight = 24;

juce::Image lockBadgePicture()
{
    // ImageCache decodes the badge once and shares it between controls.
    return juce::ImageCache::getFromMemory (BinaryData::lock_png, BinaryData::lock_pngSize);
}
} // namespace

ControlProtocol::ControlProtocol (juce::Component& c) : ControlProtocol (c, MenuIds {}) {}

ControlProtocol::ControlProtocol (juce::Component& c, MenuIds ids) : control (c), menuIds (ids)
{
    lockIcon.setImage (lockBadgePicture());
    // Clicks fall through the badge to the control it overlaps, so a locked control still gets its
    // presses.
    lockIcon.setInterceptsMouseClicks (false, false);
    lockIcon.setVisible (false);
    // The menu has the control's look-and-feel from the start, so a menu shown before any
    // lookAndFeelChanged already matches the control.
    refreshMenuLookAndFeel();
    control.addComponentListener (this);
}

ControlProtocol::~ControlProtocol()
{
    control.removeComponentListener (this);
    // The menu keeps no look-and-feel pointer once this object is gone.
    menu.setLookAndFeel (nullptr);
}

//==============================================================================
void ControlProtocol::setLocked (bool shouldBeLocked)
{
    applyLockState (shouldBeLocked);
}

void ControlProtocol::applyLockState (bool locked)
{
    parameterLocked = locked;

    if (locked && parameterLockEnabled)
    {
        lockIcon.setVisible (true);
        lockIcon.toFront (false);
    }
    else if (! locked)
    {
        lockIcon.setVisible (false);
    }

    // randomLocked follows the lock only while the random lock is enabled; otherwise it keeps its
    // value.
    if (randomLockEnabled)
        randomLocked = locked;

    // This call decides the badge: a locked control that is hidden, or whose lock is not enabled,
    // keeps it hidden.
    updateLockIconVisibility();
}

void ControlProtocol::setParameterLockEnabled (bool enabled)
{
    parameterLockEnabled = enabled;
    updateLockIconVisibility();
}

void ControlProtocol::setRandomLockEnabled (bool enabled)
{
    randomLockEnabled = enabled;

    // Disabling also clears randomLocked, so a leftover random lock cannot keep the randomizer
    // away from the control.
    if (! enabled)
        randomLocked = false;
}

void ControlProtocol::setRandomLocked (bool locked)
{
    if (randomLockEnabled)
        randomLocked = locked;
}

void ControlProtocol::setMidiLearnEnabled (bool enabled)
{
    midiLearnEnabled = enabled;

    // Any learning in progress drops back to idle; midiCC keeps its value.
    if (! enabled)
        midiLearnState = midiIdle;
}

//==============================================================================
std::unique_ptr<juce::Drawable> ControlProtocol::makeLockMenuIcon (bool locked) const
{
    auto icon = locked ? juce::Drawable::createFromImageData (BinaryData::locksolid_svg, BinaryData::locksolid_svgSize)
                       : juce::Drawable::createFromImageData (BinaryData::unlocksolid_svg, BinaryData::unlocksolid_svgSize);

    // The SVG's black parts are recoloured to the label text colour; when the data yields no
    // drawable, the item is added without an icon.
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, control.getLookAndFeel().findColour (juce::Label::textColourId));

    return icon;
}

void ControlProtocol::addLockItems (juce::PopupMenu& items) const
{
    // The icon shows the present state: closed padlock on "Unlock", open one on "Lock".
    if (parameterLocked)
        items.addItem (menuIds.unlock, juce::translate ("Unlock"), true, false, makeLockMenuIcon (true));
    else
        items.addItem (menuIds.lock, juce::translate ("Lock"), true, false, makeLockMenuIcon (false));

    items.addSeparator();
    items.addItem (menuIds.lockAll, juce::translate ("Lock All"));
    items.addItem (menuIds.unlockAll, juce::translate ("Unlock All"));
}

void ControlProtocol::addMidiLearnItems (juce::PopupMenu& items) const
{
    switch (midiLearnState)
    {
        case midiIdle:
            items.addItem (menuIds.learn, juce::translate ("Learn..."));
            break;
        case midiLearningState:
            // "Learning..." is added disabled, so only "Stop Learning" can be chosen; with midiCC
            // 74 the learned case reads "Remove CC(74)".
            items.addItem (menuIds.learn, juce::translate ("Learning..."), false);
            items.addItem (menuIds.stopLearning, juce::translate ("Stop Learning"));
            break;
        case midiLearned:
            items.addItem (menuIds.removeCc, juce::translate ("Remove CC") + "(" + juce::String (midiCC) + ")");
            break;
        default:
            break;
    }
}

void ControlProtocol::rebuildMenu()
{
    // Refilled on every press, so the items always show the present lock and learn state.
    menu.clear();

    // With MIDI learn on, the lock and learn items sit in sub-menus; otherwise the lock items sit
    // at the top level. With neither, the menu stays empty, but handleMenuPress does not show it
    // then.
    if (midiLearnEnabled)
    {
        if (parameterLockEnabled)
        {
            juce::PopupMenu lockItems;
            addLockItems (lockItems);
            menu.addSubMenu (juce::translate ("Parameter Lock"), lockItems);
            menu.addSeparator();
        }

        juce::PopupMenu learnItems;
        addMidiLearnItems (learnItems);
        menu.addSubMenu (juce::translate ("MIDI Learn"), learnItems);
        menu.addSeparator();
    }
    else if (parameterLockEnabled)
    {
        addLockItems (menu);
    }
}

void ControlProtocol::showMenu()
{
    refreshMenuLookAndFeel();
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&control)
                            .withMousePosition()
                            .withStandardItemHeight (menuItemHeight),
                        juce::ModalCallbackFunction::forComponent (menuCallback, &control));
}

void ControlProtocol::menuCallback (int result, juce::Component* c)
{
    // Null once the control has been deleted while its menu was open.
    if (auto* protocol = dynamic_cast<ControlProtocol*> (c))
        protocol->handleMenuResult (result);
}

void ControlProtocol::handleMenuResult (int itemId)
{
    if (itemId == 0)
        return;

    if (itemId == menuIds.lock || itemId == menuIds.unlock)
    {
        // The lock item locks and the unlock item unlocks. The state changes first, so whoever
        // receives the message reads the new state.
        applyLockState (itemId == menuIds.lock);
        sendActionMessage (lockParameterUpdate);
    }
    else if (itemId == menuIds.lockAll)
    {
        sendActionMessage (lockParameterAll);
    }
    else if (itemId == menuIds.unlockAll)
    {
        sendActionMessage (unlockParameterAll);
    }
    else if (itemId == menuIds.learn)
    {
        // From now on the menu offers a disabled "Learning..." and "Stop Learning" until the state
        // changes.
        midiLearnState = midiLearningState;
        sendActionMessage (midiLearning);
    }
    else if (itemId == menuIds.stopLearning)
    {
        midiLearnState = midiIdle;
        sendActionMessage (midiLearnCancel);
    }
    else if (itemId == menuIds.removeCc)
    {
        midiLearnState = midiIdle;
        // The flag tells the window that this control's CC is to be removed; the state is already
        // idle.
        midiLearnRemoveRequested = true;
        sendActionMessage (removeMidiLearned);
    }
}

//==============================================================================
juce::ModifierKeys ControlProtocol::getEffectiveModifiers (juce::ModifierKeys modifiers) const noexcept
{
    if (! leftHandedMouse)
        return modifiers;

    auto flags = modifiers.getRawFlags();
    // A right press becomes a left one; anything else, even a press with no button flagged,
    // becomes a right press. A plain left press therefore opens the menu, and a right press acts
    // as a normal click.
    const auto swapped = flags & juce::ModifierKeys::rightButtonModifier
                             ? (flags & ~juce::ModifierKeys::rightButtonModifier) | juce::ModifierKeys::leftButtonModifier
                             : (flags & ~juce::ModifierKeys::leftButtonModifier) | juce::ModifierKeys::rightButtonModifier;
    return juce::ModifierKeys (swapped);
}

bool ControlProtocol::isMenuClick (juce::ModifierKeys modifiers) noexcept
{
    // Ctrl counts as a menu click, so a single-button press with ctrl also opens the menu.
    return modifiers.isRightButtonDown() || modifiers.isCtrlDown();
}

bool ControlProtocol::handleMenuPress (const juce::MouseEvent& press)
{
    if (! isMenuClick (getEffectiveModifiers (press.mods)))
        return false;

    if (hasMenu())
    {
        rebuildMenu();
        showMenu();
    }

    // Consumed even when there is nothing to show, so a menu click never acts as a normal press.
    return true;
}

//==============================================================================
void ControlProtocol::attachLockIcon (bool inParent)
{
    auto* parent = inParent ? control.getParentComponent() : nullptr;

    if (parent != nullptr)
    {
        parent->addChildComponent (lockIcon);
        // The position is in the parent's coordinates: the control's top-left plus the inset, for
        // example (100, 40) gives (102, 42).
        lockIcon.setBounds (control.getX() + lockIconInset, control.getY() + lockIconInset, lockIconSize, lockIconSize);
    }
    else
    {
        control.addChildComponent (lockIcon);
        lockIcon.setBounds (lockIconInset, lockIconInset, lockIconSize, lockIconSize);
    }

    lockIcon.setImage (lockBadgePicture());
    lockIcon.setInterceptsMouseClicks (false, false);
    // The badge is only shown once it has a parent and the rule allows it.
    updateLockIconVisibility();
}

void ControlProtocol::updateLockIconVisibility()
{
    lockIcon.setVisible (control.isVisible() && parameterLockEnabled && parameterLocked);
}

void ControlProtocol::refreshMenuLookAndFeel()
{
    menu.setLookAndFeel (&control.getLookAndFeel());
}

void ControlProtocol::componentMovedOrResized (juce::Component&, bool wasMoved, bool)
{
    // The badge follows the control only when it sits in the control's parent; as the control's
    // own child it moves with the control anyway.
    if (wasMoved && lockIcon.getParentComponent() != nullptr
        && lockIcon.getParentComponent() == control.getParentComponent())
        lockIcon.setTopLeftPosition (control.getX() + lockIconInset, control.getY() + lockIconInset);
}

void ControlProtocol::componentVisibilityChanged (juce::Component&)
{
    // A badge in the parent would otherwise stay visible after the control is hidden.
    updateLockIconVisibility();
}

} // namespace torvix
