/*
 * Tests fade-in and fade-out gains applied to all-ones buffers, so each sample reads back as the
 * gain itself. set takes the fade-in fraction and curve, then the fraction where the fade-out
 * starts and its curve; a fade-out start of 1 means no fade-out. The tests cover exact lengths in
 * samples, the order of curve shapes, gains staying finite within 0..1 for extreme curves and
 * lengths, and the outline paths drawn for the fades.
 */
#include "FadeSettings.h"

#include <gtest/gtest.h>

namespace
{

// Filled with 1 so that a multiplied gain reads back as the gain itself.
juce::AudioBuffer<float> ones (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, samples);
    return buffer;
}

// ASSERT stops at the first bad sample and returns from this helper only, so the caller goes on
// with its later checks.
void expectGainsFiniteWithinUnitRange (const juce::AudioBuffer<float>& b, const std::string& what)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float g = b.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (g) && g >= 0.0f && g <= 1.0f) << what << ": sample " << i << " = " << g;
        }
}

} // namespace

TEST (FadeSettings, DefaultsChangeNothing)
{
    FadeSettings fades;
    auto buffer = ones (2, 1000);
    fades.apply (buffer, 1000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 1.0f);
}

TEST (FadeSettings, FadeInAndFadeOutCoverTheirFractions)
{
    FadeSettings fades;
    fades.set (0.5f, 0.5f, 1.0f, 0.5f, 80.0f);
    auto in = ones (2, 1000);
    // A half fade-in over 1000 samples spans 500 samples: the gain is 0 at index 0, near i/500
    // below 500, then exactly 1.
    fades.apply (in, 1000);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (in.getSample (ch, 0), 0.0f);
        EXPECT_LT (in.getSample (ch, 499), 1.0f);
        EXPECT_GT (in.getSample (ch, 499), 0.99f);
        for (int i = 1; i < 500; ++i)   // curve 0.5 is close to linear
            ASSERT_NEAR (in.getSample (ch, i), i / 500.0f, 0.002f) << i;
        for (int i = 500; i < 1000; ++i)
            ASSERT_EQ (in.getSample (ch, i), 1.0f);
    }

    // A fade-out starting at 0.75 covers the last 250 samples, from about 249/250 at index 750
    // down to 0 at index 999.
    fades.set (0.0f, 0.5f, 0.75f, 0.5f, 80.0f);
    auto out = ones (1, 1000);
    fades.apply (out, 1000);
    EXPECT_EQ (out.getSample (0, 999), 0.0f);
    EXPECT_NEAR (out.getSample (0, 998), 1.0f / 250.0f, 0.002f);
    EXPECT_NEAR (out.getSample (0, 750), 249.0f / 250.0f, 0.002f);
    for (int i = 0; i < 750; ++i)
        ASSERT_EQ (out.getSample (0, i), 1.0f);

    // A fade that rounds to one step only silences the edge sample.
    fades.set (0.0004f, 0.5f, 1.0f, 0.5f, 80.0f);
    auto tiny = ones (1, 1000);
    fades.apply (tiny, 1000);
    EXPECT_EQ (tiny.getSample (0, 0), 0.0f);
    EXPECT_EQ (tiny.getSample (0, 1), 1.0f);
}

TEST (FadeSettings, CurvesStayFiniteWithinUnitRangeForEveryShape)
{
    // Covers the slow start (0), the fast start (1), the curve values whose base is exactly or
    // nearly 1 (where the exponential law divides 0 by 0), values outside 0..1, and fractions
    // that reach past the buffer.
    for (float curve : { 0.0f, 0.25f, 0.5f, 0.50007f, 0.5001f, 0.500139177f, 0.75f, 1.0f, -0.5f, 1.5f })
        for (float fraction : { 0.3f, 1.0f, 1.7f })
        {
            FadeSettings fades;
            // The fade-out starts at 1 - fraction, so fraction 1.7 starts it at -0.7 and both
            // fades reach past the 48000 samples.
            fades.set (fraction, curve, 1.0f - fraction, curve, 80.0f);
            auto buffer = ones (2, 48000);
            fades.apply (buffer, 48000);
            expectGainsFiniteWithinUnitRange (buffer, "curve " + std::to_string (curve) + " fraction " + std::to_string (fraction));
        }

    // Base exactly 1 follows the linear limit of the curve instead of growing past 1.
    FadeSettings fades;
    fades.set (0.5f, 0.500139177f, 1.0f, 0.5f, 80.0f);
    auto nearlyLinear = ones (1, 1000);
    fades.apply (nearlyLinear, 1000);
    // A tolerance of 1e-4 holds this curve to the straight line i/500 far closer than the 0.002
    // allowed for curve 0.5 above.
    for (int i = 1; i < 500; ++i)
        ASSERT_NEAR (nearlyLinear.getSample (0, i), i / 500.0f, 1e-4f) << i;

    // numSamples past the buffer is clamped to it.
    fades.set (0.5f, 0.5f, 0.5f, 0.5f, 80.0f);
    auto shortBuffer = ones (1, 100);
    // Asks for 100000 samples of a 100-sample buffer; only those 100 samples may be written.
    fades.apply (shortBuffer, 100000);
    expectGainsFiniteWithinUnitRange (shortBuffer, "clamped length");
}

TEST (FadeSettings, ShapesOrderAsDocumented)
{
    // At the middle of a fade-in: slow start (curve 0) < linear < fast start (curve 1).
    float middle[3];
    const float curves[3] = { 0.0f, 0.5f, 1.0f };
    for (int i = 0; i < 3; ++i)
    {
        FadeSettings fades;
        fades.set (1.0f, curves[i], 1.0f, 0.5f, 80.0f);
        auto buffer = ones (1, 1000);
        fades.apply (buffer, 1000);
        // Sample 500 is the middle of a fade-in that spans the whole 1000 samples.
        middle[i] = buffer.getSample (0, 500);
    }

    EXPECT_LT (middle[0], 0.02f);
    EXPECT_NEAR (middle[1], 0.5f, 0.01f);
    EXPECT_GT (middle[2], 0.98f);
}

TEST (FadeSettings, PathsFollowTheCurves)
{
    // Width 100 and height 50 with fraction 0.2: the fade spans 20 pixels, so the path starts at
    // (0, 51) and its line points run from x 0 to 19, ending at the top, y 0.
    const auto in = FadeSettings::createFadeInPath (100, 50, 0.2f, 0.5f, 80.0f);
    juce::Path::Iterator it (in);
    std::vector<juce::Point<float>> points;
    while (it.next())
        points.emplace_back (it.x1, it.y1);

    ASSERT_EQ (points.size(), 21u);   // the start and 20 line points
    EXPECT_EQ (points.front(), juce::Point<float> (0.0f, 51.0f));
    EXPECT_EQ (points[1].x, 0.0f);
    EXPECT_EQ (points.back().x, 19.0f);
    EXPECT_NEAR (points.back().y, 0.0f, 1e-4f);

    // A fade-in of zero, or a fade-out starting at 1, draws nothing.
    EXPECT_TRUE (FadeSettings::createFadeInPath (100, 50, 0.0f, 0.5f, 80.0f).isEmpty());
    EXPECT_TRUE (FadeSettings::createFadeOutPath (100, 50, 1.0f, 0.5f, 80.0f).isEmpty());

    const auto out = FadeSettings::createFadeOutPath (100, 50, 0.8f, 0.5f, 80.0f);
    EXPECT_FALSE (out.isEmpty());
    EXPECT_EQ (out.getBounds().getRight(), 100.0f);
    // A fade-out starting at 0.8 of width 100 runs from x 81 to the right edge at 100.
    EXPECT_EQ (out.getBounds().getX(), 81.0f);
}
