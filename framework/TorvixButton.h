// TorvixButton: an image button on the control protocol. Command buttons (no parameter) are
// momentary: they show their down picture while pressed and 80 ms after the release. Parameter
// buttons toggle, show the parameter's state and offer the lock menu. Pictures are drawn at
// imageScale times the component size (1 to 3).
//
// The editor window is the button's juce::Button::Listener and writes the parameter when it is
// clicked; the button itself writes the parameter only in momentaryTrigger mode.
//
// Threads: message thread only [message]. Owned by the window; the lock badge lives in the
// window as a child but is owned by the button.
#pragma once

#include "ControlProtocol.h"

namespace torvix
{

class TorvixButton : public juce::ImageButton, public ControlProtocol, public juce::Timer
{
public:
    TorvixButton();
    ~TorvixButton() override;

    /** A momentary command button without parameter at (x, y), as large as the normal picture;
        the listener, when not null, receives its clicks. */
    void setupWithAttachment (const juce::Image& normalImage, const juce::Image& downImage, int x, int y,
                              juce::Button::Listener* listener);

    /** A toggling button showing the parameter (may be null) at (x, y), sized by imageScale. */
    void setupWithParameter (juce::AudioProcessorParameter* parameterToShow, const juce::Image& normalImage,
                             const juce::Image& downImage, int x, int y);

    /** Image pixels per component pixel, 1 to 3 (anything else counts as 1); resizes the button. */
    void setImageScale (int scale);

    /** Registers the window for clicks and for the lock messages; either may be null. */
    void attachParameter (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener);

    /** Toggle state = parameter value > 0.5, without notification; nothing without a parameter. */
    void syncFromParameter() override;

    /** Without the lock feature a button counts as locked after any lock operation. */
    void setLocked (bool shouldBeLocked) override;

    /** The picture for the present toggle state. */
    virtual juce::Image getStateImage() const;

    /** Ends a command button's flash: toggle state off without notification. */
    virtual void endFlash();

    int imageScale = 1;    // image pixels per component pixel
    int imageWidth = 1;    // size of the normal picture last set, in image pixels
    int imageHeight = 1;
    bool momentaryTrigger = false;   // press writes 1 to the parameter, 100 ms after release 0

    static constexpr int flashMilliseconds = 80;
    static constexpr int triggerReleaseMilliseconds = 100;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress&) override;

protected:
    /** imageScale when it lies in 1..3, else 1. */
    int effectiveImageScale() const noexcept { return imageScale >= 1 && imageScale <= 3 ? imageScale : 1; }

    /** Installs both pictures, resizes the button to the normal one and records its size. */
    void installImages (const juce::Image& normalImage, const juce::Image& downImage);

    /** Bounds = picture size / imageScale at the present position; the badge follows. */
    void applyImageScale();

private:
    void timerCallback() override;
    void writeTrigger (float value);

    bool pressOpenedMenu = false;   // the last press was a menu click: its release does nothing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixButton)
};

} // namespace torvix
