/*
 * Tests for FadeAudioThumbnailComponent, an outer view that scrolls an inner waveform view. They
 * cover wheel zoom around the mouse and its limits, a zero-width view, buffers loaded with gain,
 * the fade curves drawn over the waveform, and the playhead. The fixture sizes the view 400 x 100
 * and sends wheel events with chosen modifiers and x positions; waveforms come from seeded
 * decaying noise, so every call gives the same samples.
 */
#include <gtest/gtest.h>

#include "FadeAudioThumbnailComponent.h"
#include "PanelTestSupport.h"

using torvix::FadeAudioThumbnailComponent;

namespace
{
class FadeAudioThumbnailTest : public testing::Test
{
protected:
    void SetUp() override { view.setSize (400, 100); }

    // Only deltaY is set and the event is at height 50, so the zoom depends only on the delta, the
    // modifiers and mouseX.
    void wheel (float deltaY, juce::ModifierKeys mods, int mouseX = 100)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view.mouseWheelMove (panel_test::mouseEventAt (view, { mouseX, 50 }, mods), details);
    }

    // Seed 7 makes the noise repeatable, so a test can build a second copy to compare against. The
    // envelope exp(-4 i / n) falls from 1 to about 0.018, and samples lie in [-1, 1).
    static juce::AudioBuffer<float> decayingNoise (int channels, int samples)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        juce::Random random (7);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-4.0f * (float) i / (float) samples));
        return buffer;
    }

    // Pixels of the fade colour in a column range of a picture of the inner view.
    static int fadePixels (const juce::Image& image, int fromX, int toX)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = fromX; x < toX; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                // A pixel counts as fade colour when it is not fully transparent and its red
                // exceeds its blue by more than 60.
                count += pixel.getAlpha() > 0 && pixel.getRed() > pixel.getBlue() + 60 ? 1 : 0;
            }
        return count;
    }

    const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
    const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
    FadeAudioThumbnailComponent view { 64 };
};
} // namespace

// A plain or Shift wheel leaves the zoom at 1. A Ctrl wheel of +1 multiplies it by 10^0.1, about
// 1.2589, so the inner width becomes round(400 * 1.2589) = 504.
TEST_F (FadeAudioThumbnailTest, WheelZoomsOnlyWithControlOrAlt)
{
    wheel (1.0f, {});
    wheel (1.0f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (view.getZoom(), 1.0f);
    EXPECT_EQ (view.getInnerView().getWidth(), 400);

    wheel (1.0f, ctrl, 100);
    const auto z = std::pow (10.0f, 0.1f);
    EXPECT_FLOAT_EQ (view.getZoom(), z);
    EXPECT_EQ (view.getInnerView().getWidth(), juce::roundToInt (400.0f * z));

    // The point under the mouse (a quarter of the way in) stays under the mouse.
    const auto innerWidth = (float) view.getInnerView().getWidth();
    // The mouse at x = 100 sits a quarter of the way in. Keeping that point under the mouse gives
    // a scroll position of 0.25 - 100 / (1.2589 * 400), about 0.0514.
    EXPECT_NEAR (view.getScrollPosition(), 0.25f - 100.0f / (z * 400.0f), 1.0e-5f);
    EXPECT_NEAR (((float) view.getViewport().getViewPositionX() + 100.0f) / innerWidth, 0.25f, 0.003f);

    // Alt zooms like Ctrl, and steps multiply: the second step gives z squared.
    wheel (1.0f, alt, 300);
    EXPECT_FLOAT_EQ (view.getZoom(), z * z);
}

// Sixty +1 steps overshoot the maximum, so the zoom stops at maxZoom; the inner width of 400 *
// 2000 shows that limit to be 2000. The scroll position stays at most 1 - 1/2000, leaving one
// visible span at the end.
TEST_F (FadeAudioThumbnailTest, ZoomSnapsAtItsLimits)
{
    for (int i = 0; i < 60; ++i)
        wheel (1.0f, ctrl, 200);
    EXPECT_EQ (view.getZoom(), FadeAudioThumbnailComponent::maxZoom);
    EXPECT_EQ (view.getInnerView().getWidth(), 400 * 2000);
    EXPECT_GT (view.getScrollPosition(), 0.4f);
    EXPECT_LE (view.getScrollPosition(), 1.0f - 1.0f / 2000.0f);

    // A large negative delta snaps to exactly 1, and at zoom 1 the scroll position and viewport
    // both return to 0.
    wheel (-100.0f, ctrl, 200);
    EXPECT_EQ (view.getZoom(), 1.0f);
    EXPECT_EQ (view.getScrollPosition(), 0.0f);
    EXPECT_EQ (view.getViewport().getViewPositionX(), 0);

    // Zooming out at 1 stays at 1.
    wheel (-1.0f, ctrl);
    EXPECT_EQ (view.getZoom(), 1.0f);
}

// With zero width, zooming keeps the inner width at 0 and the scroll at 0, and painting leaves
// every pixel transparent.
TEST_F (FadeAudioThumbnailTest, EmptyViewNeitherDrawsNorDividesByZero)
{
    view.setSize (0, 100);
    view.setBuffer (decayingNoise (2, 4800), false, 48000.0, 1.0f);
    view.setFades (0.3f, 0.5f, 0.6f, 0.5f, 80.0f);
    wheel (1.0f, ctrl);
    EXPECT_EQ (view.getInnerView().getWidth(), 0);
    EXPECT_EQ (view.getScrollPosition(), 0.0f);

    juce::Image image (juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics g (image);
        view.getInnerView().paint (g);
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

// The thumbnail length is samples over rate: 4800 / 48000 = 0.1 s. The gain is applied to the
// stored copy, so sample (1, 10) is half the source value.
TEST_F (FadeAudioThumbnailTest, BuffersAndGain)
{
    auto& inner = view.getInnerView();

    view.setBuffer (decayingNoise (2, 4800), true, 48000.0, 0.5f);
    EXPECT_DOUBLE_EQ (inner.getThumbnail().getTotalLength(), 0.1);
    EXPECT_EQ (inner.getThumbnail().getNumChannels(), 2);
    EXPECT_FLOAT_EQ (inner.getBufferCopy().getSample (1, 10), 0.5f * decayingNoise (2, 4800).getSample (1, 10));

    // A gain of 0 gives a silent copy, but the thumbnail keeps the full 0.1 s as a flat line.
    view.setBuffer (decayingNoise (2, 4800), false, 48000.0, 0.0f);
    EXPECT_EQ (inner.getBufferCopy().getMagnitude (0, 4800), 0.0f);
    EXPECT_DOUBLE_EQ (inner.getThumbnail().getTotalLength(), 0.1);   // a flat line

    view.setBuffer (decayingNoise (1, 1), false, 48000.0, 1.0f);
    EXPECT_EQ (inner.getThumbnail().getTotalLength(), 0.0);   // one sample clears the waveform

    view.setBuffer (decayingNoise (1, 1000), false, 0.0, 1.0f);   // no rate: still a finite length
    EXPECT_TRUE (std::isfinite (inner.getThumbnail().getTotalLength()));

    // After clearing, the copy holds 500 samples, and the thumbnail length is 500 / 44100 to
    // within one 64-sample step.
    view.clearBuffer();
    EXPECT_EQ (inner.getBufferCopy().getNumSamples(), 500);
    EXPECT_NEAR (inner.getThumbnail().getTotalLength(), 500.0 / 44100.0, 64.0 / 44100.0);   // whole thumbnail samples
}

// A one-second buffer at 44100 Hz spans the 400 px width. Fades at 0.25 and 0.75 put fade colour
// in the first 100 px and from 300 px on, leaving 110 to 290 free.
TEST_F (FadeAudioThumbnailTest, FadeCurvesAreDrawnWhereTheFadesAre)
{
    view.setBuffer (decayingNoise (1, 44100), false, 44100.0, 1.0f);
    auto& inner = view.getInnerView();

    // Defaults: no fade, no curve.
    auto image = inner.createComponentSnapshot (inner.getLocalBounds());
    EXPECT_EQ (fadePixels (image, 0, 400), 0);
    // The waveform itself is drawn in a colour that the fade test does not count, so it is checked
    // by alpha alone.
    EXPECT_GT (image.getPixelAt (100, 50).getAlpha() + image.getPixelAt (20, 50).getAlpha(), 0);   // the waveform

    view.setFades (0.25f, 0.5f, 0.75f, 0.5f, 80.0f);
    image = inner.createComponentSnapshot (inner.getLocalBounds());
    EXPECT_GT (fadePixels (image, 0, 100), 50);
    EXPECT_EQ (fadePixels (image, 110, 290), 0);
    EXPECT_GT (fadePixels (image, 300, 400), 50);
    panel_test::saveSnapshot (image, "fade_thumbnail");
}

// The playhead stays hidden until a position is set and the timer has run. Position 250 of a
// 1000-sample buffer maps to x = 400 * 250 / 1000 = 100.
TEST_F (FadeAudioThumbnailTest, PlayheadFollowsThePosition)
{
    view.setBuffer (decayingNoise (1, 1000), false, 44100.0, 1.0f);
    EXPECT_FALSE (view.getPlayhead().isVisible());

    view.setPlayheadPosition (250.0);
    view.timerCallback();
    EXPECT_TRUE (view.getPlayhead().isVisible());
    const auto bounds = view.getPlayhead().getRectangle().getBoundingBox();
    // The bar is 1.5 px wide, centred on x = 100, and runs from y = 1 to 98 in the 100 px view.
    EXPECT_FLOAT_EQ (bounds.getX(), 100.0f - 0.75f);
    EXPECT_FLOAT_EQ (bounds.getWidth(), 1.5f);
    EXPECT_FLOAT_EQ (bounds.getY(), 1.0f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 98.0f);

    // Setting position 0 hides the playhead at once, without a timer tick.
    view.setPlayheadPosition (0.0);
    EXPECT_FALSE (view.getPlayhead().isVisible());
}
