/*
 * Paints a translucent rounded cover over its whole bounds, cached as an image, and passes every
 * click through.
 */
#include "DisabledOverlay.h"

DisabledOverlay::DisabledOverlay()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void DisabledOverlay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff191b1c).withAlpha (0.585f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
}
