// TorvixBubble: a small rounded speech bubble with one line of text, faded in and out by its
// owner (the About window shows it after repeated clicks on the logo). A click on the bubble
// fades it out. It sends a change message whenever it is faded in or out; nothing listens to it
// in this product.
//
// Threads: message thread only.
// Ownership: a member of its parent component.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvix
{

class TorvixBubble : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int fadeMs = 300;

    TorvixBubble();
    ~TorvixBubble() override;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    /** Repaints only when the font changes. */
    void setFont (const juce::Font& newFont);
    const juce::Font& getFont() const noexcept { return font; }

    /** True from a fade-in until the next fade-out. */
    bool isShown() const noexcept;

    /** Fade in or out over fadeMs, each followed by a change message. */
    void fadeIn();
    void fadeOut();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Font font { 14.0f };
    juce::String text;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixBubble)
};

} // namespace torvix
