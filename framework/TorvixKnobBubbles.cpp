// TorvixKnob: creating, placing, showing and hiding the value popup, the own bubble and the value
// editor.
#include "PopupDisplayComponent.h"
#include "TorvixBubbleEditValueKnob.h"
#include "TorvixBubbleKnob.h"

namespace torvix
{

//==================================================================================================
// Bubbles and value editor

TorvixKnob::PopupDisplayComponent* TorvixKnob::getPopupDisplay()
{
    // The popup is made on first use and kept until deletePopupDisplay; mouseDown in display mode
    // 1 shows it only while it is null, so deleting it lets the next press show it again.
    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<PopupDisplayComponent> (*this);

        // With popupInParent false or no popup parent, the popup is created but added to no
        // component here.
        if (popupInParent && popupParent != nullptr)
            popupParent->addChildComponent (*popupDisplay);
    }

    return popupDisplay.get();
}

void TorvixKnob::showPopupDisplay (bool repaintTwice)
{
    auto* popup = getPopupDisplay();
    popup->setVisible (true);
    popup->setText (getTextFromValue (getValue()));
    popup->setPosition (this, popupDistance, popupArrowLength);
    popup->repaint();

    if (repaintTwice)
        popup->repaint();
}

void TorvixKnob::deletePopupDisplay()
{
    popupDisplay.reset();
}

TorvixKnob::TorvixBubbleKnob* TorvixKnob::getBubbleKnob()
{
    if (bubbleKnob == nullptr)
    {
        bubbleKnob = std::make_unique<TorvixBubbleKnob> (*this);
        // The bubble starts hidden and fully transparent, and takes no clicks. targetOpacity is
        // copied from bubbleOpacity only here, so a later setBubbleOpacity does not change the
        // fade target of a bubble that already exists.
        bubbleKnob->setAlwaysOnTop (true);
        bubbleKnob->setLookAndFeel (&getLookAndFeel());
        bubbleKnob->setAlpha (0.0f);
        bubbleKnob->setVisible (false);
        bubbleKnob->setInterceptsMouseClicks (false, false);
        bubbleKnob->targetOpacity = bubbleOpacity;

        if (popupInParent && popupParent != nullptr)
            popupParent->addChildComponent (*bubbleKnob);
    }

    return bubbleKnob.get();
}

void TorvixKnob::showBubbleKnob (bool quick)
{
    auto* bubble = getBubbleKnob();
    bubble->animator.cancelAnimation (bubble, true);
    bubble->text = getTextFromValue (getValue());

    // The bubble is centred under the knob with about 10 px padding each side, 5 px below the knob
    // plus the offset. For example, with text width 40 and knob width 60 the bubble is 61 px wide
    // and its left edge sits at the knob's x.
    const auto t = bubble->font.getStringWidth (bubble->text);
    const auto h = (int) (bubble->font.getHeight() * 1.6f);
    bubble->setBounds (getX() + (int) bubbleOffsetX + (getWidth() - t - 20) / 2,
                       getY() + getHeight() + 5 + (int) bubbleOffsetY,
                       t + 21, h + 3);
    bubble->repaint();

    // While the bubble is below bubbleOpacity, its hide timer is stopped. Only a bubble at alpha 0
    // is made visible and faded in, over 10 ms when quick, else 300 ms; a bubble already shown
    // just takes the new text and bounds.
    if (bubbleOpacity > bubble->getAlpha())
    {
        bubble->stopTimer();

        if (bubble->getAlpha() == 0.0f)
        {
            bubble->setVisible (true);
            bubble->animator.animateComponent (bubble, bubble->getBounds(), bubble->targetOpacity,
                                               quick ? 10 : 300, false, 1.0, 1.0);
        }
    }
}

TorvixKnob::TorvixBubbleEditValueKnob* TorvixKnob::getEditValueBubble()
{
    if (editValueBubble == nullptr)
    {
        editValueBubble = std::make_unique<TorvixBubbleEditValueKnob> (*this);
        auto& bubble = *editValueBubble;
        bubble.setAlwaysOnTop (true);
        bubble.setLookAndFeel (&getLookAndFeel());
        bubble.setAlpha (0.0f);
        bubble.setVisible (false);
        bubble.setWantsKeyboardFocus (true);

        auto& editor = bubble.textEditor;
        bubble.addAndMakeVisible (editor);
        editor.setJustification (juce::Justification::centred);
        editor.setText ("0", juce::dontSendNotification);
        editor.addListener (&bubble);
        editor.setWantsKeyboardFocus (true);
        editor.setFont (juce::Font (14.0f, juce::Font::plain));
        editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff202020));

        if (popupParent != nullptr)
            popupParent->addChildComponent (bubble);
    }

    return editValueBubble.get();
}

void TorvixKnob::openValueEditor()
{
    if (parameter == nullptr)
        return;

    auto* bubble = getEditValueBubble();

    // End a running fade first: a fade-out from the last close keeps the bubble hidden at its old
    // alpha, which the check below would take for shown, and would then leave it hidden.
    bubble->animator.cancelAnimation (bubble, true);

    // The parameter's own text for its current value, at most 12 characters long.
    const auto text = parameter->getText (parameter->getValue(), 12);
    // Without a set width the bubble takes the knob's width but at least 50 px. For a 40 px knob,
    // w is 50 and the bubble starts 5 px left of the knob, so it stays centred.
    const auto w = editBubbleWidth > 0 ? editBubbleWidth : juce::jmax (getWidth(), 50);
    bubble->setBounds (getX() + (int) bubbleOffsetX - (w - getWidth()) / 2,
                       getY() + getHeight() + 5 + (int) bubbleOffsetY, w, 28);
    bubble->textEditor.setBounds (0, -2, w, 28);
    bubble->textEditor.setText (text, juce::dontSendNotification);
    bubble->repaint();

    // Unlike showBubbleKnob this compares with >=, so a pending hide is also stopped when the
    // bubble already stands at bubbleOpacity.
    if (bubbleOpacity >= bubble->getAlpha())
    {
        bubble->stopTimer();

        if (bubble->getAlpha() == 0.0f)
        {
            bubble->setVisible (true);
            bubble->animator.animateComponent (bubble, bubble->getBounds(), bubble->targetOpacity, 300, false, 1.0, 1.0);
        }
    }

    // Selecting all lets the first keystroke replace the shown value.
    bubble->textEditor.selectAll();
    bubble->textEditor.grabKeyboardFocus();
}

void TorvixKnob::restartBubbleTimer()
{
    // Only an existing editor bubble is touched; none is created here, and the same holds for
    // hideValueEditor.
    if (editValueBubble != nullptr)
        editValueBubble->startTimer (100);
}

void TorvixKnob::hideValueEditor (int delayMs, bool now)
{
    if (editValueBubble == nullptr)
        return;

    // With now set, the bubble's expiry runs at once and delayMs is ignored.
    if (now)
        editValueBubble->timerExpired();
    else
        editValueBubble->startTimer (delayMs);
}

void TorvixKnob::hideBubbleKnobUnlessHovered()
{
    // The bubble is kept while the mouse is over the knob or any of its child components.
    if (bubbleKnob == nullptr || isMouseOver (true))
        return;

    bubbleKnob->stopTimer();

    if (bubbleKnob->getAlpha() > 0.0f)
    {
        bubbleKnob->animator.animateComponent (bubbleKnob.get(), bubbleKnob->getBounds(), 0.0f, 20, true, 1.0, 1.0);
        bubbleKnob->setVisible (false);
    }
}

void TorvixKnob::deleteBubbles()
{
    // The value popup of display mode 1 is not deleted here; deletePopupDisplay removes it
    // separately.
    bubbleKnob.reset();
    editValueBubble.reset();
}

} // namespace torvix
