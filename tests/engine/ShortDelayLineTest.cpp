#include "ShortDelayLine.h"
#include "UnipolarSineOscillator.h"

#include <gtest/gtest.h>

TEST (DelayBuffer, GuardSamplesMirrorTheStartOfTheCycle)
{
    DelayBuffer buffer;
    buffer.setLength (400);
    ASSERT_EQ (buffer.data.size(), 403u);

    for (int i = 0; i < 3; ++i)
        buffer.pushWithGuard ((float) (i + 1));

    EXPECT_EQ (buffer.data[400], 1.0f);
    EXPECT_EQ (buffer.data[402], 3.0f);
    EXPECT_EQ (buffer.read (1), 3.0f);
    EXPECT_EQ (buffer.read (3), 1.0f);
    EXPECT_EQ (buffer.read (400), 0.0f);
}

TEST (ShortDelayLine, PrepareSetsTwoMillisecondsOfDelay)
{
    ShortDelayLine line;
    line.prepare (44100.0);
    EXPECT_EQ (line.getDelaySamples (0), 88);
    EXPECT_EQ (line.getDelaySamples (1), 88);
}

TEST (UnipolarSineOscillator, StartsAtHalfAndStaysWithinZeroToOne)
{
    for (const float hz : { -5.0f, 0.0f, 440.0f, 1.0e6f })
    {
        UnipolarSineOscillator oscillator;
        oscillator.setSampleRateAndFrequency (48000.0f, hz);
        EXPECT_FLOAT_EQ (oscillator.getNextSample(), 0.5f);

        for (int i = 0; i < 10000; ++i)
        {
            const float v = oscillator.getNextSample();
            ASSERT_GE (v, 0.0f);
            ASSERT_LE (v, 1.0f);
        }
    }
}
