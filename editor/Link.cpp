/*
 * Draws two mirrored legs, each a short stroke along the top turning down, with a dot under each
 * leg's end. All coordinates follow the component's size, and the drawing is cached as an image.
 */
#include "Link.h"

Link::Link()
{
    setBufferedToImage (true);
}

void Link::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    juce::Path legs;
    legs.startNewSubPath (6.0f, 2.0f);
    legs.lineTo (2.0f, 2.0f);
    legs.lineTo (2.0f, h - 5.0f);
    legs.startNewSubPath (w - 6.0f, 2.0f);
    legs.lineTo (w - 2.0f, 2.0f);
    legs.lineTo (w - 2.0f, h - 5.0f);

    g.setColour (juce::Colour (0xffacb4b8));
    g.strokePath (legs, juce::PathStrokeType (1.25f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // Each 4-pixel dot is centred on x = 2 or x = w - 2, the two legs' x positions.
    g.fillEllipse (0.0f, h - 5.0f, 4.0f, 4.0f);
    g.fillEllipse (w - 4.0f, h - 5.0f, 4.0f, 4.0f);
}
