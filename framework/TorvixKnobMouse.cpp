// TorvixKnob: the mouse (press, drag, release, double-click, wheel, hover) and the label of
// display mode 0 with its text entry and refresh timer.
#include "PopupDisplayComponent.h"
#include "TorvixBubbleEditValueKnob.h"
#include "TorvixBubbleKnob.h"

#include <cmath>

namespace torvix
{

//==================================================================================================
// Label (display mode 0)

void TorvixKnob::attachLabel()
{
    addAndMakeVisible (label);
    label.setFont (valueFont);
    label.setJustificationType (juce::Justification::centred);
    label.setText (nameText, juce::dontSendNotification);
    label.setEditable (false, true, false);

    if (! labelListening)
    {
        label.addListener (this);
        label.addMouseListener (this, true);
        labelListening = true;
    }
}

void TorvixKnob::refreshLabelText()
{
    if (! showNameWhenIdle)
        label.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void TorvixKnob::labelTextChanged (juce::Label* changed)
{
    if (changed != &label)
        return;

    if (parameter == nullptr)
        setValue (0.0, juce::sendNotificationSync);
    else if (const auto value = parseValueText (*parameter, label.getText()))
        setValue (*value, juce::sendNotificationSync);

    refreshLabelText();
}

void TorvixKnob::editorShown (juce::Label*, juce::TextEditor&)
{
    label.setBounds ((int) ((float) getWidth() / 2.0f + labelX - (float) editorWidth / 2.0f),
                     (frameHeight + 6) / imageScale, getWidth(), labelHeight);
}

void TorvixKnob::editorHidden (juce::Label*, juce::TextEditor&)
{
    placeLabel (labelX);
    startTimer (labelTimerId, 50);
}

bool TorvixKnob::isOverKnobOrLabel() const
{
    return isMouseOverOrDragging (true) || label.isMouseOver (true);
}

void TorvixKnob::timerCallback (int timerID)
{
    if (timerID != labelTimerId || label.isBeingEdited())
        return;

    if (isOverKnobOrLabel())
    {
        label.setText (getTextFromValue (getValue()), juce::dontSendNotification);
        return;
    }

    if (showNameWhenIdle)
        label.setText (nameText, juce::dontSendNotification);

    stopTimer (labelTimerId);
}

//==================================================================================================
// Mouse
void TorvixKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);

    if (valueDisplayMode == 0)
        startTimer (labelTimerId, 200);

    if (bubbleOnHover)
    {
        if (editValueBubble != nullptr && editValueEnabled)
            editValueBubble->startTimer (250);

        showBubbleKnob (true);
    }
}

void TorvixKnob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    if (valueDisplayMode == 0 && ! label.isBeingEdited())
        startTimer (labelTimerId, 450);
    else if (valueDisplayMode == 1 && popupDisplay != nullptr)
        popupDisplay->startTimer (500);
    else if (valueDisplayMode == 2 && bubbleKnob != nullptr)
    {
        if (! bubbleOnHover)
            bubbleKnob->startTimer (500);
        else
        {
            bubbleKnob->stopTimer();
            bubbleKnob->animator.animateComponent (bubbleKnob.get(), bubbleKnob->getBounds(), 0.0f, 20, true, 1.0, 1.0);
            bubbleKnob->setVisible (false);
        }
    }
}

void TorvixKnob::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    pressTaken = true;   // until the press reaches the slider
    const auto mods = getEffectiveModifiers (e.mods);

    if (mods.isAltDown())
    {
        juce::Slider::mouseDoubleClick (e);
        return;
    }

    // A press that opens the value editor or the menu is over for the knob: it must not keep
    // the knob from following the parameter.
    if (editValueEnabled)
    {
        if (mods.isShiftDown())
        {
            mouseIsDown = false;
            openValueEditor();
            return;
        }

        if (mods.isRightButtonDown())
        {
            mouseIsDown = false;
            openMenu();
            return;
        }

        if (editValueBubble != nullptr)
            editValueBubble->startTimer (150);
    }
    else if (mods.isRightButtonDown() && (parameterLockEnabled || randomLockEnabled || midiLearnEnabled))
    {
        mouseIsDown = false;
        openMenu();
        return;
    }

    if (valueDisplayMode == 1 && popupDisplay == nullptr)
        showPopupDisplay (false);
    else if (valueDisplayMode == 2)
    {
        if (editValueBubble != nullptr && editValueEnabled)
            editValueBubble->startTimer (250);

        showBubbleKnob (false);
    }

    pressTaken = false;
    juce::Slider::mouseDown (e);
}

void TorvixKnob::mouseDrag (const juce::MouseEvent& e)
{
    // The slider never saw the press that reset the knob; dragging on would start from stale state.
    if (pressTaken)
        return;

    mouseIsDown = true;
    juce::Slider::mouseDrag (e);

    if (valueDisplayMode == 0)
        label.setText (getTextFromValue (getValue()), juce::dontSendNotification);
    else if (valueDisplayMode == 1 && popupDisplay != nullptr)
        showPopupDisplay (true);
    else if (valueDisplayMode == 2 && ! e.mods.isShiftDown())
    {
        if (editValueBubble != nullptr)
            editValueBubble->startTimer (150);

        showBubbleKnob (false);
    }

    if (editValueEnabled && editValueBubble != nullptr && editValueBubble->isVisible())
        hideValueEditor (0, true);
}

void TorvixKnob::mouseUp (const juce::MouseEvent& e)
{
    mouseIsDown = false;

    if (valueDisplayMode == 1 && popupDisplay != nullptr)
        popupDisplay->startTimer (500);
    else if (valueDisplayMode == 2 && bubbleKnob != nullptr)
        bubbleKnob->startTimer (500);

    if (pressTaken)
    {
        pressTaken = false;
        return;
    }

    juce::Slider::mouseUp (e);
}

void TorvixKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;

    juce::Slider::mouseDoubleClick (e);

    if (valueDisplayMode == 2)
    {
        showBubbleKnob (false);
        bubbleKnob->startTimer (600);
    }
}

void TorvixKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A turn of nothing has no direction; JUCE's slider ignores it too.
    if (wheel.deltaX == 0.0f && wheel.deltaY == 0.0f)
        return;

    if (valueDisplayMode == 0)
        refreshLabelText();

    const auto steps = parameter != nullptr && parameter->isDiscrete() ? parameter->getNumSteps() : 0;

    if (steps > 1)
    {
        // One item per notch. A sideways turn counts as JUCE's sliders and our buttons take it
        // (the horizontal delta negated), so it steps one way or the other by its direction.
        // JUCE's X11 layer delivers no sideways wheel at all (it drops buttons 6 and 7): on Linux
        // only deltaY arrives, and the sideways case stays so that knob, buttons and slider agree.
        const auto step = 1.0 / (steps - 1);
        const auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
        auto direction = delta > 0.0f ? 1.0 : -1.0;
        if (wheel.isReversed)
            direction = -direction;

        auto next = std::round ((getValue() + direction * step) / step) * step;
        constexpr double tolerance = 1.0e-9;

        if (next > getMaximum() + tolerance)
            next = getMinimum();
        else if (next < getMinimum() - tolerance)
            next = getMaximum();

        setValue (next, juce::sendNotificationSync);
        refreshLabelText();
    }
    else
    {
        juce::Slider::mouseWheelMove (e, wheel);
    }

    if (valueDisplayMode == 1)
    {
        showPopupDisplay (false);
        popupDisplay->startTimer (500);
    }
    else if (valueDisplayMode == 2)
    {
        if (editValueBubble != nullptr && editValueEnabled)
            editValueBubble->startTimer (150);

        showBubbleKnob (false);
        bubbleKnob->startTimer (600);
    }
}

} // namespace torvix
