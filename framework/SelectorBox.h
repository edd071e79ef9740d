// SelectorBox: what the value box and the image box share. Each shows one choice of a list; a
// left click opens the list as a pop-up menu, the mouse wheel steps through the choices, and a
// right click opens the lock menu of the control protocol (ids 5..8; the image box also answers
// the random-lock ids 1..4). A change of the choice is announced with a change message.
// Neither box is bound to a parameter.
//
// Positions 0..n-1 index the choices; the list item of position i has the id itemIds[i] + 1, or
// i + 1 where the entry is -1. The hidden wheel slider holds v = 1 - p / (n - 1) for position p.
// After every list result a 50 ms timer runs, during which wheel steps are not applied.
//
// Threading: message thread only.
#pragma once

#include "ControlProtocol.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvix
{

class SelectorBox : public juce::Component,
                    public juce::Timer,
                    public juce::ChangeBroadcaster,
                    public ControlProtocol
{
public:
    ~SelectorBox() override;

    /** Replaces the choices. Missing item ids count as -1 (id = position + 1). Builds the list. */
    void setChoices (const juce::StringArray& texts, const juce::Array<int>& ids = {});

    /** The position whose list item has the given id, or -1. */
    int findPositionForItemId (int itemId) const;

    /** The list item id of a position. */
    int getItemIdForPosition (int position) const;

    /** Selects a position as the list does: slider, shown choice, list ticks, change message. */
    void selectPosition (int position);

    void setLockIconStyle (int style);

    /** The menus' modal callbacks; they do nothing once the box has been deleted. */
    static void listMenuCallback (int result, SelectorBox* box);
    static void lockMenuCallback (int result, SelectorBox* box);

    void listMenuResult (int result);
    virtual void buildLockMenu();
    virtual void handleLockMenuResult (int result);

    int getSelectedPosition() const noexcept { return selectedPosition; }
    int getChoiceCount() const noexcept { return choiceCount; }

    // juce::Component
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override { stopTimer(); }

    // ControlProtocol: nothing is bound
    void syncFromParameter() override {}
    void rebuildMenu() override { buildLockMenu(); }
    void handleMenuResult (int itemId) override { handleLockMenuResult (itemId); }

    int choiceCount = 0;
    juce::StringArray choiceTexts;
    juce::Array<int> itemIds;            // per position: list item id - 1, or -1 for position + 1
    int selectedPosition = -1;
    juce::Slider wheelSlider;            // never shown; accumulates wheel movement, v in 0..1
    juce::PopupMenu listMenu;
    juce::PopupMenu& lockMenu = menu;

protected:
    SelectorBox (double wheelInterval, bool answersRandomLockItems);

    /** Shows the choice at the position (an empty one when out of range). */
    virtual void showChoice (int position) = 0;

    /** What a list result shows when there are no choices; false: nothing special. */
    virtual bool showEmptyChoice() { return false; }

    /** Separators that go before position i in the list. */
    virtual void addSeparatorsBefore (juce::PopupMenu&, int /*position*/, int& /*nextSeparator*/) {}

    virtual juce::Component& getMenuTarget() { return *this; }
    virtual juce::PopupMenu::Options getListMenuOptions();
    virtual juce::PopupMenu::Options getLockMenuOptions();

    void rebuildListMenu();

private:
    static int positionFromSliderValue (double v, int n);
    double sliderValueForPosition (int position) const;

    const bool randomLockItems;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectorBox)
};

} // namespace torvix
