// Audio files dragged onto the gesture section.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

bool QuirvalePluginWindow::isInterestedInFileDrag (const juce::StringArray&)
{
    return false;
}

void QuirvalePluginWindow::filesDropped (const juce::StringArray&, int, int) {}
void QuirvalePluginWindow::fileDragEnter (const juce::StringArray&, int, int) {}
void QuirvalePluginWindow::fileDragMove (const juce::StringArray&, int, int) {}
void QuirvalePluginWindow::fileDragExit (const juce::StringArray&) {}
