/*
 * Checks the stepping LFO: in each direction mode it moves one step per cycle, and random steps
 * keep positions within 0..1.
 */
#include "LfoVowel.h"

#include <gtest/gtest.h>

TEST (LfoVowel, StepsOncePerCycleInEachMode)
{
    // Each list holds the step reached after successive blocks of 256 calls, starting from step 0.
    struct Case { int mode; std::vector<int> steps; };
    const Case cases[] = {
        { torvix::LfoVowel::up, { 1, 2, 3, 0, 1 } },
        { torvix::LfoVowel::down, { 3, 2, 1, 0, 3 } },
        { torvix::LfoVowel::pingPong, { 1, 2, 3, 2, 1, 0, 1 } },
        { torvix::LfoVowel::pingPongDown, { 1, 2, 3, 2, 1, 0 } },   // starting down from 0 bounces at once
    };

    for (const auto& c : cases)
    {
        torvix::LfoVowel lfo;
        lfo.prepare (1024.0);
        lfo.setRate (4.0f);   // one phase unit per call: one step every 256 calls
        lfo.setSteps (4, 0);

        for (const int expected : c.steps)
        {
            torvix::LfoVowel::Step s {};
            for (int i = 0; i < 256; ++i)
                s = lfo.nextStep (c.mode);

            // With four steps the position of step k is k/3: 0, 1/3, 2/3 and 1.
            EXPECT_NEAR (s.position, (float) expected / 3.0f, 1.0e-6f) << c.mode;
            EXPECT_EQ (s.quotient, 0);
        }
    }
}

TEST (LfoVowel, RandomStepsStayInRange)
{
    torvix::LfoVowel lfo;
    // Seeded, so each run checks the same sequence of random steps.
    lfo.setRandomSeed (9);
    lfo.prepare (1000.0);
    lfo.setRateUnlimited (100.0f);
    lfo.setSteps (5, 2);

    for (int i = 0; i < 2000; ++i)
    {
        const auto s = lfo.nextStep (torvix::LfoVowel::randomStep);
        ASSERT_GE (s.position, 0.0f);
        ASSERT_LE (s.position, 1.0f);
    }
}
