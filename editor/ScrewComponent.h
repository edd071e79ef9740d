// ScrewComponent: a cross-head screw that holds the panels, drawn at `angle` (radians) in the
// centred square of the shorter side. The window gives each screw a random angle on every
// layout pass. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ScrewComponent : public juce::Component
{
public:
    ScrewComponent() = default;

    void paint (juce::Graphics&) override;

    float angle = 0.0f;   // radians

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrewComponent)
};
