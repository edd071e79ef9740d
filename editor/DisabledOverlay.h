// DisabledOverlay: a dark translucent cover laid over a section that is switched off (the
// gesture picture while Gesture Enable is off). It takes no clicks, so the controls beneath
// keep working. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DisabledOverlay : public juce::Component
{
public:
    DisabledOverlay();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisabledOverlay)
};
