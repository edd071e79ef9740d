/*
 * Tests ShapeLfo by checking each waveform at quarter-cycle points, the seeded random step, phase
 * sync from host time or cycle counts, phase range at extreme rates, and the amplitude ramp. Most
 * tests build their LFO through oneHertz: 100 calls per second at 1 Hz with no glide, so every 25
 * calls advance a quarter cycle. valueAtCall probes a copy, so one prepared LFO can be sampled at
 * several calls from the same start.
 */
#include "ShapeLfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // An LFO at 100 calls per second running at exactly 1 Hz (no glide), so call k sits at
    // phase 2 pi k / 100.
    ShapeLfo oneHertz (int shape)
    {
        ShapeLfo lfo;
        lfo.prepare (100.0);
        lfo.setRampSeconds (0.0);
        lfo.setFrequency (1.0);
        lfo.setShape (shape);
        return lfo;
    }

    // Takes the LFO by value, so the caller's LFO keeps its phase. It discards `call` samples and
    // returns the next, so call 25 gives the value at phase pi / 2.
    float valueAtCall (ShapeLfo lfo, int call)
    {
        for (int i = 0; i < call; ++i)
            lfo.getNextSample();

        return lfo.getNextSample();
    }
}

TEST (ShapeLfo, FirstFrequencyOfOneHertzIsNotIgnored)
{
    ShapeLfo lfo;
    lfo.prepare (100.0);
    lfo.setFrequency (1.0);   // the rate glides from 0.01 Hz, so 1 Hz is a change

    // 2205 calls are 22.05 seconds at 100 calls per second, which gives the rate time to leave its
    // 0.01 Hz start before the phase is reset.
    for (int i = 0; i < 2205; ++i)
        lfo.getNextSample();

    lfo.setPhase (0.0);

    for (int i = 0; i < 25; ++i)
        lfo.getNextSample();

    // 25 calls of 2 pi / 100 each sum to pi / 2, so the next sample is expected to be the peak of
    // 1.
    EXPECT_NEAR (lfo.getPhase(), 0.5 * juce::MathConstants<double>::pi, 1.0e-9);
    EXPECT_NEAR (lfo.getNextSample(), 1.0f, 1.0e-6f);
}

TEST (ShapeLfo, ShapesAtQuarterCycles)
{
    // The expected values are the outputs at calls 0, 25, 50 and 75, that is at phases 0, pi / 2,
    // pi and 3 pi / 2.
    struct Case { int shape; float atStart, atQuarter, atHalf, atThreeQuarters; };
    const Case cases[] = {
        { ShapeLfo::sine, 0.0f, 1.0f, 0.0f, -1.0f },
        { ShapeLfo::triangle, 0.0f, 1.0f, 0.0f, -1.0f },
        { ShapeLfo::sawUp, -1.0f, -0.5f, 0.0f, 0.5f },
        { ShapeLfo::sawDown, 1.0f, 0.5f, 0.0f, -0.5f },
        { ShapeLfo::square, 1.0f, 1.0f, -1.0f, -1.0f },
        { ShapeLfo::halfCosineUp, -1.0f, -0.70710677f, 0.0f, 0.70710677f },
        { ShapeLfo::halfCosineDown, 1.0f, 0.70710677f, 0.0f, -0.70710677f },
        { ShapeLfo::exponentialUp, -1.0f, (float) (1.0 - 2.0 * std::pow (1.0 + twoPi / 4, -twoPi / 4)),
          (float) (1.0 - 2.0 * std::pow (1.0 + twoPi / 2, -twoPi / 2)), (float) (1.0 - 2.0 * std::pow (1.0 + 3 * twoPi / 4, -3 * twoPi / 4)) },
        { 42, 0.0f, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Labels any failure inside the loop with the shape number.
        SCOPED_TRACE (c.shape);
        const auto lfo = oneHertz (c.shape);
        EXPECT_NEAR (valueAtCall (lfo, 0), c.atStart, 1.0e-5f);
        EXPECT_NEAR (valueAtCall (lfo, 25), c.atQuarter, 1.0e-5f);
        EXPECT_NEAR (valueAtCall (lfo, 50), c.atHalf, 1.0e-5f);
        EXPECT_NEAR (valueAtCall (lfo, 75), c.atThreeQuarters, 1.0e-5f);
    }

    auto narrow = oneHertz (ShapeLfo::square);
    // With a pulse width of 0.25, the square stays high for only the first quarter cycle. Call 24
    // is still +1, and call 25, at pi / 2, has already fallen to -1.
    narrow.setPulseWidth (0.25f);
    EXPECT_EQ (valueAtCall (narrow, 24), 1.0f);
    EXPECT_EQ (valueAtCall (narrow, 25), -1.0f);
}

TEST (ShapeLfo, RandomStepDrawsTwicePerCycleAndRepeatsWithItsSeed)
{
    auto run = [] (juce::int64 seed)
    {
        // Each call to the lambda builds a fresh LFO. A second run with the same seed therefore
        // starts from the same state, so the two runs can be compared sample for sample.
        auto lfo = oneHertz (ShapeLfo::randomStep);
        lfo.setRandomSeed (seed);
        std::vector<float> values;

        for (int i = 0; i < 300; ++i)
            values.push_back (lfo.getNextSample());

        return values;
    };

    const auto values = run (5);
    int changes = 0;

    for (size_t i = 1; i < values.size(); ++i)
    {
        if (values[i] != values[i - 1])
        {
            ++changes;
            // i % 50 measures the distance to the nearest multiple of 50. For example, i = 49
            // gives min (49, 1) = 1, which is still allowed.
            EXPECT_LE (std::min (i % 50, 50 - i % 50), 1u) << i;   // phase sums may round by a call
        }

        EXPECT_LE (std::abs (values[i]), 1.0f);
    }

    // 300 calls cover three cycles. A new value every 50 calls (each half cycle) gives changes at
    // 50, 100, 150, 200 and 250.
    EXPECT_EQ (changes, 5);   // calls 50, 100, ..., 250 (call 0 drew the first value)
    EXPECT_EQ (run (5), values);
}

TEST (ShapeLfo, PhaseSyncStaysInRangeForAnyHostTime)
{
    ShapeLfo lfo;
    lfo.prepare (12000.0);
    lfo.setRampSeconds (0.0);
    lfo.setFrequency (1.0);

    // One second at 1 Hz is a whole cycle, so only the 0.25 offset remains in the phase.
    lfo.syncPhase (1.0, 0.25);
    EXPECT_NEAR (lfo.getPhase(), 0.25, 1.0e-9);

    // Negative times and times too large for a double to hold a fraction must still wrap into the
    // range 0 to 2 pi.
    for (const double time : { -1.0, -1.0e12, 1.0e15, 3.7e300 })
    {
        lfo.syncPhase (time, 1.0);
        EXPECT_GE (lfo.getPhase(), 0.0) << time;
        EXPECT_LT (lfo.getPhase(), twoPi) << time;
    }

    // Counted in cycles (the host's beats): the fraction of a cycle, plus the offset.
    lfo.syncPhaseToCycles (4000.25, 0.5);
    // 4000.25 cycles leave a fraction of 0.25, which is a quarter of 2 pi, and the 0.5 offset is
    // added on top.
    EXPECT_NEAR (lfo.getPhase(), 0.25 * twoPi + 0.5, 1.0e-9);

    for (const double cycles : { -0.25, -1.0e12, 1.0e15, 3.7e300 })
    {
        lfo.syncPhaseToCycles (cycles, 1.0);
        EXPECT_GE (lfo.getPhase(), 0.0) << cycles;
        EXPECT_LT (lfo.getPhase(), twoPi) << cycles;
    }

    // setPhase wraps its argument as well: 100 radians must come back below 2 pi.
    lfo.setPhase (100.0);
    EXPECT_LT (lfo.getPhase(), twoPi);
}

TEST (ShapeLfo, SyncedToAPlayingHostItRunsOnWithoutAJumpAtBlockStarts)
{
    // A new LFO glides its rate up from 0.01 Hz; synced at each block to the host's time, it
    // must still join one block to the next as smoothly as it runs inside a block.
    constexpr double callRate = 12000.0;
    constexpr int callsPerBlock = 256;
    ShapeLfo lfo;
    lfo.prepare (callRate);
    lfo.setFrequency (2.0);

    float previous = 0.0f, largestStep = 0.0f;

    for (int block = 0; block < 40; ++block)
    {
        // The host time at each block start is 1.5 s plus 256 calls per block at 12000 calls per
        // second. The sync lands while the rate is still gliding up from 0.01 Hz.
        lfo.syncPhase (1.5 + block * callsPerBlock / callRate, 0.0);

        for (int i = 0; i < callsPerBlock; ++i)
        {
            const float value = lfo.getNextSample();
            // The very first sample has no predecessor, so the step check starts with the second
            // call.
            if (block > 0 || i > 0)
                largestStep = std::max (largestStep, std::abs (value - previous));
            previous = value;
        }
    }

    EXPECT_LT (largestStep, 1.5 * twoPi * 2.0 / callRate);   // a 2 Hz sine's steepest step
}

TEST (ShapeLfo, RatesAboveTheCallRateKeepThePhaseInRange)
{
    for (const int shape : { ShapeLfo::triangle, ShapeLfo::randomShape })
    {
        auto lfo = oneHertz (shape);
        lfo.setRandomSeed (1);
        // At 1e9 Hz and 100 calls per second, each call moves the phase through about ten million
        // cycles.
        lfo.setFrequency (1.0e9);

        for (int i = 0; i < 1000; ++i)
        {
            const float v = lfo.getNextSample();
            // ASSERT stops at the first bad value instead of reporting up to a thousand failures.
            ASSERT_TRUE (std::isfinite (v));
            ASSERT_LE (std::abs (v), 1.0f + 1.0e-6f);
            ASSERT_LT (lfo.getPhase(), twoPi);
        }
    }
}

TEST (ShapeLfo, AmplitudeRampsOverFiftyMilliseconds)
{
    auto lfo = oneHertz (ShapeLfo::square);   // +1 for the first half cycle
    lfo.setAmplitude (0.5f);
    // A 50 ms ramp lasts 5 calls at 100 calls per second. Going from 1 to 0.5, each call moves
    // 0.1, so the first output is 0.9.
    EXPECT_NEAR (lfo.getNextSample(), 1.0f - 0.5f / 5.0f, 1.0e-6f);   // 5 calls at 100 Hz

    for (int i = 0; i < 4; ++i)
        lfo.getNextSample();

    // The sixth call is past the five ramp steps and sits at 0.5. The unscaled output leaves out
    // the amplitude and still shows the square's +1.
    EXPECT_FLOAT_EQ (lfo.getNextSample(), 0.5f);
    EXPECT_FLOAT_EQ (lfo.getNextSampleUnscaled(), 1.0f);
}
