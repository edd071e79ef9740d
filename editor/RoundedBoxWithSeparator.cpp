/*
 * Paints the split frame back to front: the rounded upper fill, the strip fill, the outer outline,
 * and last the dark separator line and inner outline, so no fill covers the lines.
 */
#include "RoundedBoxWithSeparator.h"

RoundedBoxWithSeparator::RoundedBoxWithSeparator()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void RoundedBoxWithSeparator::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto corner = (float) cornerSize;
    const auto strip = (float) stripHeight;
    // With h = 100 and the default 30-pixel strip, separatorY = 67; the upper fill runs from y = 1
    // with height 67, so it overlaps the strip by one pixel, which the separator line then covers.
    const float separatorY = h - strip - 3.0f;

    juce::Path top;
    // Only the top corners are rounded here and only the bottom ones for the strip, so the two
    // pieces meet square at the separator.
    top.addRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - strip - 3.0f, corner, corner, true, true, false, false);
    g.setColour (topFillColour);
    g.fillPath (top);

    juce::Path bottom;
    bottom.addRoundedRectangle (1.0f, separatorY, w - 2.0f, strip, corner, corner, false, false, true, true);
    g.setColour (stripFillColour);
    g.fillPath (bottom);

    g.setColour (outerOutlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, corner, 1.0f);

    g.setColour (innerOutlineColour);
    g.drawLine (1.0f, separatorY, w - 1.0f, separatorY);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, corner, 1.0f);
}
