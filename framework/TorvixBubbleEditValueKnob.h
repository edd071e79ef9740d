// TorvixKnob::TorvixBubbleEditValueKnob: the "Edit Value" bubble, a rounded text field under the
// knob in which the user types a value. Return applies a text the parameter understands and keeps
// the field open with the result selected; a text it does not understand changes nothing and
// stays selected for correction. Escape closes it after 250 ms, losing the focus after 500 ms.
// Created on first use and owned by the knob. [message]
#pragma once

#include "TorvixKnob.h"

namespace torvix
{

class TorvixKnob::TorvixBubbleEditValueKnob : public juce::Component,
                                              public juce::Timer,
                                              public juce::TextEditor::Listener
{
public:
    explicit TorvixBubbleEditValueKnob (TorvixKnob& owner);
    ~TorvixBubbleEditValueKnob() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override { timerExpired(); }

    /** Fades the bubble out over 300 ms and hides it. */
    virtual void timerExpired();
    virtual void onTextChanged();
    virtual void onReturnKey();
    virtual void onEscapeKey();
    virtual void onFocusLost();

    // juce::TextEditor::Listener
    void textEditorTextChanged (juce::TextEditor&) override { onTextChanged(); }
    void textEditorReturnKeyPressed (juce::TextEditor&) override { onReturnKey(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { onEscapeKey(); }
    void textEditorFocusLost (juce::TextEditor&) override { onFocusLost(); }

    TorvixKnob& knob;
    juce::TextEditor textEditor;
    float targetOpacity;
    juce::ComponentAnimator animator;

private:
    void selectForTyping();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixBubbleEditValueKnob)
};

} // namespace torvix
