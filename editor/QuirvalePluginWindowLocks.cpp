// Parameter locks on the window's side: the controls' lock messages, the processor's list of
// locked parameter names kept in step with the controls, and the controls brought back in line
// with that list after each layout pass and after a state load changed it.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

#include "ParameterLocks.h"

namespace
{
ParameterLocks::Controls allControls (const QuirvalePluginWindow& w)
{
    auto controls = ParameterLocks::asControls (w.knobList);
    controls.addArray (ParameterLocks::asControls (w.buttonList));
    controls.addArray (ParameterLocks::asControls (w.boxList));
    return controls;
}
} // namespace

void QuirvalePluginWindow::actionListenerCallback (const juce::String& message)
{
    // The random-lock and MIDI-learn messages stay with their controls.
    if (message == torvix::ControlProtocol::lockParameterAll)
        ParameterLocks::setAll (allControls (*this), true);
    else if (message == torvix::ControlProtocol::unlockParameterAll)
        ParameterLocks::setAll (allControls (*this), false);
    else if (message != torvix::ControlProtocol::lockParameterUpdate)
        return;

    updateLockedParameters();
    keepPanelsInFront();
}

void QuirvalePluginWindow::updateLockedParameters()
{
    auto& processor = *quirvaleProcessor;
    const auto previousNames = processor.lockedParameters;
    processor.lockedParameters = ParameterLocks::collect (ParameterLocks::asControls (knobList),
                                                          ParameterLocks::asControls (buttonList),
                                                          ParameterLocks::asControls (boxList));
    processor.lockedParametersText = processor.lockedParameters.joinIntoString ("|");
    // Locks live in the state, not in any parameter: the host learns of the change this way.
    if (processor.lockedParameters != previousNames)
        processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    appliedLockNames = processor.lockedParameters;
}

void QuirvalePluginWindow::restoreLocks()
{
    const auto& names = quirvaleProcessor->lockedParameters;
    ParameterLocks::apply (allControls (*this), names);
    appliedLockNames = names;
    keepPanelsInFront();
}

void QuirvalePluginWindow::keepPanelsInFront()
{
    // A control brings its lock badge to the front when it is locked; the badges are always on
    // top, like the panels, so a badge would otherwise draw over every panel opened later.
    for (auto* panel : coveringPanels())
        if (panel->getParentComponent() == this)
            panel->toFront (false);
}
