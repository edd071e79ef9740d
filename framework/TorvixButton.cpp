#include "TorvixButton.h"

namespace torvix
{

namespace
{
constexpr int setupSize = 50;          // bounds given before the pictures size the button
constexpr float wheelThreshold = 0.01f;

} // namespace

TorvixButton::TorvixButton() : juce::ImageButton (juce::String()), ControlProtocol (static_cast<juce::Component&> (*this))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

TorvixButton::~TorvixButton()
{
    stopTimer();
}

//==============================================================================
void TorvixButton::installImages (const juce::Image& normalImage, const juce::Image& downImage)
{
    const auto none = juce::Colours::transparentBlack;
    setImages (true, true, true, normalImage, 1.0f, none, juce::Image(), 1.0f, none, downImage, 1.0f, none, 0.0f);
    imageWidth = normalImage.getWidth();
    imageHeight = normalImage.getHeight();
}

void TorvixButton::applyImageScale()
{
    imageScale = effectiveImageScale();
    setBounds (getX(), getY(), imageWidth / imageScale, imageHeight / imageScale);
    attachLockIcon();
}

void TorvixButton::setupWithAttachment (const juce::Image& normalImage, const juce::Image& downImage, int x, int y,
                                        juce::Button::Listener* listener)
{
    setBounds (x, y, setupSize, setupSize);
    installImages (normalImage, downImage);

    if (listener != nullptr)
        addListener (listener);

    setTriggeredOnMouseDown (true);
}

void TorvixButton::setupWithParameter (juce::AudioProcessorParameter* parameterToShow, const juce::Image& normalImage,
                                       const juce::Image& downImage, int x, int y)
{
    setBounds (x, y, setupSize, setupSize);
    installImages (normalImage, downImage);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);

    parameter = parameterToShow;

    if (parameter != nullptr)
    {
        parameterLockEnabled = true;
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
        setTitle (parameter->getName (50));
    }

    applyImageScale();
    refreshMenuLookAndFeel();
}

void TorvixButton::setImageScale (int scale)
{
    imageScale = scale;
    applyImageScale();
}

void TorvixButton::attachParameter (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
{
    if (buttonListener != nullptr)
        addListener (buttonListener);

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void TorvixButton::syncFromParameter()
{
    if (parameter != nullptr)
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
}

void TorvixButton::setLocked (bool shouldBeLocked)
{
    if (parameterLockEnabled)
        applyLockState (shouldBeLocked);
    else
        parameterLocked = true;
}

juce::Image TorvixButton::getStateImage() const
{
    return getToggleState() ? getDownImage() : getNormalImage();
}

void TorvixButton::endFlash()
{
    setToggleState (false, juce::dontSendNotification);
    stopTimer();
}

void TorvixButton::timerCallback()
{
    endFlash();
}

//==============================================================================
void TorvixButton::writeTrigger (float value)
{
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}

void TorvixButton::mouseDown (const juce::MouseEvent& e)
{
    pressOpenedMenu = handleMenuPress (e);

    if (pressOpenedMenu)
        return;

    // A momentary button shows its down picture while pressed (and flashes after the release).
    if (! getClickingTogglesState())
        setToggleState (true, juce::dontSendNotification);

    if (momentaryTrigger)
    {
        setToggleState (true, juce::dontSendNotification);
        writeTrigger (1.0f);
    }

    juce::ImageButton::mouseDown (e);
}

void TorvixButton::mouseUp (const juce::MouseEvent& e)
{
    // The release belongs to its press: after a menu click (or an ignored one) nothing happens.
    // Deciding by the press rather than by the buttons held now keeps a command button from
    // staying drawn as pressed when another button or ctrl is held at the release.
    const bool menuRelease = pressOpenedMenu;
    pressOpenedMenu = false;

    if (! menuRelease)
    {
        if (! getClickingTogglesState())
            startTimer (flashMilliseconds);

        if (momentaryTrigger)
        {
            juce::Timer::callAfterDelay (triggerReleaseMilliseconds,
                                         [safeThis = juce::Component::SafePointer<TorvixButton> (this)]
                                         {
                                             if (safeThis == nullptr)
                                                 return;

                                             safeThis->setToggleState (false, juce::sendNotification);
                                             safeThis->writeTrigger (0.0f);
                                         });
        }
    }

    juce::ImageButton::mouseUp (e);
}

void TorvixButton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only a button that toggles follows the wheel: a command button would fire its command on
    // every scroll and stay drawn as pressed.
    if (! isEnabled() || ! getClickingTogglesState())
    {
        juce::ImageButton::mouseWheelMove (e, wheel);
        return;
    }

    // The sideways deltas follow JUCE's slider (negated). JUCE's X11 layer delivers no sideways
    // wheel at all, so on Linux only deltaY arrives; the sideways path is left as it is.
    if (wheel.deltaY > wheelThreshold || wheel.deltaX < -wheelThreshold)
        setToggleState (true, juce::sendNotification);
    else if (wheel.deltaY < -wheelThreshold || wheel.deltaX > wheelThreshold)
        setToggleState (false, juce::sendNotification);
}

void TorvixButton::lookAndFeelChanged()
{
    juce::ImageButton::lookAndFeelChanged();
    refreshMenuLookAndFeel();
}

bool TorvixButton::keyPressed (const juce::KeyPress&)
{
    return false;
}

} // namespace torvix
