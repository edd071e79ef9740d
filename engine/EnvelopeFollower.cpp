/*
 * Rectifies samples and follows their level per channel, moving each envelope toward the input by
 * an attack coefficient while the input is above it and a release coefficient otherwise. Times are
 * kept in milliseconds and turned into coefficients and linear steps by updateCoefficients()
 * whenever the rate or a time changes. Every level reading multiplies by the next value of the
 * output gain ramp. SimpleEnvelopeFollower takes the same exponential step for one channel with
 * 1/e coefficients.
 */
#include "EnvelopeFollower.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Non-positive times become 0.01 ms, which keeps the later divisions away from zero.
    double positiveMs (double ms) noexcept { return ms > 0.0 ? ms : 0.01; }

    double exponentialCoefficient (double ms, double sampleRate) noexcept
    {
        // Solves c^N = 0.01 for N = sampleRate x ms / 1000 samples; at 44100 Hz and 5 ms, N =
        // 220.5 and c is about 0.9793.
        return std::pow (0.01, 1.0 / (sampleRate * ms * 0.001));
    }

    double linearStep (double ms, double sampleRate) noexcept
    {
        const double samples = ms * 0.001 * sampleRate;
        // Step that covers a full-scale distance of 1 in the given time; 100 ms at 44100 Hz is
        // 4410 samples, a step of about 0.000227.
        return samples > 0.0 ? 1.0 / samples : 1.0;
    }
}

EnvelopeFollower::EnvelopeFollower()
{
    updateCoefficients();
    // The ramp aims at unity gain until prepare() or setGain() chooses another target.
    gainRamp.setTarget (1.0f);
}

void EnvelopeFollower::updateCoefficients() noexcept
{
    attackMs = positiveMs (attackMs);
    releaseMs = positiveMs (releaseMs);
    attackCoefficient = exponentialCoefficient (attackMs, sampleRate);
    releaseCoefficient = exponentialCoefficient (releaseMs, sampleRate);
    attackStep = linearStep (attackMs, sampleRate);
    releaseStep = linearStep (releaseMs, sampleRate);
}

void EnvelopeFollower::prepare (int newSampleRate, double newAttackMs, double newReleaseMs, float gain)
{
    sampleRate = newSampleRate;
    attackMs = newAttackMs;
    releaseMs = newReleaseMs;
    updateCoefficients();
    gainRamp.setRampTime (0.001, sampleRate);
    gainRamp.setTarget (gain);
}

void EnvelopeFollower::recalculate() noexcept
{
    envelope[0] = envelope[1] = 0.0;
    updateCoefficients();
}

void EnvelopeFollower::setAttack (double ms) noexcept
{
    attackMs = ms;
    updateCoefficients();
}

void EnvelopeFollower::setRelease (double ms) noexcept
{
    releaseMs = ms;
    updateCoefficients();
}

float EnvelopeFollower::processSample (int channel, float x) noexcept
{
    // channel & 1 folds any index onto the two envelopes.
    auto& e = envelope[channel & 1];
    const double r = std::abs ((double) x);
    // Moves e toward r by the fraction 1 - c of the distance between them.
    e = r + (e - r) * (r > e ? attackCoefficient : releaseCoefficient);
    return (float) e;
}

float EnvelopeFollower::nextGain() noexcept
{
    // Advances the ramp only while it runs, and otherwise holds the target.
    return gainRamp.isRunning() ? gainRamp.getNextValue() : gainRamp.getTargetValue();
}

float EnvelopeFollower::processSampleWithGain (float x) noexcept
{
    return processSample (0, x) * nextGain();
}

float EnvelopeFollower::processSampleLinear (float x) noexcept
{
    auto& e = envelope[0];
    const double r = std::abs ((double) x);
    // Rises or falls by at most one step per sample and never passes the input.
    e = e < r ? std::min (r, e + attackStep) : std::max (r, e - releaseStep);
    return (float) e;
}

float EnvelopeFollower::processSampleLinearWithGain (float x) noexcept
{
    return processSampleLinear (x) * nextGain();
}

void EnvelopeFollower::processBlock (int count, const float* const* channels, bool mono) noexcept
{
    // Samples an even distance from the end of the block: halves the work.
    for (int i = count % 2; i < count; i += 2)
    {
        // Only the envelope changes; the returned value is dropped. With count 5, the samples at 1
        // and 3 are used.
        processSample (0, channels[0][i]);

        if (! mono)
            processSample (1, channels[1][i]);
    }
}

float EnvelopeFollower::getLevel (int channel) noexcept
{
    return std::min ((float) envelope[channel & 1] * nextGain(), 1.0f);
}

float EnvelopeFollower::getLevelDb (int channel) noexcept
{
    const double d = envelope[channel & 1] * nextGain();

    // Above full scale the reading is fixed at 3 dB; d = 0.5 gives about -3.0 dB.
    if (d > 1.0)
        return 3.0f;

    if (d <= 0.0)
        return -97.0f;

    const double db = 20.0 * std::log10 (d) + 3.0;
    // Readings at or below -100 dB are reported as the floor, -97.
    return db > -100.0 ? (float) db : -97.0f;
}

float EnvelopeFollower::getStereoLevel() noexcept
{
    return std::min ((float) ((envelope[0] + envelope[1]) * 0.5) * nextGain(), 1.0f);
}

//==============================================================================
void SimpleEnvelopeFollower::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void SimpleEnvelopeFollower::reset() noexcept
{
    // Zero coefficients make each step copy the rectified input until setTimes() runs.
    lastInput = envelope = attackCoefficient = releaseCoefficient = 0.0f;
}

void SimpleEnvelopeFollower::setTimes (float attackMs, float releaseMs) noexcept
{
    const auto rate = (float) sampleRate;
    // exp (-1 / N) for the N samples in the given time.
    attackCoefficient = std::exp (-1.0f / (rate * attackMs * 0.001f));
    releaseCoefficient = std::exp (-1.0f / (rate * releaseMs * 0.001f));
}

float SimpleEnvelopeFollower::processSample (float x) noexcept
{
    lastInput = std::abs (x);
    envelope = lastInput + (envelope - lastInput) * (lastInput > envelope ? attackCoefficient : releaseCoefficient);
    return envelope;
}
