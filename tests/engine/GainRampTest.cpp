/*
 * Checks that a gain ramp stays finished until restart, then multiplies every channel by a gain
 * moving 0.25 per sample toward its limit.
 */
#include "GainRamp.h"

#include <gtest/gtest.h>

namespace
{
    juce::AudioBuffer<float> ones (int channels, int length)
    {
        juce::AudioBuffer<float> b (channels, length);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, length);
        return b;
    }
}

TEST (GainRamp, FallingRampFadesOutAndHoldsItsLimit)
{
    // A new ramp counts as finished; only restart sets it running.
    GainRamp ramp { 0.25f, 0.0f, 0.0f, 1 };
    EXPECT_TRUE (ramp.isFinished());
    ramp.restart();
    EXPECT_FALSE (ramp.isFinished());

    auto buffer = ones (3, 8);
    ramp.apply (buffer, 8);

    // From 1 the gain falls 0.25 per sample, reaches 0 at index 4 and holds 0 after that.
    const float expected[] = { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f };
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ (buffer.getSample (c, i), expected[i]) << c << " " << i;

    EXPECT_TRUE (ramp.isFinished());
}

TEST (GainRamp, RisingRampFadesInAndThenLeavesSamplesAlone)
{
    GainRamp ramp { 0.25f, 1.0f, 0.0f, 0 };
    EXPECT_TRUE (ramp.isFinished());
    ramp.restart();

    auto buffer = ones (2, 8);
    // Asking for 100 samples of an 8-sample buffer processes only the 8.
    ramp.apply (buffer, 100);   // longer than the buffer: clamped

    // The gain rises from 0 to 1 by 0.25; once it reaches 1, the samples stay as they are.
    const float expected[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f };
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (buffer.getSample (1, i), expected[i]) << i;

    EXPECT_TRUE (ramp.isFinished());
}
