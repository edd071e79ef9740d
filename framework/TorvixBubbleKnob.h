// TorvixKnob::TorvixBubbleKnob: the knob's own value bubble (display mode 2), a rounded label
// under the knob that fades in while the knob is touched and fades out through its timer (500 ms
// after mouse-up or mouse-exit, 600 ms after a wheel turn or double-click). Created on first use
// and owned by the knob; it lets clicks pass through. [message]
#pragma once

#include "TorvixKnob.h"

namespace torvix
{

class TorvixKnob::TorvixBubbleKnob : public juce::Component,
                                     public juce::Timer
{
public:
    explicit TorvixBubbleKnob (TorvixKnob& owner);

    void paint (juce::Graphics&) override;
    void timerCallback() override { timerExpired(); }

    /** Fades the bubble out over 300 ms and hides it. */
    virtual void timerExpired();

    juce::ComponentAnimator animator;
    TorvixKnob& knob;
    juce::Font font;
    juce::String text;
    float targetOpacity;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixBubbleKnob)
};

} // namespace torvix
