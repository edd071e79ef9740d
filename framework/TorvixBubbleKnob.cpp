/*
 * Paints the knob's value bubble in the knob's bubble colours, using the slider popup font taken
 * from the knob's look-and-feel at construction, and fades it out when its timer expires.
 */
#include "TorvixBubbleKnob.h"

namespace torvix
{

TorvixKnob::TorvixBubbleKnob::TorvixBubbleKnob (TorvixKnob& owner)
    : knob (owner),
      font (owner.getLookAndFeel().getSliderPopupFont (owner)),
      targetOpacity (owner.bubbleOpacity)
{
}

void TorvixKnob::TorvixBubbleKnob::paint (juce::Graphics& g)
{
    // With hideBubble set, nothing is painted, not even the frame, though the bubble keeps its
    // place.
    if (knob.hideBubble)
        return;

    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (knob.findColour (juce::BubbleComponent::backgroundColourId, false));
    g.fillRoundedRectangle (box, 9.0f);
    g.setColour (knob.findColour (juce::BubbleComponent::outlineColourId, false));
    g.drawRoundedRectangle (box, 9.0f, 1.0f);
    g.setFont (font);
    g.setColour (knob.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

void TorvixKnob::TorvixBubbleKnob::timerExpired()
{
    stopTimer();

    if (getAlpha() > 0.0f)
    {
        animator.animateComponent (this, getBounds(), 0.0f, 300, true, 1.0, 1.0);
        // Hiding right after starting the proxy fade leaves the snapshot to finish fading.
        setVisible (false);
    }
}

} // namespace torvix
