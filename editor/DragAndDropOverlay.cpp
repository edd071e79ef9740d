/*
 * Overlay shown during a file drag. It listens to the visibility of the sibling panels given to
 * setCoveringPanels, hides itself when one opens over it, and calls onUncovered when the last
 * covering one closes. Panels are held as SafePointers, so a panel deleted before the overlay is
 * skipped when listeners are removed and when coverage is checked.
 */
#include "DragAndDropOverlay.h"

#include "LoadingOverlay.h"

namespace
{
// Siblings share the parent's coordinates, so comparing getBounds is enough; a null or hidden
// panel never covers.
bool covers (const juce::Component* panel, const juce::Component& overlay)
{
    return panel != nullptr && panel->isVisible() && panel->getBounds().intersects (overlay.getBounds());
}
} // namespace

DragAndDropOverlay::DragAndDropOverlay()
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);   // the lock badges are always on top too
}

DragAndDropOverlay::~DragAndDropOverlay()
{
    stopWatchingPanels();
}

void DragAndDropOverlay::setCoveringPanels (const juce::Array<juce::Component*>& panels)
{
    // Replacing the list first detaches this listener from the earlier panels, so none of them
    // keeps calling back.
    stopWatchingPanels();

    for (auto* panel : panels)
    {
        panel->addComponentListener (this);
        coveringPanels.add (panel);
    }
}

void DragAndDropOverlay::stopWatchingPanels()
{
    for (auto& panel : coveringPanels)
        if (panel != nullptr)
            panel->removeComponentListener (this);

    coveringPanels.clear();
}

bool DragAndDropOverlay::isCovered() const
{
    for (const auto& panel : coveringPanels)
        if (covers (panel.getComponent(), *this))
            return true;

    return false;
}

// A panel shown over the overlay hides it; a panel that was hidden, leaving no visible panel over
// the overlay, reports the uncovering.
void DragAndDropOverlay::componentVisibilityChanged (juce::Component& component)
{
    // The drag goes on under the panel: the next move finds the section covered.
    if (isVisible() && covers (&component, *this))
        setVisible (false);
    else if (! component.isVisible() && ! isCovered() && onUncovered != nullptr)
        onUncovered();
}

void DragAndDropOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (juce::Colour (0xff191b1c).withAlpha (0.885f));

    g.setFont (22.0f);
    g.setColour (juce::Colour (0xffd2d2d2).brighter (0.05f));
    g.drawText (juce::translate ("Drop to add a gesture"), 0, h / 2 - 25, w, 50, juce::Justification::centred, true);

    // Uses the same dashed frame as the loading panel, drawn thinner.
    torvix::LoadingOverlay::paintDashedFrame (g, (float) w, (float) h, 4.0f);
}
