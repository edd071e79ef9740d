// TorvixKnob::PopupDisplayComponent: the JUCE-style value bubble of display mode 1. The knob
// creates it on first touch and owns it; its timer (started 500 ms after mouse-up or mouse-exit)
// asks the knob to delete it, so the next touch builds a fresh one. [message]
#pragma once

#include "TorvixKnob.h"

namespace torvix
{

class TorvixKnob::PopupDisplayComponent : public juce::BubbleComponent,
                                          public juce::Timer
{
public:
    explicit PopupDisplayComponent (TorvixKnob& owner);

    void setText (const juce::String& newText) { text = newText; }
    const juce::String& getText() const noexcept { return text; }

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;
    void timerCallback() override { timerExpired(); }

    /** Deletes this popup through the knob. */
    virtual void timerExpired();

private:
    TorvixKnob& knob;
    juce::Font font;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
};

} // namespace torvix
