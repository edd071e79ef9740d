/*
 * Tests for AboutWindow held on an overlay stage. Showing it centres a fixed-width card, and
 * clicks in a horizontal band near the card's top count logo clicks, which step a bubble through
 * its texts. Other clicks close the window once there have been as many as the number given to
 * showWindow. Every click is a mouseDown call with a built event. Tests that click or take
 * snapshots first run the message loop until the fade-in reaches full alpha.
 */
#include <gtest/gtest.h>

#include "AboutWindow.h"
#include "PanelTestSupport.h"

using panel_test::mouseEventAt;

namespace
{
class AboutWindowTest : public testing::Test
{
protected:
    void SetUp() override { editor.hold (about); }

    juce::Point<int> card() const { return about.getCardPosition(); }

    void click (juce::Point<int> position) { about.mouseDown (mouseEventAt (about, position)); }
    // Offset (120, 30) from the card lies inside the logo band (rows 11 to 59 of the card), so
    // each pass counts exactly one click.
    void clickLogo (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            click (card() + juce::Point<int> (120, 30));
    }

    void clickBubble()
    {
        auto& bubble = about.getBubble();
        const auto event = mouseEventAt (bubble, { 20, 20 });
        bubble.mouseDown (event);   // the bubble's own handler runs first, then its mouse listener
        // The window is given the same event, still in bubble coordinates, after the bubble has
        // handled it.
        about.mouseDown (event);
    }

    panel_test::OverlayStage editor;
    AboutWindow about;
};
} // namespace

TEST_F (AboutWindowTest, ShowsACentredCardWithTheProductAndVersion)
{
    EXPECT_FALSE (about.isVisible());
    about.showWindow (1);
    EXPECT_TRUE (about.isVisible());
    // The default window is 1000 by 500 and the card is cardWidth (240) wide, so the card's left
    // edge is (1000 - 240) / 2 = 380.
    EXPECT_EQ (card(), juce::Point<int> (380, 72));

    auto* logo = about.getLogo();
    ASSERT_NE (logo, nullptr);
    const auto logoBounds = logo->getDrawableBounds().transformedBy (logo->getTransform());
    // The logo is centred on the card, 380 + 240 / 2 = 500, and sits 11 px below the card's top
    // edge.
    EXPECT_NEAR (logoBounds.getCentreX(), 500.0f, 0.5f);
    EXPECT_NEAR (logoBounds.getY(), 72.0f + 11.0f, 0.5f);
    EXPECT_NEAR (logoBounds.getHeight(), 48.0f, 0.5f);

    juce::StringArray texts;
    for (auto* child : about.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            texts.add (label->getText());
            bool self = true, children = true;
            label->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self) << label->getText();
            EXPECT_EQ (label->getX(), 380);
            EXPECT_EQ (label->getWidth(), AboutWindow::cardWidth);
        }

    ASSERT_EQ (texts.size(), 11);
    EXPECT_EQ (texts[0], "Quirvale");
    EXPECT_TRUE (texts[1].contains ("1.0.0") && texts[1].endsWith (")")) << texts[1];
    EXPECT_TRUE (texts[10].contains ("2026")) << texts[10];

    // Resizing the window re-centres the card.
    about.setSize (800, 400);
    // Centring with the same card size gives (800 - 240) / 2 = 280 and (400 - 356) / 2 = 22.
    EXPECT_EQ (card(), juce::Point<int> (280, 22));
}

TEST_F (AboutWindowTest, LogoClicksRevealTheBubbleTexts)
{
    about.showWindow (1);
    auto& bubble = about.getBubble();

    const struct
    {
        int clicks;
        bool shown;
        const char* text;
    } steps[] = {
        { 3, false, "You are uncommonly curious!" },
        { 4, true, "You are uncommonly curious!" },
        { 5, true, "You are uncommonly curious!" },
        { 6, true, "Look behind you,\na Three-Headed Monkey!" },
        { 7, true, "Look behind you,\na Three-Headed Monkey!" },
        { 8, true, "Banana Hammock." },
        { 9, true, "Banana Hammock." },
        { 10, true, "What happens if you\nclick it 42 times?" },
        { 37, true, "What happens if you\nclick it 42 times?" },
        { 38, true, "The answer is..." },
        { 41, true, "The answer is..." },
        { 42, true, "42" },
        { 60, true, "42" },
    };

    for (const auto& step : steps)
    {
        // Only the difference from the current count is clicked, so the steps add up; going from
        // 10 to 37 takes 27 more clicks.
        clickLogo (step.clicks - about.getLogoClicks());
        EXPECT_EQ (about.getLogoClicks(), step.clicks);
        EXPECT_EQ (bubble.isVisible(), step.shown) << step.clicks;
        EXPECT_EQ (bubble.getText(), step.text) << step.clicks;
    }

    EXPECT_TRUE (about.isVisible());   // logo clicks never close the window
}

TEST_F (AboutWindowTest, LogoBandEdges)
{
    // With a thousand outside clicks needed to close, the probes outside the band leave the window
    // open.
    about.showWindow (1000);   // keep the window open while probing
    const auto x0 = card().x, y0 = card().y;

    const struct
    {
        int x, y;
        bool counts;
    } cases[] = {
        { x0 + 120, y0 + 10, false }, { x0 + 120, y0 + 11, true },   { x0 + 120, y0 + 59, true },
        { x0 + 120, y0 + 60, false }, { x0, y0 + 30, true },         { x0 + AboutWindow::cardWidth, y0 + 30, true },
        { x0 - 1, y0 + 30, false },   { x0 + AboutWindow::cardWidth + 1, y0 + 30, false },
    };

    for (const auto& c : cases)
    {
        const auto before = about.getLogoClicks();
        click ({ c.x, c.y });
        // Each probe is measured against the count just before it, so one wrong probe does not
        // throw off the ones after it.
        EXPECT_EQ (about.getLogoClicks() - before, c.counts ? 1 : 0) << c.x - x0 << ", " << c.y - y0;
    }
}

TEST_F (AboutWindowTest, BubbleClickHidesItAndAnOutsideClickCloses)
{
    about.showWindow (1);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return about.getAlpha() == 1.0f; }));
    clickLogo (4);
    auto& bubble = about.getBubble();
    ASSERT_TRUE (bubble.isVisible());
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return bubble.getAlpha() == 1.0f; }));

    clickBubble();
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_TRUE (about.isVisible());

    // Clicks on the card's text, outside the logo band, close the window.
    click (card() + juce::Point<int> (120, 200));
    EXPECT_FALSE (about.isVisible());
}

TEST_F (AboutWindowTest, ReopeningStartsAFreshCount)
{
    about.showWindow (2);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return about.getAlpha() == 1.0f; }));
    clickLogo (6);
    auto& bubble = about.getBubble();
    ASSERT_TRUE (bubble.isShown());

    // (5, 5) is outside the card, so it counts towards the two closing clicks.
    click ({ 5, 5 });
    EXPECT_TRUE (about.isVisible());   // two clicks to close
    click ({ 5, 5 });
    EXPECT_FALSE (about.isVisible());

    // Reopening resets the click count and the bubble text, so the bubble again first appears at
    // the fourth click.
    about.showWindow (1);
    EXPECT_TRUE (about.isVisible());
    EXPECT_FALSE (bubble.isShown());
    EXPECT_EQ (about.getLogoClicks(), 0);
    EXPECT_EQ (bubble.getText(), AboutWindow::bubbleStartText);

    clickLogo (3);
    EXPECT_FALSE (bubble.isShown());
    clickLogo (1);
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_EQ (bubble.getText(), AboutWindow::bubbleStartText);
}

TEST_F (AboutWindowTest, Snapshot)
{
    about.showWindow (1);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return about.getAlpha() == 1.0f; }));

    const auto image = editor.snapshot();
    panel_test::saveSnapshot (image, "about_window");

    // The card is light and the window around it untouched.
    EXPECT_GT (image.getPixelAt (2 * 390, 2 * 300).getBrightness(), 0.75f);
    EXPECT_LT (image.getPixelAt (2 * 100, 2 * 300).getBrightness(), 0.2f);

    // The logo is drawn in the dark text colour inside its band.
    int darkPixels = 0;
    // This scans the logo band, card rows 11 to 59 below y 72, across the card's 380 to 620
    // columns, all doubled.
    for (int y = 2 * (72 + 11); y < 2 * (72 + 59); ++y)
        for (int x = 2 * 380; x < 2 * 620; ++x)
            darkPixels += image.getPixelAt (x, y).getBrightness() < 0.25f ? 1 : 0;
    EXPECT_GT (darkPixels, 1000);

    clickLogo (6);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return about.getBubble().getAlpha() == 1.0f; }));
    panel_test::saveSnapshot (editor.snapshot(), "about_window_bubble");
}
