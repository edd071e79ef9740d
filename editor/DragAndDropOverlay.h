// DragAndDropOverlay: covers the gesture section while an audio file is dragged over the window,
// inviting the user to drop it. The window's file-drag handlers show and hide it; it is always on
// top, so that it can lie in front of the controls' lock badges, and the window keeps it behind
// the panels that open over the window (About, notifications, space information, loading).
// While one of those panels covers it, the overlay stays hidden and its area takes no drop; a
// panel that opens during a drag hides it, and the window shows it again when the last one
// closes while the drag is still over it. Takes no clicks.
//
// Threads: message thread only. Owned by the window; the panels are its siblings and outlive it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DragAndDropOverlay : public juce::Component, private juce::ComponentListener
{
public:
    DragAndDropOverlay();
    ~DragAndDropOverlay() override;

    /** The sibling panels that can open over the overlay. */
    void setCoveringPanels (const juce::Array<juce::Component*>& panels);

    /** True while one of the covering panels is visible over the overlay's bounds. */
    bool isCovered() const;

    void paint (juce::Graphics&) override;

    std::function<void()> onUncovered;   // called when a covering panel closes and none is left over it

private:
    void componentVisibilityChanged (juce::Component& component) override;
    void stopWatchingPanels();

    juce::Array<juce::Component::SafePointer<juce::Component>> coveringPanels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragAndDropOverlay)
};
