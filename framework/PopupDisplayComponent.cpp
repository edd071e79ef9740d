/*
 * Draws the knob's value bubble: its size comes from the popup font and the text, the text is
 * painted centred in the tooltip text colour, and the timer hands deletion back to the owning
 * knob.
 */
#include "PopupDisplayComponent.h"

namespace torvix
{

TorvixKnob::PopupDisplayComponent::PopupDisplayComponent (TorvixKnob& owner)
    : knob (owner)
{
    auto& lnf = owner.getLookAndFeel();
    font = lnf.getSliderPopupFont (owner);
    setAlwaysOnTop (true);
    setAllowedPlacement (lnf.getSliderPopupPlacement (owner));
    setLookAndFeel (&lnf);
    setAlpha (owner.bubbleOpacity);
    setAllowedPlacement (owner.popupPlacement);
}

void TorvixKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    // The text width gets 18 pixels of padding, and the height is 1.6 times the font height, so a
    // 15-pixel font gives a 24-pixel bubble.
    width = font.getStringWidth (text) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void TorvixKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (knob.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

void TorvixKnob::PopupDisplayComponent::timerExpired()
{
    stopTimer();
    knob.deletePopupDisplay();   // destroys this object: nothing may follow
}

} // namespace torvix
