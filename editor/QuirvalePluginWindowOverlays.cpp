// The panels and overlays that lie hidden over the window: About, notifications, the space
// information panel and the loading overlay. They stay children for the window's whole life and
// are only shown and hidden.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

void QuirvalePluginWindow::addHiddenPanels()
{
    // They stay children for the window's whole life and are only shown and hidden.
    addChildComponent (aboutWindow);
    aboutWindow.setSize (getWidth(), getHeight());
    addChildComponent (notificationWindow);
    notificationWindow.setSize (getWidth(), getHeight());
    addChildComponent (infoPanel);
    infoPanel.setBounds (30, 46, 940, 451);
    addChildComponent (loadingOverlay);
    loadingOverlay.setSize (getWidth(), getHeight());

    dragOverlay.setCoveringPanels (coveringPanels());
}

juce::Array<juce::Component*> QuirvalePluginWindow::coveringPanels()
{
    return { &aboutWindow, &notificationWindow, &infoPanel, &loadingOverlay };
}
