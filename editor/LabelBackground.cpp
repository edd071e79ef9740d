/*
 * Paints a translucent rounded plate inset one pixel on each side, cached as an image and
 * repainted whenever its size changes so the plate follows the new bounds.
 */
#include "LabelBackground.h"

LabelBackground::LabelBackground()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void LabelBackground::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff404040).withAlpha (0.57f));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 5.0f);
}

void LabelBackground::resized()
{
    repaint();
}
