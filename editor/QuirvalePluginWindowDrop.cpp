// Audio files dragged onto the gesture section: the overlay follows the pointer over the section,
// and a dropped file is copied into the samples folder's "User" sub-folder and selected. While a
// panel covers the section, the section shows no overlay and takes no drop; when the panel closes
// under a drag that is still over the section, the overlay comes back at once, as the drop would
// be taken.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

#include "GestureFileDrop.h"
#include "GestureScan.h"

namespace
{
// Both edges count.
bool overSection (const DragAndDropOverlay& overlay, int x, int y)
{
    const auto r = overlay.getBounds();
    return x >= r.getX() && x <= r.getRight() && y >= r.getY() && y <= r.getBottom();
}

// A section the user cannot see takes nothing.
bool insideTarget (const DragAndDropOverlay& overlay, int x, int y)
{
    return overSection (overlay, x, y) && ! overlay.isCovered();
}
} // namespace

bool QuirvalePluginWindow::isInterestedInFileDrag (const juce::StringArray& files)
{
    return GestureFileDrop::isCandidate (files);
}

void QuirvalePluginWindow::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void QuirvalePluginWindow::fileDragMove (const juce::StringArray&, int x, int y)
{
    fileDragOverSection = overSection (dragOverlay, x, y);
    showDropOverlay (fileDragOverSection);
}

void QuirvalePluginWindow::showDropOverlay (bool shouldShow)
{
    // A lock badge brought to the front since it was last shown must not cover it; the panels
    // that open over the window stay in front of it.
    shouldShow = shouldShow && ! dragOverlay.isCovered();

    if (shouldShow && ! dragOverlay.isVisible())
    {
        dragOverlay.toFront (false);
        keepPanelsInFront();
    }

    dragOverlay.setVisible (shouldShow);
}

void QuirvalePluginWindow::fileDragExit (const juce::StringArray&)
{
    fileDragOverSection = false;
    dragOverlay.setVisible (false);
}

void QuirvalePluginWindow::filesDropped (const juce::StringArray& files, int x, int y)
{
    const bool inside = insideTarget (dragOverlay, x, y);
    fileDragOverSection = false;
    dragOverlay.setVisible (false);

    if (! inside || ! GestureFileDrop::isCandidate (files))
        return;

    const juce::File file (files[0]);

    if (file.existsAsFile())
        dropGestureFile (file);
}

void QuirvalePluginWindow::dropGestureFile (const juce::File& file)
{
    auto& processor = *quirvaleProcessor;

    if (! GestureFileDrop::canDecode (file))
    {
        reportProblem ("Gesture File Not Added", "\"" + file.getFileName() + "\" is not an audio file that can be read.");
        return;
    }

    const auto copy = GestureFileDrop::copyInto (file, windowSettings.getSamplesFolder().getChildFile ("User"));

    if (copy.result.failed())
    {
        reportProblem ("Gesture File Not Added", copy.result.getErrorMessage());
        return;
    }

    // The rescan hands the new list to the loader under its lock.
    processor.scanGestureFiles (true);
    fillGestureBox();

    auto* gestureType = processor.params.gestureType;
    const int index = GestureScan::indexOfFile (processor.gestureEntries, copy.file);

    if (gestureType == nullptr || index < 0)
        return;

    // A user's edit, like any other control's: hosts record automation only inside a gesture.
    gestureType->beginChangeGesture();
    gestureType->setValueNotifyingHost (gestureType->convertTo0to1 ((float) index));
    gestureType->endChangeGesture();
}
