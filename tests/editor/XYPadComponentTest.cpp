/*
 * Exercises the XY pad through its mouse handlers and setters on a 197 by 121 pad. x follows the
 * pointer across the width and y rises from the bottom edge, both clamped to 0..1, with y capped
 * at two thirds. The fixture counts onChange calls, and the tests use that count to separate user
 * moves, which call back only when the clamped position changes, from mirrored parameter values,
 * which never call back.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "XYPadComponent.h"

#include <cstring>

using editortest::mouseAt;

namespace
{
class XYPadTest : public testing::Test
{
protected:
    XYPadTest()
    {
        // The odd size makes the expected values plain fractions, such as 50 / 197 below.
        pad.setBounds (0, 0, 197, 121);   // the window's pad size
        pad.onChange = [this] { ++changes; };
    }

    XYPadComponent pad;
    int changes = 0;
};
} // namespace

// Traced for the middle case: x = 98.5 / 197 = 0.5 and y = 1 - 60.5 / 121 = 0.5. A pointer at y
// 100 gives 1 - 100 / 121.
TEST_F (XYPadTest, DraggingClampsToTheLowerTwoThirdsAndThePadsWidth)
{
    const struct
    {
        juce::Point<float> mouse;
        float x, y;
    } cases[] = {
        { { 98.5f, 60.5f }, 0.5f, 0.5f },                   // middle
        { { 50.0f, -40.0f }, 50.0f / 197.0f, 2.0f / 3.0f },  // above the guide line: rides on it
        { { -30.0f, 100.0f }, 0.0f, 1.0f - 100.0f / 121.0f },
        { { 500.0f, 100.0f }, 1.0f, 1.0f - 100.0f / 121.0f },
        { { 20.0f, 300.0f }, 20.0f / 197.0f, 0.0f },         // below the pad
    };

    for (const auto& c : cases)
    {
        pad.mouseDrag (mouseAt (pad, c.mouse));
        EXPECT_FLOAT_EQ (pad.getXValue(), c.x) << c.mouse.toString();
        EXPECT_FLOAT_EQ (pad.getYValue(), c.y) << c.mouse.toString();
    }

    // The dot never goes above the line at a third of the height.
    pad.mouseDrag (mouseAt (pad, { 10.0f, 0.0f }));
    // With y at 2/3, the dot sits at (1 - 2/3) * 121 = 40.33 pixels from the top.
    EXPECT_NEAR (pad.getDotPosition().y, 121.0f / 3.0f, 1.0e-3f);
}

TEST_F (XYPadTest, CallsBackOnlyWhenTheClampedPositionChanges)
{
    pad.mouseDown (mouseAt (pad, { 40.0f, 90.0f }));
    EXPECT_EQ (changes, 1);

    pad.mouseDrag (mouseAt (pad, { 40.0f, 90.0f }));
    EXPECT_EQ (changes, 1);

    // Two points above the pad clamp to the same position.
    pad.mouseDrag (mouseAt (pad, { 40.0f, -10.0f }));
    // The first of these drags moves y from 1 - 90 / 121 up to 2/3. The second lands on 2/3 again
    // and adds no call.
    pad.mouseDrag (mouseAt (pad, { 40.0f, -50.0f }));
    EXPECT_EQ (changes, 2);

    // Mirroring the parameters never calls back, even when it moves the dot.
    pad.setPosition (0.1f, 0.2f);
    pad.setMorph (0.9f);
    pad.setWidth (1.0f);
    EXPECT_EQ (changes, 2);
    EXPECT_FLOAT_EQ (pad.getXValue(), 0.1f);
}

TEST_F (XYPadTest, SetPositionClamps)
{
    // Above the cap, y stops at maximumY rather than at 1.
    pad.setPosition (-1.0f, 5.0f);
    EXPECT_EQ (pad.getXValue(), 0.0f);
    EXPECT_EQ (pad.getYValue(), XYPadComponent::maximumY);

    pad.setPosition (2.0f, -1.0f);
    EXPECT_EQ (pad.getXValue(), 1.0f);
    EXPECT_EQ (pad.getYValue(), 0.0f);
}

TEST_F (XYPadTest, DoubleClickGoesToTheStartingPointWhereverItLands)
{
    std::uint32_t bits = 0;
    const float target = XYPadComponent::resetY;
    std::memcpy (&bits, &target, sizeof bits);
    // Pins resetY to one exact bit pattern, so a rounding change in the constant fails here.
    EXPECT_EQ (bits, 0x3EF9BE03u);

    pad.mouseDown (mouseAt (pad, { 10.0f, 110.0f }));
    ASSERT_EQ (changes, 1);

    // With 2 as its last argument the event is taken as a double click. It resets to (0.5, resetY)
    // even from the far corner.
    pad.mouseDown (mouseAt (pad, { 190.0f, 5.0f }, 2));
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (pad.getXValue(), 0.5f);
    EXPECT_EQ (pad.getYValue(), XYPadComponent::resetY);

    // Already there: nothing happens.
    pad.mouseDown (mouseAt (pad, { 3.0f, 3.0f }, 2));
    EXPECT_EQ (changes, 2);
}

TEST_F (XYPadTest, HoverZoneReachesSevenPixelsInBothAxes)
{
    pad.setBounds (0, 0, 200, 120);   // a size that puts the dot on whole pixels
    pad.setPosition (0.5f, 0.5f);
    const auto centre = pad.getDotPosition();
    ASSERT_EQ (centre, juce::Point<float> (100.0f, 60.0f));

    // The hover square reaches seven pixels either side of the centre in each axis, inclusive;
    // eight in either axis misses.
    const struct
    {
        float dx, dy;
        bool hovered;
    } cases[] = { { 7, 7, true },   { -7, -7, true }, { 7, -7, true },  { 0, 0, true },
                  { 8, 0, false },  { 0, -8, false }, { 8, 8, false },  { -8, 7, false } };

    for (const auto& c : cases)
    {
        pad.mouseMove (mouseAt (pad, { centre.x + c.dx, centre.y + c.dy }));
        EXPECT_EQ (pad.isHovered(), c.hovered) << c.dx << ", " << c.dy;
    }

    pad.mouseMove (mouseAt (pad, centre));
    ASSERT_TRUE (pad.isHovered());
    // Leaving the pad clears the hover, even though the last move left the pointer on the dot.
    pad.mouseExit (mouseAt (pad, { 500.0f, 500.0f }));
    EXPECT_FALSE (pad.isHovered());
}
