/*
 * Draws and fades a one-line text bubble. It starts hidden and fully transparent, the animator
 * fades it in or out over fadeMs, and each fade is followed by a change message. A click on a
 * shown bubble fades it out.
 */
#include "TorvixBubble.h"

namespace torvix
{

TorvixBubble::TorvixBubble()
{
    setVisible (false);
    setAlpha (0.0f);
}

TorvixBubble::~TorvixBubble()
{
    // Passing false stops any running fade without jumping it to its end, so no animation is left
    // pointing at this component as it is destroyed.
    animator.cancelAllAnimations (false);
}

void TorvixBubble::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void TorvixBubble::setFont (const juce::Font& newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    repaint();
}

bool TorvixBubble::isShown() const noexcept
{
    return isVisible();
}

void TorvixBubble::fadeIn()
{
    animator.fadeIn (this, fadeMs);
    sendChangeMessage();
}

void TorvixBubble::fadeOut()
{
    animator.fadeOut (this, fadeMs);
    sendChangeMessage();
}

void TorvixBubble::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);

    // The fill is the bubble's own colour, never a parent's.
    g.setColour (findColour (juce::BubbleComponent::backgroundColourId, false));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (findColour (juce::BubbleComponent::outlineColourId, false));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    // The look-and-feel picks the typeface; a bare juce::Font would take the process default.
    g.setFont (juce::Font (getLookAndFeel().getTypefaceForFont (font)).withHeight (font.getHeight()));
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

void TorvixBubble::mouseDown (const juce::MouseEvent&)
{
    if (isShown())
        fadeOut();
}

} // namespace torvix
