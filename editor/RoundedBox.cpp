#include "RoundedBox.h"

namespace torvix
{

RoundedBox::RoundedBox()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void RoundedBox::paintBox (juce::Graphics& g, float w, float h, int cornerSize,
                           juce::Colour fill, juce::Colour innerOutline, juce::Colour outerOutline)
{
    const auto corner = (float) cornerSize;

    g.setColour (fill);
    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, corner);

    // The outer outline is one pixel taller, so it shows as a lighter line under the bottom edge.
    g.setColour (outerOutline);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, corner, 1.0f);
    g.setColour (innerOutline);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, corner, 1.0f);
}

void RoundedBox::paint (juce::Graphics& g)
{
    paintBox (g, (float) getWidth(), (float) getHeight(), cornerSize, fillColour, innerOutlineColour, outerOutlineColour);
}

} // namespace torvix
