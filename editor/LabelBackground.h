// LabelBackground: the translucent rounded plate behind a section caption.
// Decoration only: takes no clicks. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class LabelBackground : public juce::Component
{
public:
    LabelBackground();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelBackground)
};
