// The options menu behind the top bar's options button, rebuilt just before it is shown.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

void QuirvalePluginWindow::initMorePopupMenu()
{
    optionsMenu.clear();
}
