/*
 * Implements the shared list box. Every list or wheel choice goes through selectPosition, which
 * moves the hidden slider, shows the choice, re-ticks the list and sends a change message. Right
 * clicks build and answer the lock menu here. The list callback starts a 50 ms timer that
 * mouseWheelMove checks before it applies a step.
 */
#include "SelectorBox.h"

#include "TorvixBox.h"

#include <BinaryData.h>

namespace torvix
{

namespace
{
ControlProtocol::MenuIds selectorMenuIds()
{
    auto ids = ControlProtocol::MenuIds::afterRandomLockItems();
    ids.learn = ids.stopLearning = ids.removeCc = -1;   // no MIDI learn here
    return ids;
}
} // namespace

SelectorBox::SelectorBox (double wheelInterval, bool answersRandomLockItems)
    : ControlProtocol (static_cast<juce::Component&> (*this), selectorMenuIds()),
      randomLockItems (answersRandomLockItems)
{
    wheelSlider.setRange (0.0, 1.0, wheelInterval);
    wheelSlider.setInterceptsMouseClicks (false, false);
    wheelSlider.setValue (1.0, juce::dontSendNotification);

    attachLockIcon (false);
    lockIcon.setAlwaysOnTop (true);   // above the label or picture that covers the box
    lockIcon.setVisible (false);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    listMenu.setLookAndFeel (&getLookAndFeel());
    refreshMenuLookAndFeel();
}

SelectorBox::~SelectorBox()
{
    listMenu.setLookAndFeel (nullptr);
    menu.setLookAndFeel (nullptr);
}

void SelectorBox::setChoices (const juce::StringArray& texts, const juce::Array<int>& ids)
{
    choiceTexts = texts;
    choiceCount = texts.size();
    itemIds = ids;

    // Pads the ids so every position has an entry. Example: three texts with ids {4} give {4, -1,
    // -1}, which are the item ids 5, 2 and 3.
    while (itemIds.size() < choiceCount)
        itemIds.add (-1);

    rebuildListMenu();
}

int SelectorBox::getItemIdForPosition (int position) const
{
    // An empty table, or a first entry of -1, makes every id position + 1, whatever the later
    // entries hold.
    if (itemIds.isEmpty() || itemIds.getFirst() == -1)
        return position + 1;

    if (! juce::isPositiveAndBelow (position, itemIds.size()))
        return 1;

    const auto entry = itemIds.getUnchecked (position);
    return entry == -1 ? position + 1 : entry + 1;
}

int SelectorBox::findPositionForItemId (int itemId) const
{
    // The chosen id is looked up as it is: clamping it to the number of choices first would pick
    // the wrong item whenever the ids are not 1..n.
    const auto key = itemId - 1;

    // If the entry at itemId - 1 is -1, that position's id is itemId itself, so it is found
    // without a search.
    if (juce::isPositiveAndBelow (key, itemIds.size()) && itemIds.getUnchecked (key) == -1)
        return key;

    // Otherwise each position is asked for its id, so ids taken from the table are found wherever
    // they sit; no match gives -1.
    for (int i = 0; i < itemIds.size(); ++i)
        if (getItemIdForPosition (i) == itemId)
            return i;

    return -1;
}

double SelectorBox::sliderValueForPosition (int position) const
{
    // With five choices, position 1 gives 1 - 1/4 = 0.75 and position 4 gives 0; a single choice
    // always sits at 1.0.
    return choiceCount > 1 ? 1.0 - (double) position / (double) (choiceCount - 1) : 1.0;
}

int SelectorBox::positionFromSliderValue (double v, int n)
{
    // Truncates toward the lower index: with n = 5, v = 0.7 gives 0.3 * 4 = 1.2, which is position
    // 1. jmin caps the result at n - 1.
    return juce::jmin ((int) ((1.0 - v) * (double) (n - 1)), n - 1);
}

void SelectorBox::selectPosition (int position)
{
    selectedPosition = position;
    // The slider is set without notification, so later wheel turns go on from the new position.
    wheelSlider.setValue (sliderValueForPosition (position), juce::dontSendNotification);
    showChoice (position);
    rebuildListMenu();
    sendChangeMessage();
}

void SelectorBox::rebuildListMenu()
{
    listMenu.clear();

    if (itemIds.isEmpty())
        return;

    int nextSeparator = 0;

    for (int i = 0; i < choiceTexts.size(); ++i)
    {
        addSeparatorsBefore (listMenu, i, nextSeparator);
        listMenu.addItem (getItemIdForPosition (i), choiceTexts[i], true, i == selectedPosition);
    }
}

void SelectorBox::listMenuCallback (int result, SelectorBox* box)
{
    if (box != nullptr)
        box->listMenuResult (result);
}

void SelectorBox::listMenuResult (int result)
{
    // The 50 ms hold-off starts even when the menu is dismissed (result 0), so a wheel turn made
    // as the menu closes is not applied.
    startTimerHz (20);

    if (result == 0)
        return;

    // With no choices, a subclass that handles the empty case gets the list rebuilt and a change
    // message, without selectPosition.
    if (choiceCount == 0 && showEmptyChoice())
    {
        rebuildListMenu();
        sendChangeMessage();
        return;
    }

    selectPosition (findPositionForItemId (result));
}

//==================================================================================================
// Lock menu

void SelectorBox::setLockIconStyle (int style)
{
    if (style == 4)
        lockIcon.setImage (juce::ImageCache::getFromMemory (BinaryData::lock_png, BinaryData::lock_pngSize));
}

void SelectorBox::buildLockMenu()
{
    menu.clear();

    if (! parameterLockEnabled)
        return;

    juce::PopupMenu lockItems;
    addLockItems (lockItems);
    menu.addSubMenu ("Parameter Lock", lockItems);
}

void SelectorBox::lockMenuCallback (int result, SelectorBox* box)
{
    if (box != nullptr)
        box->handleLockMenuResult (result);
}

void SelectorBox::handleLockMenuResult (int result)
{
    if (result >= 1 && result <= 4)
    {
        if (! randomLockItems)
            return;

        // 1 locks and 2 unlocks this box's random lock, but only while random lock is enabled. The
        // action message goes out either way: lockRandomUpdate for 1 and 2, lockRandomAll for 3,
        // unlockRandomAll for 4.
        if (result <= 2 && randomLockEnabled)
            randomLocked = result == 1;

        sendActionMessage (result <= 2 ? TorvixBox::lockRandomUpdate
                                       : (result == 3 ? TorvixBox::lockRandomAll : TorvixBox::unlockRandomAll));
        return;
    }

    ControlProtocol::handleMenuResult (result);
}

//==================================================================================================
// Mouse

juce::PopupMenu::Options SelectorBox::getListMenuOptions()
{
    return juce::PopupMenu::Options().withTargetComponent (&getMenuTarget()).withMousePosition().withStandardItemHeight (24);
}

juce::PopupMenu::Options SelectorBox::getLockMenuOptions()
{
    return juce::PopupMenu::Options().withTargetComponent (&getMenuTarget()).withMousePosition().withStandardItemHeight (24);
}

void SelectorBox::mouseDown (const juce::MouseEvent& e)
{
    if (isMenuClick (getEffectiveModifiers (e.mods)))
    {
        if (parameterLockEnabled || randomLockEnabled)
        {
            buildLockMenu();
            refreshMenuLookAndFeel();
            menu.showMenuAsync (getLockMenuOptions(), juce::ModalCallbackFunction::forComponent (lockMenuCallback, this));
        }

        return;
    }

    listMenu.setLookAndFeel (&getLookAndFeel());
    listMenu.showMenuAsync (getListMenuOptions(), juce::ModalCallbackFunction::forComponent (listMenuCallback, this));
}

void SelectorBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The slider takes every turn, even during the hold-off, so that movement is kept and counted
    // by the next turn that is applied.
    wheelSlider.mouseWheelMove (e, wheel);

    if (choiceCount <= 0 || isTimerRunning())
        return;

    // The wheel moves through positions; the slider keeps its value, so further turns go on from there.
    const auto position = positionFromSliderValue (wheelSlider.getValue(), choiceCount);

    if (position != selectedPosition)
        selectPosition (position);
}

} // namespace torvix
