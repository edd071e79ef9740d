/*
 * Paints a two-level bar: the main fill, then a lighter outline, then the lighter second fill,
 * which is drawn last and so lies over both.
 */
#include "LoadingProgress.h"

LoadingProgress::LoadingProgress()
{
    setInterceptsMouseClicks (false, false);
}

void LoadingProgress::paint (juce::Graphics& g)
{
    if (progress >= 1.0)
        return;

    // The one-pixel inset keeps the outline inside the bounds, and the fills scale this width: a
    // progress of 0.5 on a 200-wide bar fills 99 pixels.
    const auto w = (float) getWidth() - 2.0f;
    const auto h = (float) getHeight() - 2.0f;
    const juce::Colour colour (0xff727a81);

    g.setColour (colour);
    g.fillRoundedRectangle (1.0f, 1.0f, w * (float) progress, h, 4.0f);
    g.setColour (colour.brighter (0.16f));
    g.drawRoundedRectangle (1.0f, 1.0f, w, h, 4.0f, 1.0f);
    g.setColour (colour.brighter (0.4f));
    g.fillRoundedRectangle (1.0f, 1.0f, w * (float) secondProgress, h, 4.0f);
}
