// AboutWindow: the About panel, a light rounded card centred over the editor window with the
// maker's logo, the product name, the version line, four pairs of text lines and a notice. It
// fades in when shown and fades out at a click outside the logo. Repeated clicks on the logo
// reveal a speech bubble whose text changes at fixed click counts.
//
// Threads: message thread only.
// Ownership: a hidden child of the editor window, as large as the window; owns its logo, labels
// and bubble.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "TorvixBubble.h"

class AboutWindow : public juce::Component
{
public:
    static constexpr int cardWidth = 240;
    static constexpr int cardHeight = 360;
    static constexpr int fadeMs = 35;
    static constexpr int textLineCount = 8;
    static constexpr const char* bubbleStartText = "You are uncommonly curious!";

    AboutWindow();
    ~AboutWindow() override;

    /** Lays the content out, fades the window in and starts a new count of clicks; a bubble left
        shown is faded out. clicksToClose: clicks outside the logo that close the window. */
    void showWindow (int clicksToClose);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The card's top-left corner; the card is cardWidth x cardHeight. */
    juce::Point<int> getCardPosition() const noexcept { return { cardX, cardY }; }
    int getLogoClicks() const noexcept { return logoClicks; }
    torvix::TorvixBubble& getBubble() noexcept { return bubble; }
    juce::Drawable* getLogo() const noexcept { return logo.get(); }

private:
    void buildContent();
    void placeLabel (juce::Label& label, int y, int height, const juce::Font& font, const juce::String& text);
    void countLogoClick();
    bool isShown() const noexcept;

    std::unique_ptr<juce::Drawable> logo;
    juce::Label productLabel;
    juce::Label versionLabel;
    juce::Label textLabels[textLineCount];
    juce::Label noticeLabel;
    torvix::TorvixBubble bubble;
    juce::ComponentAnimator animator;
    int cardX = 1, cardY = 1;
    int outsideClicks = 0;
    int outsideClicksToClose = 1;
    int logoClicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
