/*
 * Checks the envelope follower: attack and release coefficients derived from times in
 * milliseconds, how fast it reaches a steady input, how a block is scanned, its level in decibels,
 * and a simpler follower that rectifies its input and moves toward it exponentially.
 */
#include "EnvelopeFollower.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (EnvelopeFollower, CoefficientsFollowTheTimes)
{
    EnvelopeFollower follower;
    follower.prepare (48000, 66.0, 1550.0, 1.0f);
    // Each coefficient is 0.01 raised to one over the time in samples: 66 ms at 48 kHz is 3168
    // samples, and 1550 ms is 74400.
    EXPECT_DOUBLE_EQ (follower.getAttackCoefficient(), std::pow (0.01, 1.0 / 3168.0));
    EXPECT_DOUBLE_EQ (follower.getReleaseCoefficient(), std::pow (0.01, 1.0 / 74400.0));
    EXPECT_EQ (follower.getGainRampLength(), 48);

    follower.setAttack (0.0);
    // An attack of zero is held at 0.01 ms, which is 0.48 samples at 48 kHz.
    EXPECT_DOUBLE_EQ (follower.getAttackCoefficient(), std::pow (0.01, 1.0 / (48000.0 * 0.01 * 0.001)));
}

TEST (EnvelopeFollower, ReachesAConstantInputWithinTheAttackTime)
{
    EnvelopeFollower follower;
    follower.prepare (48000, 10.0, 100.0, 1.0f);

    // 480 samples are the 10 ms attack at 48 kHz, which leaves 1 % of the distance, so the level
    // reads 0.99.
    for (int i = 0; i < 480; ++i)
        follower.processSample (1.0f);

    EXPECT_NEAR (follower.processSample (0, 1.0f), 0.99f, 1.0e-3f);
    // With zero input the linear path drops by 1/4800 per sample, one over the 100 ms release in
    // samples.
    EXPECT_NEAR (follower.processSampleLinear (0.0f), 0.99f - 1.0f / 4800.0f, 1.0e-3f);
}

TEST (EnvelopeFollower, BlocksExamineEverySecondSampleCountedFromTheEnd)
{
    for (const int count : { 1, 4 })
    {
        EnvelopeFollower follower;
        follower.prepare (48000, 0.0, 100.0, 1.0f);   // attack 0.01 ms: jumps to the input
        float left[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
        const float* channels[] = { left, left };
        follower.processBlock (count, channels, true);

        for (int i = 0; i < 100; ++i)
            follower.getLevel (0);   // let the gain ramp finish

        // A one-sample block leaves the level at 0, while a four-sample block ends at 0.3, the
        // value at index 2.
        EXPECT_NEAR (follower.getLevel (0), count == 1 ? 0.0f : 0.3f, 1.0e-4f) << count;
        EXPECT_EQ (follower.getLevel (1), 0.0f);
    }
}

TEST (EnvelopeFollower, LevelInDecibels)
{
    struct Case { float input; float db; };
    // Each expected value is 20·log10 of the input plus 3 dB, so 0.1 gives -20 + 3 = -17; inputs
    // above 1 read as 1, and silence reads -97.
    const Case cases[] = { { 1.0f, 3.0f }, { 0.0f, -97.0f }, { 0.1f, -17.0f }, { 2.0f, 3.0f } };

    for (const auto& c : cases)
    {
        EnvelopeFollower follower;
        follower.prepare (48000, 0.0, 0.0, 1.0f);
        follower.processSample (c.input);

        for (int i = 0; i < 100; ++i)
            follower.getLevel (0);

        EXPECT_NEAR (follower.getLevelDb (0), c.db, 1.0e-3f) << c.input;
    }
}

TEST (SimpleEnvelopeFollower, FollowsTheRectifiedInputUntilTimed)
{
    SimpleEnvelopeFollower follower;
    // Before prepare, the follower returns the rectified input unchanged.
    EXPECT_EQ (follower.processSample (-0.5f), 0.5f);

    follower.prepare (1000.0);
    follower.setTimes (1.0f, 10.0f);   // one sample: the distance falls to 1/e per step
    EXPECT_NEAR (follower.processSample (1.0f), 1.0f - std::exp (-1.0f), 1.0e-6f);
}
