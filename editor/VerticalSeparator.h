// VerticalSeparator: a vertical groove between sections of the window, a dark line beside a faint
// light one. Decoration only: takes no clicks. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VerticalSeparator : public juce::Component
{
public:
    VerticalSeparator();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalSeparator)
};
