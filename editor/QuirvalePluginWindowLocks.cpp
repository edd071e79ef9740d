// The controls' action messages: lock commands from their right-click menus.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

void QuirvalePluginWindow::actionListenerCallback (const juce::String&)
{
}
