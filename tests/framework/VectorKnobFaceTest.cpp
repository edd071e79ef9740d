/*
 * Tests VectorKnobFace's static helpers and the TorvixKnob that uses them. computeGeometry is
 * checked on a 70-pixel square and valueArc on bipolar and unipolar arcs. drawFace is checked for
 * its disabled alpha, valueTextHeight for its sizing, and makeKnobStyle for its accent colours. A
 * knob in vector mode is then laid out and snapshotted at twice its scale. Its value-text font is
 * also checked, both when the look-and-feel comes from a parent window and when it is set on the
 * knob.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "TorvixKnob.h"
#include "TorvixLookAndFeel.h"
#include "TorvixParameterFloat.h"
#include "VectorKnobFace.h"

using torvix::KnobStyle;
using torvix::VectorKnobFace;

TEST (VectorKnobFace, DefaultStyleLaysOutA70PixelKnob)
{
    const KnobStyle style;
    const auto geo = VectorKnobFace::computeGeometry (style, 0.0f, 0.0f, 70.0f, 70.0f);

    EXPECT_FLOAT_EQ (geo.f, 68.0f);
    EXPECT_FLOAT_EQ (geo.cx, 35.0f);
    EXPECT_FLOAT_EQ (geo.cy, 35.0f);
    // 53.04 is 0.78 × 68, and the ring and cap widths below are that face width minus 0.19 × f and
    // 0.245 × f on each side.
    EXPECT_NEAR (geo.face.getWidth(), 53.04f, 1e-4f);
    EXPECT_NEAR (geo.face.getCentreX(), 35.0f, 1e-4f);
    EXPECT_NEAR (geo.ring.getWidth(), 53.04f - 2.0f * 0.19f * 68.0f, 1e-4f);
    EXPECT_NEAR (geo.cap.getWidth(), 53.04f - 2.0f * 0.245f * 68.0f, 1e-4f);
    EXPECT_NEAR (geo.tickOuter - geo.tickInner, 0.048f * 68.0f, 1e-4f);
    EXPECT_FLOAT_EQ (geo.pointerThickness, juce::jmax (0.062f * 68.0f, 2.0f));

    ASSERT_EQ (geo.tickPositions.size(), 25u);
    // With end dots, the 25 ticks sit 1/26 apart from 1/26 to 25/26, leaving a gap at each end;
    // without dots they spread over the full 0 to 1.
    EXPECT_NEAR (geo.tickPositions.front(), 1.0f / 26.0f, 1e-4f);   // 0.0385: clear of the end dots
    EXPECT_NEAR (geo.tickPositions.back(), 25.0f / 26.0f, 1e-4f);   // 0.9615

    auto noDots = style;
    noDots.showEndDots = false;
    const auto spread = VectorKnobFace::computeGeometry (noDots, 0.0f, 0.0f, 70.0f, 70.0f).tickPositions;
    EXPECT_FLOAT_EQ (spread.front(), 0.0f);
    EXPECT_FLOAT_EQ (spread.back(), 1.0f);
}

TEST (VectorKnobFace, BipolarArcGrowsFromTheMiddle)
{
    KnobStyle style;
    style.ringAsArc = true;
    style.ringBipolar = true;
    const auto sweep = style.endAngle - style.startAngle;
    const auto middle = style.startAngle + sweep * 0.5f;
    // tiny is 0.2% of the sweep: any value within ±0.0005 of the centre is drawn as a short arc of
    // ±tiny around the middle rather than an empty one.
    const auto tiny = 0.002f * sweep;

    for (const auto p : { 0.5f, 0.5005f, 0.4995f })
    {
        const auto arc = VectorKnobFace::valueArc (style, p);
        ASSERT_TRUE (arc.has_value()) << p;
        EXPECT_NEAR (arc->from, middle - tiny, 1e-5f) << p;
        EXPECT_NEAR (arc->to, middle + tiny, 1e-5f) << p;
    }

    // 0.502 lies outside that centre band, so the arc runs from the middle to the value's own
    // angle.
    const auto right = VectorKnobFace::valueArc (style, 0.502f);
    ASSERT_TRUE (right.has_value());
    EXPECT_NEAR (right->from, middle, 1e-5f);
    EXPECT_NEAR (right->to, style.startAngle + sweep * 0.502f, 1e-5f);

    const auto left = VectorKnobFace::valueArc (style, 0.2f);
    ASSERT_TRUE (left.has_value());
    EXPECT_NEAR (left->from, style.startAngle + sweep * 0.2f, 1e-5f);
    EXPECT_NEAR (left->to, middle, 1e-5f);

    style.ringBipolar = false;
    // Unipolar at the minimum yields no arc at all, and at 0.5 the arc ends at the middle angle.
    EXPECT_FALSE (VectorKnobFace::valueArc (style, 0.0f).has_value());
    EXPECT_NEAR (VectorKnobFace::valueArc (style, 0.5f)->to, middle, 1e-5f);
}

TEST (VectorKnobFace, DisabledFaceIsDrawnAtHalfAlpha)
{
    const KnobStyle style;

    const auto draw = [&] (bool enabled)
    {
        juce::Image image (juce::Image::ARGB, 70, 70, true);
        juce::Graphics g (image);
        VectorKnobFace::drawFace (g, style, enabled, 0.0f, 0.0f, 70.0f, 70.0f, 0.0f);
        return image.getPixelAt (12, 57);   // inside the end dot at the minimum, over its shadow
    };

    EXPECT_EQ (draw (true).getAlpha(), 255);
    EXPECT_NEAR (draw (false).getAlpha(), 140, 8);   // half alpha, over a half-alpha shadow

    // The height does not scale in proportion to the knob: it is 0.2 of 70 but 0.24 of 40, and it
    // is 0 for a 10-pixel knob.
    EXPECT_FLOAT_EQ (VectorKnobFace::valueTextHeight (style, 70.0f, 70.0f), 14.0f);
    EXPECT_FLOAT_EQ (VectorKnobFace::valueTextHeight (style, 40.0f, 40.0f), 9.6f);
    EXPECT_FLOAT_EQ (VectorKnobFace::valueTextHeight (style, 10.0f, 10.0f), 0.0f);
}

TEST (VectorKnobFace, MakeKnobStyleSetsTheAccentColours)
{
    const auto style = torvix::makeKnobStyle (juce::Colour (0xffcc5500));
    EXPECT_EQ (style.accentColour, juce::Colour (0xffcc5500));
    EXPECT_EQ (style.pointerColour, juce::Colour (0xffcc5500));
    EXPECT_EQ (style.centreDotColour, juce::Colour (0xffcc5500));
    // The glow is the accent brightened by 0.8 at 40% alpha, unlike the three plain accent copies
    // above.
    EXPECT_EQ (style.glowColour, juce::Colour (0xffcc5500).brighter (0.8f).withAlpha (0.4f));
    EXPECT_EQ (style.tickCount, 25);
}

TEST (VectorKnobFace, KnobInVectorModeLooksRight)
{
    torvix::TorvixParameterFloat parameter (juce::ParameterID { "Morph", 1 }, nullptr, torvix::unitPercent, false, 0.6f, 0.0f, 1.0f);
    torvix::TorvixLookAndFeel lnf;
    torvix::TorvixKnob knob;
    knob.setLookAndFeel (&lnf);
    auto style = torvix::makeKnobStyle (juce::Colour (0xff156694));
    style.ringAsArc = true;
    style.showValueText = true;
    knob.setupVector (&parameter, 0, 0, 70, juce::Slider::RotaryHorizontalVerticalDrag, style);
    // Size mode 2 doubles frameWidth to 140 while the bounds and face area stay 70 by 70.
    knob.setSizeMode (2);

    EXPECT_EQ (knob.getRenderMode(), 1);
    EXPECT_EQ (knob.frameWidth, 140);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (0, 0, 70, 70));
    EXPECT_EQ (knob.getFaceArea(), juce::Rectangle<float> (0.0f, 0.0f, 70.0f, 70.0f));

    // At scale 2 the snapshot is 140 pixels wide, so (70, 70) is the knob's centre and must be
    // fully opaque.
    const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds(), true, 2.0f);
    controltest::saveSnapshot (snapshot, "knob_vector");
    EXPECT_EQ (snapshot.getPixelAt (70, 70).getAlpha(), 255);
    // Clearing it leaves the knob with no pointer to lnf.
    knob.setLookAndFeel (nullptr);
}

TEST (VectorKnobFace, ValueTextTakesTheLookAndFeelsBoldTypeface)
{
    torvix::TorvixParameterFloat parameter (juce::ParameterID { "Morph", 1 }, nullptr, torvix::unitPercent, false, 0.6f, 0.0f, 1.0f);
    auto style = torvix::makeKnobStyle (juce::Colour (0xff156694));
    style.showValueText = true;
    torvix::TorvixLookAndFeel lnf;

    // The look-and-feel reaches the knob from its window or is set on the knob itself.
    for (const bool fromWindow : { true, false })
    {
        juce::Component window;
        window.setSize (100, 100);
        torvix::TorvixKnob knob;
        knob.setupVector (&parameter, 0, 0, 70, juce::Slider::RotaryHorizontalVerticalDrag, style);

        if (fromWindow)
        {
            window.setLookAndFeel (&lnf);
            window.addAndMakeVisible (knob);
        }
        else
        {
            knob.setLookAndFeel (&lnf);
        }

        // Painting the snapshot is what sets drawingFont, so the checks below come after it.
        const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds());
        EXPECT_EQ (knob.drawingFont.getTypefacePtr(), torvix::TorvixLookAndFeel::getBoldTypeface()) << fromWindow;
        EXPECT_FLOAT_EQ (knob.drawingFont.getHeight(), 14.0f) << fromWindow;

        // Both pointers are cleared before the loop's window and knob go out of scope.
        knob.setLookAndFeel (nullptr);
        window.setLookAndFeel (nullptr);
    }
}
