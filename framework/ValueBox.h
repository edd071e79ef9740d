// ValueBox: a selector that shows its choice as a centred text (SelectorBox). It starts with the
// parameter lock offered; the random-lock menu ids are ignored. The menus open against the menu
// target, the box itself unless set. [message]
#pragma once

#include "SelectorBox.h"

namespace torvix
{

class ValueBox : public SelectorBox
{
public:
    ValueBox();
    ~ValueBox() override;

    /** Positions before which the list shows a separator (repeats give several). */
    void setSeparatorPositions (const juce::Array<int>& positions);
    void setMenuTarget (juce::Component* target) noexcept { menuTarget = target; }

    void resized() override;

    juce::Label valueLabel;
    juce::Array<int> separatorPositions;
    juce::Component* menuTarget = nullptr;   // not owned

protected:
    void showChoice (int position) override;
    bool showEmptyChoice() override;
    void addSeparatorsBefore (juce::PopupMenu& list, int position, int& nextSeparator) override;
    juce::Component& getMenuTarget() override;
    juce::PopupMenu::Options getListMenuOptions() override;
    juce::PopupMenu::Options getLockMenuOptions() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBox)
};

} // namespace torvix
