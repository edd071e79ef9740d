#include "DragAndDropOverlay.h"

#include "LoadingOverlay.h"

DragAndDropOverlay::DragAndDropOverlay()
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);   // above the section's captions and the controls' lock badges
}

void DragAndDropOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (juce::Colour (0xff191b1c).withAlpha (0.885f));

    g.setFont (22.0f);
    g.setColour (juce::Colour (0xffd2d2d2).brighter (0.05f));
    g.drawText (juce::translate ("Drop to add a gesture"), 0, h / 2 - 25, w, 50, juce::Justification::centred, true);

    torvix::LoadingOverlay::paintDashedFrame (g, (float) w, (float) h, 4.0f);
}
