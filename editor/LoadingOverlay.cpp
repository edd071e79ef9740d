/*
 * Paints the loading panel: a translucent fill, the word Loading followed by animated dots, and a
 * dashed frame that DragAndDropOverlay reuses. Each timer tick adds one dot and repaints, so the
 * dots move only while the timer runs.
 */
#include "LoadingOverlay.h"

namespace torvix
{

LoadingOverlay::LoadingOverlay()
{
    setAlwaysOnTop (true);
}

void LoadingOverlay::paintDashedFrame (juce::Graphics& g, float w, float h, float thickness)
{
    // Dashes and gaps are 12 pixels each. Each side lies 7 pixels in from the edges and restarts
    // the dash pattern at its own corner.
    const float dashes[] = { 12.0f, 12.0f };
    const juce::Line<float> sides[] = { { 7.0f, 7.0f, w - 7.0f, 7.0f },
                                        { w - 7.0f, 7.0f, w - 7.0f, h - 7.0f },
                                        { w - 7.0f, h - 7.0f, 7.0f, h - 7.0f },
                                        { 7.0f, h - 7.0f, 7.0f, 7.0f } };

    for (const auto& side : sides)
        g.drawDashedLine (side, dashes, 2, thickness, 0);
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (juce::Colour (0xffd2d2d2).darker (0.04f).withAlpha (0.55f));

    g.setFont (50.0f);
    g.setColour (juce::Colour (0xff202020).brighter (0.15f));
    // The word ends 50 pixels right of centre and the dots start there, so the word stays still as
    // the dots change.
    g.drawText (juce::translate ("Loading"), 0, h / 2 - 25, w / 2 + 50, 50, juce::Justification::centredRight, true);
    g.drawText (dots, w / 2 + 50, h / 2 - 25, w / 2, 50, juce::Justification::centredLeft, true);

    paintDashedFrame (g, (float) w, (float) h, 5.0f);
}

void LoadingOverlay::timerCallback()
{
    // A tick that would make a fourth dot empties the string instead, so at most three dots are
    // ever drawn.
    dots << ".";

    if (dots.length() > 3)
        dots = {};

    repaint();
}

} // namespace torvix
