/*
 * Tests StereoBufferOps: mixing with weights for the destination and the source, adding, summing
 * two sources, copying one channel, and copyTrimmedWithFades' choice of window and its fade
 * shapes. ramp fills each channel with (i + 1)(c + 1) times the scale, so every sample is distinct
 * and channel 1 differs from channel 0.
 */
#include "StereoBufferOps.h"

#include <gtest/gtest.h>

namespace
{
    using Buffer = juce::AudioBuffer<float>;

    Buffer ramp (int channels, int length, float scale = 1.0f)
    {
        Buffer b (channels, length);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                b.setSample (c, i, scale * (float) (i + 1) * (c + 1));
        return b;
    }
}

TEST (StereoBufferOps, MixesAddsSumsAndCopies)
{
    auto destination = ramp (2, 8);
    auto source = ramp (2, 8, -3.0f);
    auto original = ramp (2, 8);

    // With weights 1 and 0 the destination is kept. With 0 and 1 below, it becomes the source.
    StereoBufferOps::mixStereo (destination, source, 8, 1.0f, 0.0f);
    EXPECT_EQ (destination.getSample (1, 5), original.getSample (1, 5));

    StereoBufferOps::mixStereo (destination, source, 8, 0.0f, 1.0f);
    EXPECT_EQ (destination.getSample (1, 5), source.getSample (1, 5));

    StereoBufferOps::addStereo (destination, source, 8);
    // The destination now equals the source, so adding the source doubles it.
    EXPECT_EQ (destination.getSample (0, 2), 2.0f * source.getSample (0, 2));

    StereoBufferOps::sumStereoInto (destination, original, source, 8);
    EXPECT_EQ (destination.getSample (1, 7), original.getSample (1, 7) + source.getSample (1, 7));

    StereoBufferOps::copyMono (destination, original, 8);
    EXPECT_EQ (destination.getSample (0, 3), original.getSample (0, 3));
    // copyMono copies channel 0 only. Channel 1 still holds the earlier sum.
    EXPECT_NE (destination.getSample (1, 3), original.getSample (1, 3));

    Buffer cleared (2, 8), alsoCleared (2, 8);
    cleared.clear();
    alsoCleared.clear();
    StereoBufferOps::addStereo (cleared, alsoCleared, 0);
    // Even with zero samples, both buffers are expected to lose their cleared flag.
    EXPECT_FALSE (cleared.hasBeenCleared());
    EXPECT_FALSE (alsoCleared.hasBeenCleared());
}

TEST (StereoBufferOps, TrimmedCopyWindows)
{
    struct Case { float start, end; int length, firstSource; };
    // Start and end are fractions of 100 samples. 0.25 to 0.75 gives 50 samples from index 25. 1
    // to 1 still yields 2 samples from 98. A reversed pair, 0.5 to 0.2, gives 1 sample at 50. -4
    // to 7 is clamped to the whole buffer.
    const Case cases[] = { { 0.0f, 1.0f, 100, 0 }, { 0.25f, 0.75f, 50, 25 }, { 1.0f, 1.0f, 2, 98 },
                           { 0.5f, 0.2f, 1, 50 }, { -4.0f, 7.0f, 100, 0 } };
    const auto source = ramp (2, 100);

    for (const auto& c : cases)
    {
        const auto result = StereoBufferOps::copyTrimmedWithFades (source, c.start, c.end, 0.0f, 0.5f, 0.0f, 0.5f);
        ASSERT_EQ (result.getNumSamples(), c.length) << c.start << " " << c.end;
        EXPECT_EQ (result.getSample (1, 0), source.getSample (1, c.firstSource));
    }

    // A one-sample source, like an empty buffer, gives an empty result.
    EXPECT_EQ (StereoBufferOps::copyTrimmedWithFades (ramp (2, 1), 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f).getNumSamples(), 0);
    EXPECT_EQ (StereoBufferOps::copyTrimmedWithFades (Buffer(), 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.5f).getNumSamples(), 0);
}

TEST (StereoBufferOps, TrimmedCopyFades)
{
    // Three channels check that the fades reach past a stereo pair.
    Buffer ones (3, 100);
    for (int c = 0; c < 3; ++c)
        juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, 100);

    // A fade-in over half the length with curve 0.5 is linear: j / 50 over the first 50 samples,
    // then 1. The fade-out below covers the whole length, giving 1 - k / 100.
    const auto linearIn = StereoBufferOps::copyTrimmedWithFades (ones, 0.0f, 1.0f, 0.5f, 0.5f, 0.0f, 0.5f);
    for (int j = 0; j < 100; ++j)
        ASSERT_NEAR (linearIn.getSample (0, j), j < 50 ? (float) j / 50.0f : 1.0f, 1.0e-6f) << j;

    const auto linearOut = StereoBufferOps::copyTrimmedWithFades (ones, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f);
    for (int k = 0; k < 100; ++k)
        ASSERT_NEAR (linearOut.getSample (1, k), 1.0f - (float) k / 100.0f, 1.0e-6f) << k;

    // Curved fades rise (or fall) monotonically within 0 .. 1, fade every copied channel, and
    // never reach past the window even with fractions above 1.
    for (const float curve : { 0.0f, 0.2f, 0.8f, 1.0f })
    {
        const auto faded = StereoBufferOps::copyTrimmedWithFades (ones, 0.0f, 1.0f, 0.4f, curve, 0.4f, curve);
        EXPECT_NEAR (faded.getSample (0, 0), 0.0f, 1.0e-5f) << curve;
        EXPECT_EQ (faded.getSample (1, 0), faded.getSample (0, 0)) << curve;
        // Fades of 0.4 cover 40 samples at each end, so sample 50 lies between them and stays at
        // 1.
        EXPECT_EQ (faded.getSample (0, 50), 1.0f) << curve;

        for (int i = 1; i < 100; ++i)
        {
            const float v = faded.getSample (0, i), previous = faded.getSample (0, i - 1);
            ASSERT_GE (v, 0.0f);
            ASSERT_LE (v, 1.0f);
            ASSERT_TRUE (i < 50 ? v >= previous : v <= previous) << curve << " " << i;
        }

        // Fractions of 3 must not cut the window: all 100 samples remain.
        const auto whole = StereoBufferOps::copyTrimmedWithFades (ones, 0.0f, 1.0f, 3.0f, curve, 3.0f, curve);
        EXPECT_EQ (whole.getNumSamples(), 100);
    }
}
