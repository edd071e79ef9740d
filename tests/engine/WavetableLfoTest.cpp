/*
 * Tests WavetableLfo's rate limits, its unipolar output for shapes 0 to 10 at rates up to far
 * above the call rate, the random shape's two held values per cycle, and syncToBoundary restarting
 * at the phase offset.
 */
#include "WavetableLfo.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (WavetableLfo, RateHasALowerLimit)
{
    WavetableLfo lfo;
    lfo.setRate (0.0f);
    // setRate raises 0 to its 0.01 floor, while setRateUnlimited keeps 0. Tempo sync at 120 with
    // 2.0 is expected to give 1.
    EXPECT_FLOAT_EQ (lfo.getRate(), 0.01f);
    lfo.setRateUnlimited (0.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 0.0f);
    lfo.setTempoSync (false, 120.0f, 2.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 1.0f);
}

TEST (WavetableLfo, OutputIsUnipolarForEveryShapeAndRate)
{
    // The fastest rates step through the whole table and more in one call.
    for (const float rate : { 0.5f, 30.0f, 48000.0f, 1.0e7f })
        for (int shape = 0; shape <= 10; ++shape)
        {
            WavetableLfo lfo;
            lfo.setRandomSeed (11);
            lfo.prepare (48000.0);
            lfo.setRate (rate);

            for (int i = 0; i < 5000; ++i)
            {
                const float v = lfo.getNextSample (shape);
                ASSERT_GE (v, 0.0f) << shape << " " << rate;
                ASSERT_LE (v, 1.0f) << shape << " " << rate;
                // The position may pass the table end by at most one call's step of rate × 1024 /
                // 48000 before it wraps.
                ASSERT_LT (lfo.getPosition(), (float) WavetableLfo::tableSize + rate * 1024.0f / 48000.0f);
            }
        }
}

TEST (WavetableLfo, RandomShapeHoldsTwoValuesPerCycle)
{
    WavetableLfo lfo;
    lfo.setRandomSeed (3);
    lfo.prepare (1024.0);
    lfo.setRate (1.0f);   // one table step per call

    std::vector<float> cycle;
    for (int i = 0; i < 1024; ++i)
        cycle.push_back (lfo.getNextSample (4));

    // The 100 Hz smoother settles within a few dozen calls of each step.
    EXPECT_NEAR (cycle[500], cycle[400], 1.0e-4f);
    EXPECT_NEAR (cycle[1000], cycle[900], 1.0e-4f);
    EXPECT_GT (std::abs (cycle[1000] - cycle[500]), 1.0e-3f);
}

TEST (WavetableLfo, SyncToBoundaryRestartsAtThePhaseOffset)
{
    WavetableLfo lfo;
    lfo.prepare (48000.0);
    lfo.setRate (3.0f);
    lfo.setPhaseOffset (256);
    lfo.syncToBoundary (100);

    for (int i = 0; i <= 100; ++i)
        lfo.getNextSample (0);

    // After the sync at call 100, one more call adds a step of 1024 × 3 / 48000 = 0.064 to the 256
    // offset.
    EXPECT_NEAR (lfo.getPosition(), 256.0f + 1024.0f * 3.0f / 48000.0f, 1.0e-4f);
}
