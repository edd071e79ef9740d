// TorvixSwitch: a small slide switch drawn in code for a bool parameter, on TorvixButton (so it
// has the lock menu, the badge and the wheel). Its blank pictures only size it.
//
// Threads: message thread only [message].
#pragma once

#include "TorvixButton.h"

namespace torvix
{

class TorvixSwitch : public TorvixButton
{
public:
    TorvixSwitch();

    /** Binds the parameter (may be null) and places the switch at (x, y); width and height are the
        picture size (at least 12), divided by imageScale on screen. */
    void setup (juce::AudioProcessorParameter* parameterToShow, int x, int y, int width, int height);

    /** The same without a parameter: the listener (may be null) receives the clicks. */
    void setupWithListener (juce::Button::Listener* listener, int x, int y, int width, int height);

    void setColours (juce::Colour offThumb, juce::Colour onThumb, juce::Colour innerTrack);
    void setOffThumbColour (juce::Colour);
    void setOnThumbColour (juce::Colour);
    void setInnerTrackColour (juce::Colour);
    void setOuterTrackColour (juce::Colour);
    void setDrawShadow (bool);

    /** New picture size (at least 12 each way). With applyNow, or when the switch already has a
        size, it is resized at its position. */
    void setSwitchSize (int width, int height, bool applyNow);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    static constexpr int minimumSize = 12;

    int switchWidth = 38;
    int switchHeight = 21;
    juce::Colour offThumbColour { 0xffc7bcab };
    juce::Colour onThumbColour { 0xff8f9f6e };
    juce::Colour innerTrackColour { 0xff181914 };
    juce::Colour outerTrackColour { 0xff050505 };
    bool drawShadow = true;   // the light rim below the track

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixSwitch)
};

} // namespace torvix
