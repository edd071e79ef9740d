// TorvixLabel: a juce::Label that can act as a link: with `onClick` set, the mouse shows the
// pointing hand over it and a press calls the handler. Used for the window's captions.
// Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TorvixLabel : public juce::Label
{
public:
    using juce::Label::Label;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixLabel)
};
