// Link2: an L-shaped line ending in a dot that joins a control to the one beside it (the
// Mid/Side switch to the Morph knob). Decoration only. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Link2 : public juce::Component
{
public:
    Link2();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Link2)
};
