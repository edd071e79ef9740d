/*
 * Renders small decorative editor components and a label to images and checks their pixels or
 * state. snapshot lays a component out at a given size and captures it; isBlank treats a pixel as
 * empty only when its alpha is zero. The tests cover the count badge, the loading progress bar,
 * the loading overlay's timer-driven dots, the screw's placement and slot angle, the rounded box's
 * two outlines, and the label's click handling.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "LoadingOverlay.h"
#include "LoadingProgress.h"
#include "RoundedBox.h"
#include "ScrewComponent.h"
#include "TorvixLabel.h"
#include "TorvixTopNotificationAmount.h"

namespace
{
// Bounds are set on every call, so the same component can be captured at several sizes.
juce::Image snapshot (juce::Component& component, int w, int h)
{
    component.setBounds (0, 0, w, h);
    return component.createComponentSnapshot (component.getLocalBounds());
}

// The area is half-open on its right and bottom edges; blank means fully transparent, not merely
// background-coloured.
bool isBlank (const juce::Image& picture, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (picture.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}
} // namespace

TEST (Decorations, CountBadgeIsEmptyAtZeroAndSqueezesLargeCounts)
{
    torvix::TorvixTopNotificationAmount badge;
    // A count of zero draws nothing at all.
    EXPECT_TRUE (isBlank (snapshot (badge, 14, 14), { 0, 0, 14, 14 }));

    badge.count = 1;
    const auto one = snapshot (badge, 14, 14);
    EXPECT_FALSE (isBlank (one, { 0, 0, 14, 14 }));

    badge.count = 123456;
    const auto many = snapshot (badge, 14, 14);
    // 123456 still leaves the top row empty and draws something other than the count of 1.
    EXPECT_TRUE (isBlank (many, { 0, 0, 14, 1 })) << "the badge keeps its one-pixel margin";
    EXPECT_FALSE (editortest::samePixels (one, many));
}

TEST (Decorations, LoadingProgressDrawsNothingWhenCompleteAndOnlyTheOutlineAtZero)
{
    LoadingProgress progress;
    progress.progress = 1.0;
    // A complete bar is not drawn at all.
    EXPECT_TRUE (isBlank (snapshot (progress, 100, 12), { 0, 0, 100, 12 }));

    progress.progress = 0.0;
    const auto empty = snapshot (progress, 100, 12);
    // At zero the interior strip from x 10 to 90 stays empty while the top two rows carry the
    // outline.
    EXPECT_TRUE (isBlank (empty, { 10, 4, 80, 4 }));
    EXPECT_FALSE (isBlank (empty, { 0, 0, 100, 2 }));

    progress.progress = 0.5;
    const auto half = snapshot (progress, 100, 12);
    // At 0.5 the fill reaches past x 10 to 40 but nothing is drawn from 60 to 90.
    EXPECT_FALSE (isBlank (half, { 10, 4, 30, 4 }));
    EXPECT_TRUE (isBlank (half, { 60, 4, 30, 4 }));
}

TEST (Decorations, LoadingOverlayCyclesThroughFourDotStates)
{
    torvix::LoadingOverlay overlay;
    EXPECT_TRUE (overlay.isAlwaysOnTop());

    // Five callbacks from a fresh overlay: the cycle of four ends on the empty string and wraps
    // back to one dot.
    const char* expected[] = { ".", "..", "...", "", "." };

    for (auto* dots : expected)
    {
        overlay.timerCallback();
        EXPECT_EQ (overlay.dots, juce::String (dots));
    }
}

TEST (Decorations, ScrewStaysInTheCentredSquareOfTheShorterSide)
{
    ScrewComponent screw;
    const auto wide = snapshot (screw, 40, 12);
    // At 40 by 12 the shorter side is 12, so only the square from x 14 to 26 may be drawn; both
    // side strips stay empty.
    EXPECT_TRUE (isBlank (wide, { 0, 0, 13, 12 }));
    EXPECT_TRUE (isBlank (wide, { 27, 0, 13, 12 }));
    EXPECT_FALSE (isBlank (wide, { 14, 0, 12, 12 }));

    // A new angle turns the slot.
    const auto straight = snapshot (screw, 24, 24);
    screw.angle = 0.785398f;
    EXPECT_FALSE (editortest::samePixels (straight, snapshot (screw, 24, 24)));
}

TEST (Decorations, RoundedBoxShowsItsOuterOutlineUnderTheBottomEdge)
{
    torvix::RoundedBox box;
    // Square corners keep the corner rounding out of the sampled pixels.
    box.cornerSize = 0;
    box.outerOutlineColour = juce::Colours::red;
    const auto picture = snapshot (box, 40, 20);

    // The inner outline covers the outer one except on the lowest line.
    const auto bottom = picture.getPixelAt (20, 18);
    // The row at y 18 shows the red outer outline, while the top row is not red.
    EXPECT_GT (bottom.getRed(), bottom.getGreen());
    const auto top = picture.getPixelAt (20, 1);
    EXPECT_LT (top.getRed(), 128);
}

TEST (Decorations, LabelIsAClickableLinkOnlyWithAHandler)
{
    TorvixLabel label;
    label.setBounds (0, 0, 80, 20);
    const auto event = editortest::mouseAt (label, { 5.0f, 5.0f });

    label.mouseEnter (event);
    label.mouseDown (event);
    // Without onClick the press does nothing and the cursor stays normal.
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    int clicks = 0;
    label.onClick = [&clicks] { ++clicks; };
    label.mouseEnter (event);
    label.mouseDown (event);
    // With a handler one press gives one click and the pointing-hand cursor.
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}
