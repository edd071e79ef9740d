/*
 * Paints a rounded badge inset by one pixel, then the count centred on one line within a two-pixel
 * inset. A count of zero or less paints nothing.
 */
#include "TorvixTopNotificationAmount.h"

namespace torvix
{

TorvixTopNotificationAmount::TorvixTopNotificationAmount()
{
    setInterceptsMouseClicks (false, false);
}

void TorvixTopNotificationAmount::paint (juce::Graphics& g)
{
    if (count <= 0)
        return;

    const int w = getWidth();
    const int h = getHeight();

    g.setColour (badgeColour);
    // jmax keeps the sizes at zero or above when the badge is narrower or shorter than two pixels.
    g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, w - 2), (float) juce::jmax (0, h - 2), (float) cornerSize);

    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.setColour (textColour);
    g.drawFittedText (juce::String (count), 2, 2, juce::jmax (0, w - 4), juce::jmax (0, h - 4),
                      juce::Justification::centred, 1, 0.0f);
}

} // namespace torvix
