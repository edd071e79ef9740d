// The window and the parameters in step: user edits go to the bound parameter with
// setValueNotifyingHost (inside change gestures), and the refresh timer pulls every parameter
// value back into the controls without notification. The processor never calls the window.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

namespace
{
float clamped (const juce::AudioProcessorParameter* parameter)
{
    return parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getValue()) : 0.0f;
}

bool isOn (const juce::AudioProcessorParameter* parameter)
{
    return parameter != nullptr && parameter->getValue() >= 0.5f;
}

void setInGesture (juce::AudioProcessorParameter* parameter, float value)
{
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}

juce::AudioProcessorParameter* parameterOf (juce::Slider* slider)
{
    auto* knob = dynamic_cast<torvix::TorvixKnob*> (slider);
    return knob != nullptr ? knob->parameter : nullptr;
}
} // namespace

void QuirvalePluginWindow::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        parameter->beginChangeGesture();
}

void QuirvalePluginWindow::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        parameter->endChangeGesture();
}

void QuirvalePluginWindow::sliderValueChanged (juce::Slider* slider)
{
    // During a drag the values fall between the drag's own begin and end.
    if (auto* parameter = parameterOf (slider))
        parameter->setValueNotifyingHost ((float) slider->getValue());
}

void QuirvalePluginWindow::buttonClicked (juce::Button* button)
{
    auto* control = dynamic_cast<torvix::TorvixButton*> (button);

    if (control != nullptr && control->parameter != nullptr)
        setInGesture (control->parameter, control->getToggleState() ? 1.0f : 0.0f);
}

void QuirvalePluginWindow::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto* box = dynamic_cast<torvix::TorvixBox*> (comboBox);

    if (box == nullptr || box->parameter == nullptr)
        return;

    // The other environment box follows at the next refresh.
    if (box == &environmentPictureBox || box == &environmentTextBox)
    {
        setInGesture (box->parameter, box->getNormalisedValueOfSelection());
        return;
    }

    if (box == &gestureBox)
        quirvaleProcessor->gestureLoader.previewing = false;   // choosing a gesture ends the audition

    if (box->getSelectedId() == 0)
        return;

    setInGesture (box->parameter, box->getNormalisedValueOfSelection());

    for (auto* each : boxList)
        each->syncFromParameter (false);
}

void QuirvalePluginWindow::syncControls()
{
    for (auto* knob : knobList)
        knob->syncFromParameter();

    for (auto* button : buttonList)
        button->syncFromParameter();

    for (auto* box : boxList)
        box->syncFromParameter (false);
}

void QuirvalePluginWindow::showSpaceInformation()
{
    const auto& processor = *quirvaleProcessor;
    const auto& records = processor.sharedData->spaceRecords;
    const int space = juce::jlimit (0, (int) records.size() - 1, processor.currentSpace.load());
    infoPanel.showRecord (records[(size_t) space]);
}

void QuirvalePluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &presetBox)
        return;

    // Shown at once, without waiting for the refresh.
    quirvaleProcessor->loadPreset (presetBox.getCurrentPresetName());
    syncControls();
}

void QuirvalePluginWindow::xyPadChanged()
{
    auto& params = quirvaleProcessor->params;
    setInGesture (params.positionX, xyPad.getXValue());
    setInGesture (params.positionY, xyPad.getYValue() / 0.6666667f);
}

void QuirvalePluginWindow::showParametersOnPad (bool withModulation)
{
    auto& processor = *quirvaleProcessor;
    auto& params = processor.params;

    float x = clamped (params.positionX);
    float y = clamped (params.positionY);
    float morph = clamped (params.morph);
    float width = clamped (params.stereoWidth);

    // A running LFO shows the modulated values of the targets it moves. They are the audio
    // thread's: while no audio flows, or the chain runs without the LFOs (bypassed), they are
    // stale (the defaults after a session is reopened, or where the LFO stopped), and the LFO
    // moves nothing.
    if (withModulation && isOn (params.lfoEnable) && processor.modulationLive.load (std::memory_order_acquire)
        && processor.isAudioFlowing())
    {
        if (clamped (params.lfoX) > 0.0f)
            x = processor.modulatedX.load();
        if (clamped (params.lfoY) > 0.0f)
            y = processor.modulatedY.load();
        if (clamped (params.lfoMorph) > 0.0f)
            morph = processor.currentMorph.load();
        if (clamped (params.lfoWidth) > 0.0f)
            width = processor.currentWidthModulation.load();
    }

    xyPad.setPosition (juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, XYPadComponent::maximumY, y * XYPadComponent::maximumY));
    xyPad.setMorph (morph);
    xyPad.setWidth (width);
}

void QuirvalePluginWindow::timerCallback (int timerId)
{
    if (timerId != refreshTimerId)
        return;

    auto& processor = *quirvaleProcessor;

    syncControls();
    updateRateKnobSteps();
    showParametersOnPad (true);

    const auto* gestureType = processor.params.gestureType;
    const int gestureIndex = gestureType != nullptr ? gestureType->getIndex() : -1;

    if (processor.gesturePictureChanged || gestureIndex != gesturePictureIndex)
        showGesturePicture();

    gestureDisabledOverlay.setVisible (! isOn (processor.params.gestureEnable));
    topBarButtons[notificationsButton].setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);
    gesturePlayButton.setToggleState (processor.gestureLoader.previewing.load(), juce::dontSendNotification);

    // A state load replaced the processor's lock list: show its locks.
    if (processor.lockedParameters != appliedLockNames)
        restoreLocks();
}
