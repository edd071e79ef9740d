/*
 * Tests SmoothedShapeLfo: every shape from 0 to 10 must stay within ±1 and move less than 0.03 per
 * call at 2 Hz and 48 kHz. syncPhase must keep sub-sample host time and wrap extreme times into
 * range.
 */
#include "SmoothedShapeLfo.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SmoothedShapeLfo, SmoothsTheShapeAndStaysInRange)
{
    for (int shape = 0; shape <= 10; ++shape)
    {
        SmoothedShapeLfo lfo;
        lfo.setRandomSeed (4);
        lfo.prepare (48000.0);
        lfo.setRampSeconds (0.0);
        lfo.setFrequency (2.0);
        lfo.setShape (shape);

        float previous = 0.0f;
        // 96000 calls at 48 kHz are two seconds, which is four cycles at 2 Hz.
        for (int i = 0; i < 96000; ++i)
        {
            const float v = lfo.getNextSample();
            ASSERT_LE (std::abs (v), 1.0f + 1.0e-6f) << shape;
            ASSERT_LE (std::abs (v - previous), 0.03f) << shape << " " << i;   // no steps pass the smoother
            previous = v;
        }
    }
}

TEST (SmoothedShapeLfo, SyncKeepsFractionalSamples)
{
    SmoothedShapeLfo lfo;
    lfo.prepare (1000.0);
    lfo.setRampSeconds (0.0);
    lfo.setFrequency (1.0);
    lfo.syncPhase (0.00025, 0.0);   // a quarter of a sample at 1 kHz
    // 0.00025 s at 1 Hz is 0.00025 of a cycle, or 2 pi times 0.00025 radians, rather than being
    // rounded to a whole sample.
    EXPECT_NEAR (lfo.getPhase(), juce::MathConstants<double>::twoPi * 0.00025, 1.0e-12);

    lfo.syncPhase (-1.0e12, 0.5);
    EXPECT_GE (lfo.getPhase(), 0.0);
    EXPECT_LT (lfo.getPhase(), juce::MathConstants<double>::twoPi);
}
