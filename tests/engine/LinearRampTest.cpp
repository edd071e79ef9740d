/*
 * Checks the linear ramp: even steps over a set length that end exactly on the target, a repeated
 * target that leaves a running ramp alone, a new target that restarts the full length, and jumps
 * for zero length, a changed ramp time and jumpTo.
 */
#include "LinearRamp.h"

#include <gtest/gtest.h>

TEST (LinearRamp, StepsEvenlyAndLandsExactlyOnTarget)
{
    LinearRamp ramp (0.0f, 441);
    ramp.setTarget (1.0f);
    EXPECT_FLOAT_EQ (ramp.getNextValue(), 1.0f / 441.0f);

    for (int k = 2; k < 441; ++k)
        ramp.getNextValue();

    // The 441st value must equal the target exactly, not a sum of 441 increments that may drift.
    EXPECT_EQ (ramp.getNextValue(), 1.0f);   // exactly, not within rounding
    EXPECT_FALSE (ramp.isRunning());
    EXPECT_EQ (ramp.getNextValue(), 1.0f);

    // Awkward values whose steps do not add up exactly still end on the target.
    LinearRampDouble awkward (0.1, 7);
    awkward.setTarget (0.3);
    double last = 0.0;
    for (int k = 0; k < 7; ++k)
        last = awkward.getNextValue();
    EXPECT_EQ (last, 0.3);
}

TEST (LinearRamp, RepeatedTargetKeepsRunningRampAndNewTargetRestarts)
{
    LinearRamp ramp (0.0f, 10);
    ramp.setTarget (1.0f);
    for (int k = 0; k < 4; ++k)
        ramp.getNextValue();

    const float step = ramp.step;
    ramp.setTarget (1.0f);
    EXPECT_EQ (ramp.step, step);
    // Four of ten steps are done, so six remain and the step is kept.
    EXPECT_EQ (ramp.countdown, 6);

    ramp.setTarget (0.0f);   // from 0.4 back to 0 over the full length
    EXPECT_EQ (ramp.countdown, 10);
    // From 0.4 to 0 in ten steps of -0.04, the first value is 0.36.
    EXPECT_FLOAT_EQ (ramp.getNextValue(), 0.36f);
}

TEST (LinearRamp, ZeroLengthJumpsAndRampTimeStopsAtTarget)
{
    // The default length is zero, so setTarget jumps straight to the target.
    LinearRamp instant;
    instant.setTarget (0.7f);
    EXPECT_EQ (instant.current, 0.7f);
    EXPECT_EQ (instant.getNextValue(), 0.7f);

    LinearRamp ramp (0.0f, 100);
    ramp.setTarget (2.0f);
    ramp.getNextValue();
    // 0.01 s at 48 kHz is 480 samples; changing the time also ends the running ramp at its target,
    // 2.
    ramp.setRampTime (0.01, 48000.0);
    EXPECT_EQ (ramp.length, 480);
    EXPECT_EQ (ramp.sampleRate, 48000.0);
    EXPECT_FALSE (ramp.isRunning());
    EXPECT_EQ (ramp.getNextValue(), 2.0f);

    ramp.jumpTo (-1.0f);
    EXPECT_EQ (ramp.current, -1.0f);
    EXPECT_EQ (ramp.target, -1.0f);
    EXPECT_FALSE (ramp.isRunning());
}
