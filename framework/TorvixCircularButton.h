// TorvixCircularButton: a round push button drawn in code with a vector icon (power, music note,
// S-curve, information mark, play/stop), on TorvixButton. It toggles; its blank pictures only
// size it.
//
// Threads: message thread only [message].
#pragma once

#include "TorvixButton.h"

namespace torvix
{

class TorvixCircularButton : public TorvixButton
{
public:
    enum IconStyle { powerIcon = 0, musicNoteIcon = 1, sCurveIcon = 2, informationIcon = 3, playStopIcon = 4 };

    TorvixCircularButton();

    /** Binds the parameter (may be null) and places the button at (x, y) with the icon style and
        a diameter of at least 18 picture pixels. */
    void setup (juce::AudioProcessorParameter* parameterToShow, int x, int y, int style, int newDiameter);

    /** The same without a parameter: the listener (may be null) receives the clicks. */
    void setupWithListener (juce::Button::Listener* listener, int x, int y, int style, int newDiameter);

    void setIconStyle (int style);

    /** At least 18; with applyNow the button is resized at its position and the badge follows. */
    void setDiameter (int newDiameter, bool applyNow);

    void setAccentColour (juce::Colour);
    void clearAccentColour();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    static constexpr int minimumDiameter = 18;
    static constexpr juce::uint32 defaultAccent = 0xfff6b36d;

    int diameter = 20;   // in picture pixels
    int iconStyle = powerIcon;
    juce::Colour accentColour { defaultAccent };
    bool hasAccentColour = false;

private:
    /** Style, diameter and size of a setup; returns the picture side. */
    int prepareSetup (int style, int newDiameter);

    /** The picture side: the diameter made odd, so the face has a centre pixel. */
    int pictureSize() const noexcept { return diameter % 2 == 0 ? diameter + 1 : diameter; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixCircularButton)
};

} // namespace torvix
