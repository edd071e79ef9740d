/*
 * Compresses a two-channel gesture buffer with one gain per sample, taken from the louder channel,
 * then bends each channel with erf. amount glides towards amountTarget and scales the whole law:
 * the threshold moves from 0 to -39 dB and the ratio from 1 to 12, with a 6 dB wide soft knee, and
 * 55% of the reduction is given back as make-up. prepare sets the time constants and resets.
 * nextGain carries amount, envelope and gain from sample to sample, so samples must arrive in
 * order.
 */
#include "GestureCompressor.h"

#include <cmath>

namespace
{
constexpr float tiny = 1.0e-12f;          // keeps log10 and the sign ratio p / (p + tiny) defined
constexpr float amountFloor = 0.0001f;    // below this the compressor is bypassed
constexpr float maxThresholdDb = -39.0f;
constexpr float maxExtraRatio = 11.0f;
constexpr float kneeHalfWidthDb = 3.0f;
constexpr float makeUpShare = 0.55f;

// p / (p + tiny): the sign-preserving unit factor of the gain law. At p == -tiny the
// denominator is zero, so the factor is taken as 1 instead of an infinity.
float unitFactor (float p) noexcept
{
    const float denominator = p + tiny;
    return denominator != 0.0f ? p / denominator : 1.0f;
}
} // namespace

void GestureCompressor::prepare (double hostSampleRate) noexcept
{
    // A rate of zero or below falls back to 48 kHz. An attack of 3 ms and a release of 120 ms
    // become one-pole coefficients.
    sampleRate = hostSampleRate > 0.0 ? hostSampleRate : 48000.0;
    attackCoefficient = (float) std::exp (-1.0 / (0.003 * sampleRate));
    releaseCoefficient = (float) std::exp (-1.0 / (0.12 * sampleRate));
    reset();
}

void GestureCompressor::reset() noexcept
{
    amount = 0.0f;
    envelope = 0.0f;
    gain = 1.0f;
}

float GestureCompressor::nextGain (float p) noexcept
{
    amount += (amountTarget - amount) * amountSmoothing;
    const float s = amount;

    if (s <= amountFloor)
        return unitFactor (p);

    const float a = std::abs (p);
    const float threshold = maxThresholdDb * s;
    const float ratio = 1.0f + maxExtraRatio * s;

    envelope = a + (envelope - a) * (a > envelope ? attackCoefficient : releaseCoefficient);
    const float level = 20.0f * std::log10 (envelope + tiny);

    float reduction = 0.0f;
    if (level > threshold - kneeHalfWidthDb)
    {
        const float over = level - threshold;
        reduction = over - over / ratio;

        if (level < threshold + kneeHalfWidthDb)
        {
            // Within 3 dB of the threshold the reduction is scaled by k squared, with k running
            // from 0 to 1 across the knee. For example, 1.5 dB over the threshold at ratio 12
            // gives 1.375 dB, and k = 0.75 scales it to about 0.77 dB.
            const float k = (level - (threshold - kneeHalfWidthDb)) / (2.0f * kneeHalfWidthDb);
            reduction *= k * k;
        }
    }

    const float targetGain = std::pow (10.0f, -reduction / 20.0f);
    gain += (targetGain - gain) * gainSmoothing;
    // Make-up is not smoothed, so it follows the instantaneous reduction while the cut itself
    // glides.
    const float makeUp = std::pow (10.0f, makeUpShare * reduction / 20.0f);
    return gain * makeUp * unitFactor (p);
}

void GestureCompressor::process (juce::AudioBuffer<float>& gestureBuffer, int numSamples) noexcept
{
    auto* g0 = gestureBuffer.getWritePointer (0);
    auto* g1 = gestureBuffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        // Both channels take the gain of whichever sample has the larger magnitude, which keeps
        // their balance; erf then bounds each output within (-1, 1).
        const float p = std::abs (g0[i]) > std::abs (g1[i]) ? g0[i] : g1[i];
        const float g = nextGain (p);
        g0[i] = std::erf (g0[i] * g);
        g1[i] = std::erf (g1[i] * g);
    }
}
