// Link: a bracket with a dot at the end of each leg, drawn under two controls that belong
// together (the two LFO rate knobs). Decoration only. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Link : public juce::Component
{
public:
    Link();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Link)
};
