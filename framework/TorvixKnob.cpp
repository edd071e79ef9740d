#include "TorvixKnob.h"

#include "PopupDisplayComponent.h"
#include "TorvixBubbleEditValueKnob.h"
#include "TorvixBubbleKnob.h"
#include "VectorKnobFace.h"

#include <cmath>

namespace torvix
{

namespace
{
constexpr int labelTimer = 0;
constexpr int labelHeight = 16;

bool isLinear (juce::Slider::SliderStyle sliderStyle)
{
    return sliderStyle == juce::Slider::LinearHorizontal || sliderStyle == juce::Slider::LinearVertical;
}

bool containsDigit (const juce::String& text)
{
    return text.containsAnyOf ("0123456789");
}
} // namespace

TorvixKnob::TorvixKnob (const juce::String& componentName)
    : juce::Slider (componentName),
      ControlProtocol (static_cast<juce::Component&> (*this))
{
    valueFont = juce::Font ("TorvixKnob", 14.0f, juce::Font::plain);
    drawingFont = valueFont.boldened();
    label.setFont (valueFont);
}

TorvixKnob::~TorvixKnob()
{
    menu.setLookAndFeel (nullptr);
    label.setLookAndFeel (nullptr);
    editValueBubble.reset();
    bubbleKnob.reset();
    popupDisplay.reset();

    if (labelListening)
    {
        label.removeListener (this);
        label.removeMouseListener (this);
    }
}

//==================================================================================================
// Binding and layout

void TorvixKnob::setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& strip, int numFrames,
                        int x, int y, SliderStyle sliderStyle)
{
    bindParameter (parameterToUse, sliderStyle);

    renderMode = 0;
    imageWidth = juce::jmax (1, filmstrip.getWidth());
    imageHeight = juce::jmax (1, filmstrip.getHeight());
    recomputeFrameSizes();
    repaint();

    setFilmstrip (strip, numFrames, false);

    labelGap = valueDisplayMode == 0 ? 10.0f : 0.0f;
    setPosition (x, y, 0, 0.0f, labelGap);
    applyDragSensitivity (sliderStyle);
}

void TorvixKnob::setFilmstrip (const juce::Image& strip, int numFrames, bool framesSideBySide)
{
    filmstrip = strip;
    frameCount = numFrames;
    horizontalStrip = framesSideBySide;
    lastFrame = juce::jmax (0, frameCount - 1);
    imageWidth = juce::jmax (1, filmstrip.getWidth());
    imageHeight = juce::jmax (1, filmstrip.getHeight());
    recomputeFrameSizes();

    if (valueDisplayMode != 0)
        label.setVisible (false);
    else
        attachLabel();

    layoutKnob();
    repaint();
}

void TorvixKnob::bindParameter (juce::AudioProcessorParameter* parameterToUse, SliderStyle sliderStyle)
{
    parameter = parameterToUse;
    nameText = parameter != nullptr ? parameter->getName (50) : juce::String();
    refreshLabelText();

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (sliderStyle);
    parameterLockEnabled = parameterLocked = false;
    randomLockEnabled = randomLocked = false;
    editValueEnabled = false;
    lockIcon.setVisible (false);

    if (parameter != nullptr)
    {
        const auto steps = parameter->getNumSteps();
        const auto interval = parameter->isDiscrete() && steps > 1 ? 1.0 / (steps - 1) : 0.0;
        setRange (0.0, 1.0, interval);
        rangeSpan = 1.0;
        setValue (parameter->getValue(), juce::dontSendNotification);
        refreshLabelText();
        setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);

        if (valueDisplayMode != 3)
        {
            parameterLockEnabled = editValueEnabled = randomLockEnabled = true;
            updateLockIconVisibility();
        }

        setTitle (parameter->getName (50));
    }
    else
    {
        setRange (0.0, 1.0, 0.001);
        rangeSpan = 1.0;
        setValue (0.5, juce::dontSendNotification);
        refreshLabelText();
        setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
        setTitle ({});
    }

    lockIcon.setVisible (false);
}

void TorvixKnob::attachParameter (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener)
{
    if (sliderListener != nullptr)
        addListener (sliderListener);

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void TorvixKnob::setValueDisplayMode (int mode, juce::Component* parent)
{
    valueDisplayMode = mode;

    switch (mode)
    {
        case 0:
            attachLabel();
            label.setBounds ((int) labelX, frameHeight + (int) labelGap, getWidth(), labelHeight);
            break;

        case 1:
        case 2:
            label.setVisible (false);
            popupParent = parent;
            popupInParent = true;
            popupDistance = 10;
            popupArrowLength = mode == 1 ? 15 : -1;
            break;

        case 3:
            label.setVisible (false);
            popupParent = nullptr;
            setEnabled (false);
            break;

        case 4:
            popupParent = nullptr;
            popupInParent = false;
            editValueEnabled = false;
            break;

        default:
            break;
    }
}

void TorvixKnob::setSizeMode (int scale)
{
    imageScale = juce::jlimit (1, 3, scale);

    if (renderMode == 1)
        applyVectorFrameSize();
    else
        recomputeFrameSizes();

    layoutKnob();
    attachLockIcon (true);
    lockIcon.setAlwaysOnTop (true);
}

void TorvixKnob::setKnobRange (double minimum, double maximum, double interval)
{
    setRange (minimum, maximum, interval);
    rangeSpan = maximum - minimum;
}

void TorvixKnob::setPosition (int x, int y, int margin, float newLabelX, float newLabelGap)
{
    if (valueDisplayMode == 0)
    {
        sideMargin = (float) margin * 0.5f;
        labelX = newLabelX;
        labelGap = newLabelGap;
        setBounds (x, y, (frameWidth + margin) / imageScale, (int) ((frameHeight + labelGap) / (float) imageScale) + labelHeight);
        placeLabel (labelX);
    }
    else
    {
        setBounds (x, y, juce::roundToInt ((float) frameWidth / (float) imageScale),
                   juce::roundToInt ((float) frameHeight / (float) imageScale));
    }
}

void TorvixKnob::recomputeFrameSizes()
{
    if (! filmstrip.isValid() || frameCount <= 0)
    {
        frameWidth = frameHeight = 0;
        frameCount = lastFrame = 0;
        return;
    }

    if (horizontalStrip)
    {
        frameWidth = filmstrip.getWidth() / frameCount;
        frameHeight = filmstrip.getHeight();
    }
    else
    {
        frameWidth = filmstrip.getWidth();
        frameHeight = filmstrip.getHeight() / frameCount;
    }
}

void TorvixKnob::layoutKnob()
{
    if (getWidth() == 0 && getHeight() == 0 && getParentComponent() == nullptr)
        return;

    if (valueDisplayMode != 0)
    {
        setBounds (getX(), getY(), juce::roundToInt ((float) frameWidth / (float) imageScale),
                   juce::roundToInt ((float) frameHeight / (float) imageScale));
        return;
    }

    const auto width = (frameWidth + juce::roundToInt (2.0f * sideMargin)) / imageScale;
    const auto height = (int) ((frameHeight + labelGap) / (float) imageScale) + labelHeight;
    setBounds (getX(), getY(), width, height);
    placeLabel (labelX);
}

void TorvixKnob::placeLabel (float x)
{
    label.setBounds ((int) x, (frameHeight + 6) / imageScale, getWidth(), labelHeight);
}

void TorvixKnob::applyVectorFrameSize()
{
    frameWidth = frameHeight = juce::jmax (1, style.size * imageScale);
    imageWidth = frameWidth;
    imageHeight = frameHeight;
}

void TorvixKnob::applyDragSensitivity (SliderStyle sliderStyle)
{
    if (! isLinear (sliderStyle))
        return;

    const auto extent = sliderStyle == LinearHorizontal ? getWidth() : getHeight();
    setMouseDragSensitivity (juce::jmax (8, extent / 2));
}

void TorvixKnob::setStyle (const KnobStyle& newStyle, bool relayout)
{
    style = newStyle;
    renderMode = 1;
    applyVectorFrameSize();

    if (valueDisplayMode == 0)
        attachLabel();
    else
        label.setVisible (false);

    if (relayout)
        layoutKnob();

    repaint();
}

void TorvixKnob::setVectorSize (int size, bool relayout)
{
    if (size <= 0)
        return;

    auto resized = style;
    resized.size = juce::jmax (size, 16);
    setStyle (resized, relayout);
}

void TorvixKnob::setupVector (juce::AudioProcessorParameter* parameterToUse, int x, int y, int size,
                              SliderStyle sliderStyle, const KnobStyle& templateStyle)
{
    bindParameter (parameterToUse, sliderStyle);

    auto copy = templateStyle;
    if (size >= 1)
        copy.size = juce::jmax (size, 16);

    setStyle (copy, false);
    labelGap = valueDisplayMode == 0 ? 10.0f : 0.0f;
    setPosition (x, y, 0, 0.0f, labelGap);
    applyDragSensitivity (sliderStyle);
}

juce::Rectangle<float> TorvixKnob::getFaceArea() const
{
    if (renderMode != 1)
        return { sideMargin, 0.0f, (float) (frameWidth / imageScale), (float) (frameHeight / imageScale) };

    const auto labelPart = valueDisplayMode == 0 ? (float) labelHeight + labelGap / (float) imageScale : 0.0f;
    return { sideMargin, 0.0f,
             juce::jmax (0.0f, (float) getWidth() - 2.0f * sideMargin),
             juce::jmax (0.0f, (float) getHeight() - labelPart) };
}

//==================================================================================================
// Parameter and value

void TorvixKnob::syncFromParameter()
{
    if (parameter == nullptr || mouseIsDown)
        return;

    const auto value = (double) parameter->getValue();

    if (value != getValue())
    {
        setValue (value, juce::dontSendNotification);
        refreshLabelText();
    }
}

void TorvixKnob::setValueAndRefreshText (double newValue, juce::NotificationType notification)
{
    setValue (newValue, notification);
    refreshLabelText();
}

std::optional<float> TorvixKnob::parseValueText (const juce::AudioProcessorParameter& parameter, const juce::String& rawText)
{
    const auto text = rawText.trim();

    if (text.isEmpty())
        return std::nullopt;

    if (parameter.isDiscrete() && ! parameter.isBoolean())
    {
        // A choice: the text must name one of the items.
        const auto steps = parameter.getNumSteps();

        for (int i = 0; i < steps; ++i)
        {
            const auto normalised = steps > 1 ? (float) i / (float) (steps - 1) : 0.0f;

            if (parameter.getText (normalised, 1024).trim().equalsIgnoreCase (text))
                return normalised;
        }

        return std::nullopt;
    }

    const auto value = parameter.getValueForText (text);

    if (! std::isfinite (value))
        return std::nullopt;

    if (containsDigit (text))
        return juce::jlimit (0.0f, 1.0f, value);

    // Without a number, only the parameter's own words count ("off", "mono", "Center", "-inf").
    if (parameter.getText (value, 1024).trim().equalsIgnoreCase (text))
        return value;

    if (parameter.isBoolean())
    {
        static const juce::StringArray words { "on", "yes", "true", "enable", "enabled",
                                               "off", "no", "false", "disable", "disabled" };
        if (words.contains (text, true) || parameter.getText (1.0f - value, 1024).trim().equalsIgnoreCase (text))
            return value;
    }

    return std::nullopt;
}

int TorvixKnob::getFrameIndex (double proportion) const noexcept
{
    if (rangeSpan == 0.0 || lastFrame == 0)
        return 0;

    const auto p = juce::jlimit (0.0, 1.0, proportion);
    const auto index = (int) std::floor ((double) lastFrame * p + 0.000001);
    return juce::jlimit (0, lastFrame, index);
}

juce::String TorvixKnob::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return "na";

    const auto text = parameter->getText ((float) value, 4);
    return prefixName ? parameter->getName (50) + ": " + text : text;
}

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
    startTimer (labelTimer, 50);
}

bool TorvixKnob::isOverKnobOrLabel() const
{
    return isMouseOverOrDragging (true) || label.isMouseOver (true);
}

void TorvixKnob::timerCallback (int timerID)
{
    if (timerID != labelTimer || label.isBeingEdited())
        return;

    if (isOverKnobOrLabel())
    {
        label.setText (getTextFromValue (getValue()), juce::dontSendNotification);
        return;
    }

    if (showNameWhenIdle)
        label.setText (nameText, juce::dontSendNotification);

    stopTimer (labelTimer);
}

//==================================================================================================
// Bubbles and value editor

TorvixKnob::PopupDisplayComponent* TorvixKnob::getPopupDisplay()
{
    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<PopupDisplayComponent> (*this);

        if (popupInParent && popupParent != nullptr)
            popupParent->addChildComponent (*popupDisplay);
    }

    return popupDisplay.get();
}

void TorvixKnob::showPopupDisplay (bool repaintTwice)
{
    auto* popup = getPopupDisplay();
    popup->setVisible (true);
    popup->setText (getTextFromValue (getValue()));
    popup->setPosition (this, popupDistance, popupArrowLength);
    popup->repaint();

    if (repaintTwice)
        popup->repaint();
}

void TorvixKnob::deletePopupDisplay()
{
    popupDisplay.reset();
}

TorvixKnob::TorvixBubbleKnob* TorvixKnob::getBubbleKnob()
{
    if (bubbleKnob == nullptr)
    {
        bubbleKnob = std::make_unique<TorvixBubbleKnob> (*this);
        bubbleKnob->setAlwaysOnTop (true);
        bubbleKnob->setLookAndFeel (&getLookAndFeel());
        bubbleKnob->setAlpha (0.0f);
        bubbleKnob->setVisible (false);
        bubbleKnob->setInterceptsMouseClicks (false, false);
        bubbleKnob->targetOpacity = bubbleOpacity;

        if (popupInParent && popupParent != nullptr)
            popupParent->addChildComponent (*bubbleKnob);
    }

    return bubbleKnob.get();
}

void TorvixKnob::showBubbleKnob (bool quick)
{
    auto* bubble = getBubbleKnob();
    bubble->animator.cancelAnimation (bubble, true);
    bubble->text = getTextFromValue (getValue());

    const auto t = bubble->font.getStringWidth (bubble->text);
    const auto h = (int) (bubble->font.getHeight() * 1.6f);
    bubble->setBounds (getX() + (int) bubbleOffsetX + (getWidth() - t - 20) / 2,
                       getY() + getHeight() + 5 + (int) bubbleOffsetY,
                       t + 21, h + 3);
    bubble->repaint();

    if (bubbleOpacity > bubble->getAlpha())
    {
        bubble->stopTimer();

        if (bubble->getAlpha() == 0.0f)
        {
            bubble->setVisible (true);
            bubble->animator.animateComponent (bubble, bubble->getBounds(), bubble->targetOpacity,
                                               quick ? 10 : 300, false, 1.0, 1.0);
        }
    }
}

TorvixKnob::TorvixBubbleEditValueKnob* TorvixKnob::getEditValueBubble()
{
    if (editValueBubble == nullptr)
    {
        editValueBubble = std::make_unique<TorvixBubbleEditValueKnob> (*this);
        auto& bubble = *editValueBubble;
        bubble.setAlwaysOnTop (true);
        bubble.setLookAndFeel (&getLookAndFeel());
        bubble.setAlpha (0.0f);
        bubble.setVisible (false);
        bubble.setWantsKeyboardFocus (true);

        auto& editor = bubble.textEditor;
        bubble.addAndMakeVisible (editor);
        editor.setJustification (juce::Justification::centred);
        editor.setText ("0", juce::dontSendNotification);
        editor.addListener (&bubble);
        editor.setWantsKeyboardFocus (true);
        editor.setFont (juce::Font (14.0f, juce::Font::plain));
        editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff202020));

        if (popupParent != nullptr)
            popupParent->addChildComponent (bubble);
    }

    return editValueBubble.get();
}

void TorvixKnob::openValueEditor()
{
    if (parameter == nullptr)
        return;

    auto* bubble = getEditValueBubble();
    const auto text = parameter->getText (parameter->getValue(), 12);
    const auto w = editBubbleWidth > 0 ? editBubbleWidth : juce::jmax (getWidth(), 50);
    bubble->setBounds (getX() + (int) bubbleOffsetX - (w - getWidth()) / 2,
                       getY() + getHeight() + 5 + (int) bubbleOffsetY, w, 28);
    bubble->textEditor.setBounds (0, -2, w, 28);
    bubble->textEditor.setText (text, juce::dontSendNotification);
    bubble->repaint();

    if (bubbleOpacity >= bubble->getAlpha())
    {
        bubble->stopTimer();

        if (bubble->getAlpha() == 0.0f)
        {
            bubble->setVisible (true);
            bubble->animator.animateComponent (bubble, bubble->getBounds(), bubble->targetOpacity, 300, false, 1.0, 1.0);
        }
    }

    bubble->textEditor.selectAll();
    bubble->textEditor.grabKeyboardFocus();
}

void TorvixKnob::restartBubbleTimer()
{
    if (editValueBubble != nullptr)
        editValueBubble->startTimer (100);
}

void TorvixKnob::hideValueEditor (int delayMs, bool now)
{
    if (editValueBubble == nullptr)
        return;

    if (now)
        editValueBubble->timerExpired();
    else
        editValueBubble->startTimer (delayMs);
}

void TorvixKnob::hideBubbleKnobUnlessHovered()
{
    if (bubbleKnob == nullptr || isMouseOver (true))
        return;

    bubbleKnob->stopTimer();

    if (bubbleKnob->getAlpha() > 0.0f)
    {
        bubbleKnob->animator.animateComponent (bubbleKnob.get(), bubbleKnob->getBounds(), 0.0f, 20, true, 1.0, 1.0);
        bubbleKnob->setVisible (false);
    }
}

void TorvixKnob::deleteBubbles()
{
    bubbleKnob.reset();
    editValueBubble.reset();
}

//==================================================================================================
// Settings

void TorvixKnob::setShowNameWhenIdle (bool shouldShow)
{
    showNameWhenIdle = shouldShow;
    label.setText (showNameWhenIdle ? nameText : getTextFromValue (getValue()), juce::dontSendNotification);
}

void TorvixKnob::setNameText (const juce::String& text)
{
    nameText = text;

    if (showNameWhenIdle)
        label.setText (nameText, juce::dontSendNotification);
}

void TorvixKnob::setLabelTextColour (juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
}

void TorvixKnob::setLabelGlow (float radius, juce::Colour colour)
{
    labelGlow = std::make_unique<juce::GlowEffect>();
    labelGlow->setGlowProperties (radius, colour);
    label.setComponentEffect (labelGlow.get());
}

void TorvixKnob::setLabelEditable (bool editable)
{
    label.setEditable (false, editable, false);
}

void TorvixKnob::setValueFont (const juce::Font& font)
{
    valueFont = font;
    label.setFont (valueFont);
    drawingFont = valueFont.boldened();
    drawingFontHeight = -1.0f;
}

void TorvixKnob::stepFrame (bool forwards)
{
    if (lastFrame <= 0)
        return;

    const auto step = (getMaximum() - getMinimum()) / lastFrame;
    setValueAndRefreshText (getValue() + (forwards ? step : -step), juce::sendNotificationSync);
}

//==================================================================================================
// Mouse

void TorvixKnob::openMenu()
{
    rebuildMenu();
    showMenu();
}

void TorvixKnob::rebuildMenu()
{
    menu.clear();

    if (editValueEnabled)
    {
        menu.addItem (editValueItemId, juce::translate ("Edit Value"));

        if (! (midiLearnEnabled || parameterLockEnabled))
            return;

        menu.addSeparator();
    }

    if (midiLearnEnabled)
    {
        juce::PopupMenu learnItems;
        addMidiLearnItems (learnItems);
        menu.addSubMenu (juce::translate ("MIDI Learn"), learnItems);
        menu.addSeparator();
    }

    if (parameterLockEnabled)
    {
        juce::PopupMenu lockItems;
        addLockItems (lockItems);
        menu.addSubMenu (juce::translate ("Parameter Lock"), lockItems);
    }
}

void TorvixKnob::handleMenuResult (int itemId)
{
    if (itemId == editValueItemId)
        openValueEditor();
    else
        ControlProtocol::handleMenuResult (itemId);
}

void TorvixKnob::setParameterLockEnabled (bool enabled)
{
    parameterLockEnabled = enabled;

    if (! enabled)
        lockIcon.setVisible (false);

    updateLockIconVisibility();
}

void TorvixKnob::setRandomLockEnabled (bool enabled)
{
    randomLockEnabled = enabled;

    if (! enabled)
        randomLocked = false;
}

void TorvixKnob::setRandomLocked (bool locked)
{
    if (randomLockEnabled)
        randomLocked = locked;
}

void TorvixKnob::setMidiLearnEnabled (bool enabled)
{
    midiLearnEnabled = enabled;

    if (! enabled)
        midiLearnState = midiIdle;
}

void TorvixKnob::setMidiLearnCC (int cc)
{
    midiCC = cc;
    midiLearnState = cc == -1 ? midiIdle : midiLearned;
    rebuildMenu();
}

void TorvixKnob::setLockIconPosition (int x, int y)
{
    if (lockIcon.getParentComponent() == this)
        lockIcon.setTopLeftPosition (x, y);
    else
        lockIcon.setTopLeftPosition (getX() + x, getY() + y);
}

void TorvixKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);

    if (valueDisplayMode == 0)
        startTimer (labelTimer, 200);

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
        startTimer (labelTimer, 450);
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
    const auto mods = getEffectiveModifiers();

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
    else if (valueDisplayMode == 2 && ! getEffectiveModifiers().isShiftDown())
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
    if (valueDisplayMode == 0)
        refreshLabelText();

    const auto steps = parameter != nullptr && parameter->isDiscrete() ? parameter->getNumSteps() : 0;

    if (steps > 1)
    {
        if (wheel.deltaY == 0.0f)
            return;

        const auto step = 1.0 / (steps - 1);
        auto direction = wheel.deltaY > 0.0f ? 1.0 : -1.0;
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

//==================================================================================================
// Appearance

void TorvixKnob::visibilityChanged()
{
    juce::Slider::visibilityChanged();
    updateLockIconVisibility();
}

void TorvixKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    refreshMenuLookAndFeel();
    drawingFont = valueFont.boldened();
    drawingFontHeight = -1.0f;
}

void TorvixKnob::paint (juce::Graphics& g)
{
    const auto area = getFaceArea();
    auto proportion = 0.0;

    if (getMaximum() > getMinimum())
        proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));

    drawKnob (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), (float) proportion);
}

void TorvixKnob::drawKnob (juce::Graphics& g, float x, float y, float width, float height, float proportion)
{
    if (renderMode == 1)
    {
        auto faceStyle = style;

        if (isMouseOverOrDragging())
        {
            faceStyle.accentColour = faceStyle.accentColour.brighter (0.05f);
            faceStyle.pointerColour = faceStyle.pointerColour.brighter (0.05f);
        }

        VectorKnobFace::drawFace (g, faceStyle, isEnabled(), x, y, width, height, proportion);

        if (faceStyle.showValueText)
        {
            const auto text = parameter != nullptr ? parameter->getText ((float) getValue(), 4)
                                                   : getTextFromValue (getValue());
            VectorKnobFace::drawValueText (g, faceStyle, text, isEnabled(), x, y, width, height,
                                           drawingFont, drawingFontHeight);
        }

        return;
    }

    if (! filmstrip.isValid() || frameCount <= 0)
        return;

    const auto index = getFrameIndex (valueToProportionOfLength (getValue()));
    const auto sourceX = horizontalStrip ? index * frameWidth : 0;
    const auto sourceY = horizontalStrip ? 0 : index * frameHeight;
    const auto destination = juce::Rectangle<float> (x, y, width, height).toNearestInt();
    g.drawImage (filmstrip, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 sourceX, sourceY, frameWidth, frameHeight, false);
}

} // namespace torvix
