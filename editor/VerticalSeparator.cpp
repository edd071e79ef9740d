/*
 * Draws two one-pixel lines over the full height, a dark one at x = 0 and a half-transparent light
 * one at x = 1. Each resize repaints the buffered image.
 */
#include "VerticalSeparator.h"

VerticalSeparator::VerticalSeparator()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void VerticalSeparator::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (0xff060606));
    g.drawLine (0.0f, 0.0f, 0.0f, h);
    g.setColour (juce::Colour (0xff383939).withAlpha (0.5f));
    g.drawLine (1.0f, 0.0f, 1.0f, h);
}

void VerticalSeparator::resized()
{
    repaint();
}
