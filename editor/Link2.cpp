/*
 * Draws a line along the bottom and up the right edge, with a dot at its left end; coordinates
 * follow the size and the drawing is cached as an image.
 */
#include "Link2.h"

Link2::Link2()
{
    setBufferedToImage (true);
}

void Link2::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    juce::Path line;
    line.startNewSubPath (4.0f, h - 3.0f);
    line.lineTo (w - 2.0f, h - 3.0f);
    line.lineTo (w - 2.0f, 2.0f);

    g.setColour (juce::Colour (0xffacb4b8));
    g.strokePath (line, juce::PathStrokeType (1.25f));
    g.fillEllipse (2.0f, h - 5.0f, 4.0f, 4.0f);
}
