/*
 * Checks GestureCompressor the way a host would drive it: prepare sets the rate, amountTarget is
 * set, then process runs blocks in place. The settled output is compared with the static gain
 * curve followed by erf saturation. nextGain is probed sample by sample at edge inputs, the static
 * mixInto is checked at both ends of its mix, and prepare and reset are checked against the public
 * running state.
 */
#include <gtest/gtest.h>

#include "GestureCompressor.h"

#include <cmath>

namespace
{
// Runs a constant-magnitude signal long enough for amount, envelope and gain to settle and
// returns the last output sample of channel 0.
float settledOutput (float amount, float level, int channelSign = 1)
{
    GestureCompressor compressor;
    compressor.prepare (48000.0);
    compressor.amountTarget = amount;

    juce::AudioBuffer<float> buffer (2, 512);
    // 200 blocks of 512 samples: 102400 samples, about 2.1 s at 48 kHz.
    for (int block = 0; block < 200; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float sign = (i % 2 == 0) ? 1.0f : -1.0f; // alternate sign: magnitude stays constant
            buffer.setSample (0, i, sign * level * (float) channelSign);
            // Channel 1 runs at half the level with the opposite sign; the expected values use
            // channel 0's level only.
            buffer.setSample (1, i, -sign * level * 0.5f);
        }
        compressor.process (buffer, buffer.getNumSamples());
    }
    return std::abs (buffer.getSample (0, buffer.getNumSamples() - 1));
}
} // namespace

TEST (GestureCompressor, StaticCurveMatchesThresholdRatioKneeAndMakeUp)
{
    struct Case
    {
        float amount, level, expectedGain;
    };
    // Expected gains computed from threshold -39 s dB, ratio 1 + 11 s, a 6 dB knee and 55 % make-up.
    const Case cases[] = {
        { 1.0f, 0.5f, 0.208833f },             // far above threshold: 30.2 dB reduction, 16.6 dB make-up
        { 0.5f, 0.5f, 0.553826f },             // -19.5 dB, ratio 6.5
        { 1.0f, 0.001f, 1.0f },                // below the knee: untouched
        { 1.0f, 0.0133352f, 0.960722f },       // inside the knee above threshold
        { 1.0f, 0.01f, 1.005291f },            // inside the knee below threshold: slight boost
        { 0.25f, 0.9f, 0.714867f },
        { 0.0f, 0.5f, 1.0f },                  // off: saturation only
    };

    for (const auto& c : cases)
    {
        // The settled gain is applied before erf saturation: at amount 0 and level 0.5 the
        // expectation is erf(0.5), about 0.5205.
        const float expected = std::erf (c.level * c.expectedGain);
        // Tolerance of 0.2 % of the expected value plus a tiny absolute term for values near zero.
        EXPECT_NEAR (settledOutput (c.amount, c.level), expected, 2.0e-3f * expected + 1.0e-6f)
            << "amount " << c.amount << " level " << c.level;
    }
}

TEST (GestureCompressor, NegativeTinySampleGivesFiniteOutput)
{
    GestureCompressor compressor;
    compressor.prepare (44100.0);

    for (float amount : { 0.0f, 1.0f })
    {
        compressor.amountTarget = amount;
        // Setting amount as well as its target leaves no ramp between them, so nextGain works at
        // the chosen amount from the first call.
        compressor.amount = amount;
        for (float p : { -1.0e-12f, 0.0f, 1.0e-12f, -1.0f, 1.0f })
            EXPECT_TRUE (std::isfinite (compressor.nextGain (p))) << "p " << p;
    }
}

TEST (GestureCompressor, MixZeroLeavesChainUnchangedAndMixOneReplacesIt)
{
    juce::AudioBuffer<float> chain (2, 64), gesture (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        chain.setSample (0, i, 0.01f * (float) i);
        chain.setSample (1, i, -0.02f * (float) i);
        gesture.setSample (0, i, 0.7f);
        gesture.setSample (1, i, -0.3f);
    }
    juce::AudioBuffer<float> original (chain);

    // The mix comes from a callable; at 0 the chain must stay bit-exact, hence ASSERT_EQ rather
    // than a float tolerance.
    GestureCompressor::mixInto (chain, gesture, 64, [] { return 0.0f; });
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (chain.getSample (ch, i), original.getSample (ch, i));

    GestureCompressor::mixInto (chain, gesture, 64, [] { return 1.0f; });
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_FLOAT_EQ (chain.getSample (0, i), 0.7f);
        ASSERT_FLOAT_EQ (chain.getSample (1, i), -0.3f);
    }
}

TEST (GestureCompressor, ResetAndPrepareClearTheRunningState)
{
    GestureCompressor compressor;
    // A rate of 0 falls back to 48 kHz, and the attack coefficient is derived from that fallback
    // rate.
    compressor.prepare (0.0);
    EXPECT_EQ (compressor.sampleRate, 48000.0);
    EXPECT_NEAR (compressor.attackCoefficient, std::exp (-1.0 / 144.0), 1e-6);

    compressor.amountTarget = 1.0f;
    compressor.amount = 1.0f;
    for (int i = 0; i < 1000; ++i)
        compressor.nextGain (0.9f);
    EXPECT_LT (compressor.gain, 0.5f);

    // reset clears the smoothed amount, the envelope and the gain but keeps amountTarget as it was
    // set.
    compressor.reset();
    EXPECT_EQ (compressor.amount, 0.0f);
    EXPECT_EQ (compressor.envelope, 0.0f);
    EXPECT_EQ (compressor.gain, 1.0f);
    EXPECT_EQ (compressor.amountTarget, 1.0f);
}
