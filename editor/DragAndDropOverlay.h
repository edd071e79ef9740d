// DragAndDropOverlay: covers the gesture section while an audio file is dragged over the window,
// inviting the user to drop it. The window's file-drag handlers show and hide it and bring it to
// the front when they show it. Always on top; takes no clicks. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DragAndDropOverlay : public juce::Component
{
public:
    DragAndDropOverlay();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragAndDropOverlay)
};
