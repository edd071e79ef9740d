/*
 * Draws a centred card holding a logo, labels and a hidden bubble. Every resize recomputes the
 * card corner and rebuilds the content at offsets from it. mouseDown sorts each click into one of
 * three zones: the logo band counts toward the bubble, the bubble hides itself, and any other spot
 * counts toward closing. showWindow lays the card out again and restarts both counts before fading
 * in.
 */
#include "AboutWindow.h"

#include "BinaryData.h"
#include "PluginNotifications.h"

namespace
{
const char* const productName = "Quirvale";

// The four pairs of lines below the version: a bold heading over a plain line.
const char* const textLines[AboutWindow::textLineCount] = {
    "Developed by",   "Orvalis",
    "Spaces recorded in", "Baia, Bacoli and Livorno, Italy",
    "Plug-in format", "CLAP 1.2.7 for Linux x86-64",
    "Support",        "support@orvalis.com",
};

const char* const noticeText = "\xc2\xa9 2026 Orvalis. All rights reserved.\nwww.orvalis.com";

// The logo band: clicks here are counted and never close the window.
constexpr int logoBandTop = 10;      // exclusive, below the card's top
// The band spans card rows 11 to 59, the area given to the logo drawable in buildContent.
constexpr int logoBandBottom = 59;   // inclusive

// Bubble texts by logo click count; the bubble itself appears at bubbleShowClicks.
constexpr int bubbleShowClicks = 4;

struct BubbleText
{
    int clicks;
    const char* text;
};

// Matched only on an exact count, so counts without an entry keep the current text, and from 43 on
// the text stays put.
const BubbleText bubbleTexts[] = {
    { 6, "Look behind you,\na Three-Headed Monkey!" },
    { 8, "Banana Hammock." },
    { 10, "What happens if you\nclick it 42 times?" },
    { 38, "The answer is..." },
    { 42, "42" },
};
} // namespace

//==============================================================================
AboutWindow::AboutWindow()
{
    setAlwaysOnTop (true);
    bubble.setAlwaysOnTop (true);
}

AboutWindow::~AboutWindow()
{
    // Passing false stops the fades without first jumping the components to their end states.
    animator.cancelAllAnimations (false);
    bubble.removeMouseListener (this);
}

void AboutWindow::showWindow (int clicksToClose)
{
    // Lays the card out for the current size before the fade shows it.
    resized();
    animator.fadeIn (this, fadeMs);
    outsideClicksToClose = clicksToClose;
    outsideClicks = 0;
    logoClicks = 0;

    if (bubble.isShown())
        bubble.fadeOut();
}

void AboutWindow::resized()
{
    // Example: a 600 x 500 window puts the card at 180, 72, which is two pixels below true centre.
    cardX = (getWidth() - cardWidth) / 2;
    cardY = (getHeight() - cardHeight) / 2 + 2;
    buildContent();
}

void AboutWindow::buildContent()
{
    const auto x0 = cardX, y0 = cardY;

    // Rebuilt on every layout; replacing the pointer destroys the previous drawable.
    logo = juce::Drawable::createFromImageData (BinaryData::orvalis_logo_svg, BinaryData::orvalis_logo_svgSize);

    if (logo != nullptr)
    {
        addAndMakeVisible (*logo);
        logo->setTransformToFit (juce::Rectangle<float> ((float) x0, (float) y0 + 11.0f, (float) cardWidth, 48.0f),
                                 juce::RectanglePlacement::centred);
        logo->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId));
    }

    const juce::Font bold (14.0f, juce::Font::bold), plain (14.0f, juce::Font::plain);

    placeLabel (productLabel, y0 + 73, 20, juce::Font (16.0f, juce::Font::bold), productName);
    placeLabel (versionLabel, y0 + 93, 20, juce::Font (12.0f, juce::Font::plain),
                juce::String ("Version ") + torvix::PluginNotifications::currentVersion + " (CLAP, 64-bit)");

    for (int i = 0; i < textLineCount; ++i)
    {
        const auto pair = i / 2;
        const auto isHeading = i % 2 == 0;
        placeLabel (textLabels[i], y0 + 125 + 45 * pair + (isHeading ? 0 : 16), 22, isHeading ? bold : plain,
                    juce::String::fromUTF8 (textLines[i]));
    }

    placeLabel (noticeLabel, y0 + 313, 42, plain, juce::String::fromUTF8 (noticeText));

    // buildContent runs on each resize, but the bubble is added only once.
    if (bubble.getParentComponent() != this)
        addChildComponent (bubble);

    bubble.setBounds (x0 + 15, y0 + 77, cardWidth - 30, 40);
    bubble.setText (bubbleStartText);
    bubble.setFont (juce::Font (14.0f, juce::Font::plain));
    // Removing before adding keeps repeated builds from registering the listener twice; true also
    // routes clicks on the bubble's children here.
    bubble.removeMouseListener (this);
    bubble.addMouseListener (this, true);
}

void AboutWindow::placeLabel (juce::Label& label, int y, int height, const juce::Font& font, const juce::String& text)
{
    label.setBounds (cardX, y, cardWidth, height);
    label.setJustificationType (juce::Justification::centred);
    // Labels ignore clicks, so they reach mouseDown.
    label.setInterceptsMouseClicks (false, false);
    label.setFont (font);
    label.setText (text, juce::dontSendNotification);
    addAndMakeVisible (label);
}

//==============================================================================
void AboutWindow::paint (juce::Graphics& g)
{
    // The one-pixel inset keeps the one-pixel outline inside the card.
    const auto card = juce::Rectangle<int> (cardX + 1, cardY + 1, cardWidth - 2, cardHeight - 2).toFloat();
    const juce::Colour grey (0xffd2d2d2);

    g.setColour (grey.withAlpha (0.95f));
    g.fillRoundedRectangle (card, 9.0f);
    g.setColour (grey.darker (0.4f).withAlpha (0.45f));
    g.drawRoundedRectangle (card, 9.0f, 1.0f);
}

void AboutWindow::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the bubble arrive in its coordinates, so the position is converted first.
    const auto position = event.getEventRelativeTo (this).getPosition();
    const auto x = position.x, y = position.y;

    if (x >= cardX && x <= cardX + cardWidth && y > cardY + logoBandTop && y <= cardY + logoBandBottom)
    {
        countLogoClick();
        return;
    }

    if (event.originalComponent == &bubble || bubble.isParentOf (event.originalComponent))
    {
        if (bubble.isShown())
            bubble.fadeOut();

        return;
    }

    // With clicksToClose 2 the first outside click only counts and the second closes; 0 or 1
    // closes at once.
    if (++outsideClicks >= outsideClicksToClose && isShown())
        animator.fadeOut (this, fadeMs);
}

void AboutWindow::countLogoClick()
{
    ++logoClicks;

    if (logoClicks == bubbleShowClicks)
    {
        // The bubble appears with its start text; returning skips the text lookup for this click.
        bubble.fadeIn();
        return;
    }

    for (const auto& entry : bubbleTexts)
        if (entry.clicks == logoClicks)
            bubble.setText (entry.text);
}

bool AboutWindow::isShown() const noexcept
{
    return isVisible();
}
