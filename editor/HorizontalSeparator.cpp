/*
 * Draws a rule across the full width with a half-transparent second line one pixel below it;
 * cached as an image and repainted on every resize so the lines follow the new width.
 */
#include "HorizontalSeparator.h"

HorizontalSeparator::HorizontalSeparator()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void HorizontalSeparator::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();

    g.setColour (juce::Colour (0xff060606));
    g.drawLine (0.0f, 0.0f, w, 0.0f);
    g.setColour (juce::Colour (0xff383939).withAlpha (0.5f));
    g.drawLine (0.0f, 1.0f, w, 1.0f);
}

void HorizontalSeparator::resized()
{
    repaint();
}
