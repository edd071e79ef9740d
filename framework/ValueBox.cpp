/*
 * Gives SelectorBox a text face. The chosen entry appears in a centred label that fills the box
 * and lets clicks through. Separators are placed in the choice list at the stored positions, and
 * both the list menu and the lock menu open at the mouse, against the menu target.
 */
#include "ValueBox.h"

namespace torvix
{

ValueBox::ValueBox() : SelectorBox (0.001, false)
{
    addAndMakeVisible (valueLabel);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setFont (juce::Font (16.0f));
    // The label takes no clicks, so the box beneath receives them and can open its menus.
    valueLabel.setInterceptsMouseClicks (false, false);
    parameterLockEnabled = true;
}

ValueBox::~ValueBox() = default;

void ValueBox::setSeparatorPositions (const juce::Array<int>& positions)
{
    separatorPositions = positions;
    rebuildListMenu();
}

void ValueBox::resized()
{
    valueLabel.setBounds (getLocalBounds());
}

void ValueBox::showChoice (int position)
{
    valueLabel.setText (choiceTexts[position], juce::dontSendNotification);
}

bool ValueBox::showEmptyChoice()
{
    valueLabel.setText ("x", juce::dontSendNotification);
    return true;
}

void ValueBox::addSeparatorsBefore (juce::PopupMenu& list, int position, int& nextSeparator)
{
    // This is a loop rather than a single test, so a position stored twice gives two separators.
    // nextSeparator carries over between calls, so when positions are asked in increasing order
    // the stored positions must be ascending to be reached.
    while (nextSeparator < separatorPositions.size() && separatorPositions.getUnchecked (nextSeparator) == position)
    {
        list.addSeparator();
        ++nextSeparator;
    }
}

juce::Component& ValueBox::getMenuTarget()
{
    // A null target falls back to the box itself and is stored, so later calls reuse it.
    if (menuTarget == nullptr)
        menuTarget = this;

    return *menuTarget;
}

juce::PopupMenu::Options ValueBox::getListMenuOptions()
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&getMenuTarget())
        .withMousePosition()
        .withMinimumWidth (getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (24);
}

juce::PopupMenu::Options ValueBox::getLockMenuOptions()
{
    return juce::PopupMenu::Options().withTargetComponent (&getMenuTarget()).withMousePosition();
}

} // namespace torvix
