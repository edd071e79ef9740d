/*
 * Tests DelayBuffer's guard samples and read offsets, the delay ShortDelayLine sets in prepare,
 * and UnipolarSineOscillator's output against a reference sine, including frequencies that are
 * zero, negative or NaN.
 */
#include "ShortDelayLine.h"
#include "UnipolarSineOscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

TEST (DelayBuffer, GuardSamplesMirrorTheStartOfTheCycle)
{
    DelayBuffer buffer;
    buffer.setLength (400);
    // A length of 400 allocates 400 samples plus 3 guard samples.
    ASSERT_EQ (buffer.data.size(), 403u);

    for (int i = 0; i < 3; ++i)
        buffer.pushWithGuard ((float) (i + 1));

    // The first three pushes land at indices 0 to 2 and are copied into the guards at 400 to 402.
    EXPECT_EQ (buffer.data[400], 1.0f);
    EXPECT_EQ (buffer.data[402], 3.0f);
    // read (1) returns the newest push and read (3) the oldest. read (400) reaches a slot that has
    // not been written yet, which is still 0.
    EXPECT_EQ (buffer.read (1), 3.0f);
    EXPECT_EQ (buffer.read (3), 1.0f);
    EXPECT_EQ (buffer.read (400), 0.0f);
}

TEST (ShortDelayLine, PrepareSetsTwoMillisecondsOfDelay)
{
    ShortDelayLine line;
    line.prepare (44100.0);
    // 2 ms at 44100 Hz is 88.2 samples, which becomes 88 on both channels.
    EXPECT_EQ (line.getDelaySamples (0), 88);
    EXPECT_EQ (line.getDelaySamples (1), 88);
}

// The output is a sine at the set frequency mapped onto 0..1, starting at 0.5: it reaches both
// ends of the range once per cycle. Frequencies that are not positive run at 0.0001 Hz, which
// holds it at 0.5.
TEST (UnipolarSineOscillator, FollowsTheSineOfItsFrequencyBetweenZeroAndOne)
{
    struct Case { float hz; float lowest; float highest; };
    const Case cases[] = {
        { 440.0f, 0.0f, 1.0f },
        { 1000.0f, 0.0f, 1.0f },
        { 0.0f, 0.5f, 0.5f },
        { -5.0f, 0.5f, 0.5f },
        { std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        UnipolarSineOscillator oscillator;
        oscillator.setSampleRateAndFrequency (48000.0f, c.hz);
        float lowest = 1.0f, highest = 0.0f;

        for (int i = 0; i < 4800; ++i)
        {
            const float v = oscillator.getNextSample();
            // The flat cases are compared with a 0.0001 Hz sine. Over 4800 samples (0.1 s) it
            // moves only about 2 pi times 1e-5 radians, so it stays within tolerance of 0.5.
            const double hz = c.lowest == c.highest ? 0.0001 : (double) c.hz;
            const double expected = 0.5 * (std::sin (juce::MathConstants<double>::twoPi * hz * i / 48000.0) + 1.0);
            ASSERT_NEAR (v, expected, 5.0e-3) << i;
            lowest = std::min (lowest, v);
            highest = std::max (highest, v);
        }

        EXPECT_NEAR (lowest, c.lowest, 1.0e-3f);
        EXPECT_NEAR (highest, c.highest, 1.0e-3f);
    }
}
