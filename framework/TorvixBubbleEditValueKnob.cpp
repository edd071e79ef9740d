/*
 * Handles the typed-value bubble of a knob. Its text editor reports Return, Escape and focus loss
 * here. Return writes a parsed value to the knob's parameter, while Escape or focus loss only
 * start the timer whose expiry fades the bubble away.
 */
#include "TorvixBubbleEditValueKnob.h"

namespace torvix
{

TorvixKnob::TorvixBubbleEditValueKnob::TorvixBubbleEditValueKnob (TorvixKnob& owner)
    : knob (owner),
      textEditor ({}, 0),
      targetOpacity (owner.bubbleOpacity)
{
}

TorvixKnob::TorvixBubbleEditValueKnob::~TorvixBubbleEditValueKnob()
{
    // The editor is a member that is destroyed after this body, so the bubble stops listening to
    // it first.
    textEditor.removeListener (this);
}

void TorvixKnob::TorvixBubbleEditValueKnob::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (knob.findColour (juce::BubbleComponent::backgroundColourId, false));
    g.fillRoundedRectangle (box, 9.0f);
    g.setColour (knob.findColour (juce::BubbleComponent::outlineColourId, false));
    g.drawRoundedRectangle (box, 9.0f, 1.0f);
}

void TorvixKnob::TorvixBubbleEditValueKnob::timerExpired()
{
    stopTimer();

    if (getAlpha() > 0.0f)
    {
        animator.animateComponent (this, getBounds(), 0.0f, 300, true, 1.0, 1.0);
        // The animator fades a proxy snapshot, so hiding the real bubble at once does not cut the
        // visible fade short.
        setVisible (false);
    }
}

void TorvixKnob::TorvixBubbleEditValueKnob::onTextChanged() {}

void TorvixKnob::TorvixBubbleEditValueKnob::onReturnKey()
{
    auto* parameter = knob.parameter;

    if (parameter == nullptr)
        return;

    // A text the parameter does not understand is left in place for correction: writing what the
    // parameter makes of it would, for a choice, silently select its first item.
    if (const auto value = parseValueText (*parameter, textEditor.getText()))
    {
        parameter->setValueNotifyingHost (*value);
        // Reads the stored value back as the parameter's own text, at most 12 characters, so the
        // field shows what was actually applied.
        textEditor.setText (parameter->getText (parameter->getValue(), 12), juce::dontSendNotification);
    }

    // Reached whether the text was applied or rejected, so the field keeps the focus with its text
    // selected for the next entry.
    selectForTyping();
}

void TorvixKnob::TorvixBubbleEditValueKnob::onEscapeKey()
{
    startTimer (250);
}

void TorvixKnob::TorvixBubbleEditValueKnob::onFocusLost()
{
    startTimer (500);
}

void TorvixKnob::TorvixBubbleEditValueKnob::selectForTyping()
{
    textEditor.grabKeyboardFocus();
    textEditor.selectAll();
}

} // namespace torvix
