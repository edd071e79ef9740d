/*
 * Computes the coefficients of a second-order filter (low-pass, high-pass, band-pass, notch, peak
 * or shelf) and writes one set to both channels. Values reach it two ways. setFrequencyHz,
 * setGainDbRamped and prepare set ramp targets, which advanceRamps steps and recomputes from.
 * setNormalisedFrequency, setQ and setGainDb change the working value at once, skipping repeats.
 * The ramped frequency uses sampleRate and maxFrequency, which prepare sets.
 */
#include "BiquadFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// These limits are applied before every coefficient calculation; the upper frequency stays just
// under half the rate, where tan(pi·f) would grow without bound.
constexpr double minNormalisedFrequency = 4.0e-8;
constexpr double maxNormalisedFrequency = 0.49999999;
constexpr double minQ = 0.1;
constexpr double maxQ = 10.0;
constexpr double pi = 3.14159265358979323846;
} // namespace

// The constructor clamps Q and floors the frequency, but only the gain ramp gets a target, and it
// computes no coefficients itself.
BiquadFilter::BiquadFilter (int newType, double newNormalisedFrequency, double newQ, double newGainDb) noexcept
    : type (newType),
      normalisedFrequency (std::max (newNormalisedFrequency, 4.0e-6)),
      q (std::clamp (newQ, minQ, maxQ)),
      gainDbTarget (newGainDb),
      frequencyRamp (0.01, 441),
      qRamp (0.01, 441),
      gainRamp (0.01, 441)
{
    gainRamp.setTarget (newGainDb);
}

void BiquadFilter::setPassThrough() noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        b0[ch] = 1.0;
        b1[ch] = b2[ch] = a1[ch] = a2[ch] = 0.0;
        z1[ch] = z2[ch] = 0.0;
    }
}

void BiquadFilter::prepare (double newSampleRate, float rampSeconds) noexcept
{
    sampleRate = newSampleRate;
    // The frequency target is capped at 22 kHz or just under half the rate: 22000 at 44100 Hz,
    // 15998 at 32000 Hz.
    maxFrequency = std::min (22000.0, (newSampleRate - 4.0) / 2.0);

    // Clears the filter state and puts the last* markers back to fixed defaults, then recomputes
    // from the current working values.
    setPassThrough();
    lastNormalisedFrequency = 0.01;
    lastQ = 0.1;
    lastGainDb = 0.0;
    updateCoefficients();

    for (auto* ramp : { &frequencyRamp, &qRamp, &gainRamp })
        ramp->setRampTime (static_cast<double> (rampSeconds), newSampleRate);

    // std::clamp needs lo <= hi; a rate at or below 4 Hz leaves maxFrequency below 0.
    const double hz = std::max (0.0, std::min (frequencyHz, maxFrequency));
    // The ramps jump rather than glide, so a freshly prepared filter starts at its targets instead
    // of sweeping to them.
    frequencyRamp.jumpTo (hz / newSampleRate);
    qRamp.jumpTo (qTarget);
    gainRamp.jumpTo (gainDbTarget);
    normalisedFrequency = frequencyRamp.current;
    q = qRamp.current;
    gainDb = gainRamp.current;
    updateCoefficients();
}

void BiquadFilter::setType (int newType) noexcept
{
    type = newType;
    updateCoefficients();
}

void BiquadFilter::setFrequencyHz (double hz) noexcept
{
    frequencyHz = std::min (hz, maxFrequency);
    frequencyRamp.setTarget (frequencyHz / sampleRate);
}

void BiquadFilter::setGainDbRamped (double db) noexcept
{
    gainDbTarget = db;
    gainRamp.setTarget (db);
}

void BiquadFilter::setImmediate (double value, double& last, double& working, double lo, double hi) noexcept
{
    // A repeated value returns before the pow and tan of updateCoefficients. last keeps the
    // unclamped value, so the test compares against what the caller passed last time.
    if (value == last)
        return;

    last = value;
    working = std::clamp (value, lo, hi);
    updateCoefficients();
}

void BiquadFilter::setNormalisedFrequency (double f) noexcept
{
    setImmediate (f, lastNormalisedFrequency, normalisedFrequency, minNormalisedFrequency, maxNormalisedFrequency);
}

void BiquadFilter::setQ (double newQ) noexcept
{
    setImmediate (newQ, lastQ, q, minQ, maxQ);
}

void BiquadFilter::setGainDb (double db) noexcept
{
    const double unlimited = std::numeric_limits<double>::infinity();
    setImmediate (db, lastGainDb, gainDb, -unlimited, unlimited);
}

// Writes the working values directly, with no clamping and no recompute; they are clamped and used
// at the next updateCoefficients.
void BiquadFilter::setParameters (int newType, double newNormalisedFrequency, double newQ, double newGainDb) noexcept
{
    type = newType;
    normalisedFrequency = newNormalisedFrequency;
    q = newQ;
    gainDbTarget = newGainDb;
    gainRamp.setTarget (newGainDb);
}

void BiquadFilter::reset() noexcept
{
    setPassThrough();
}

void BiquadFilter::resetAndUpdate() noexcept
{
    setPassThrough();
    lastGainDb = 0.0;
    lastNormalisedFrequency = 0.01;
    lastQ = 0.1;
    updateCoefficients();
}

void BiquadFilter::updateCoefficients() noexcept
{
    normalisedFrequency = std::clamp (normalisedFrequency, minNormalisedFrequency, maxNormalisedFrequency);
    q = std::clamp (q, minQ, maxQ);

    // A uses the size of the gain, and its sign only picks boost or cut below: +6 dB and -6 dB
    // both give A ≈ 1.995.
    const double A = std::pow (10.0, std::abs (gainDb) / 20.0);
    const double K = std::tan (pi * normalisedFrequency);
    const double K2 = K * K;
    const double sqrt2 = std::sqrt (2.0);
    const double sqrt2A = std::sqrt (2.0 * A);
    const bool boost = gainDb >= 0.0;

    double nb0, nb1, nb2, na1, na2;

    switch (type)
    {
        case lowPass:
        case highPass:
        case bandPass:
        case notch:
        {
            // Bilinear transform with K = tan(pi·f): at f = 0.25, K = 1, and with q = 0.7071 this
            // gives n ≈ 0.293, so the low-pass gets b0 ≈ 0.293 and b1 ≈ 0.586.
            const double n = 1.0 / (1.0 + K / q + K2);
            na1 = 2.0 * (K2 - 1.0) * n;
            na2 = (1.0 - K / q + K2) * n;

            if (type == lowPass)       { nb0 = K2 * n;          nb1 = 2.0 * nb0;            nb2 = nb0; }
            else if (type == highPass) { nb0 = n;               nb1 = -2.0 * n;             nb2 = n; }
            else if (type == bandPass) { nb0 = K / q * n;       nb1 = 0.0;                  nb2 = -nb0; }
            else                       { nb0 = (1.0 + K2) * n;  nb1 = 2.0 * (K2 - 1.0) * n; nb2 = nb0; }
            break;
        }

        case peak:
        {
            // Boost and cut are mirror images: the (A/q)K term moves between zeros and poles.
            const double zeroDamping = boost ? A / q : 1.0 / q;
            const double poleDamping = boost ? 1.0 / q : A / q;
            const double n = 1.0 / (1.0 + poleDamping * K + K2);
            nb0 = (1.0 + zeroDamping * K + K2) * n;
            nb1 = 2.0 * (K2 - 1.0) * n;
            nb2 = (1.0 - zeroDamping * K + K2) * n;
            na1 = nb1;
            na2 = (1.0 - poleDamping * K + K2) * n;
            break;
        }

        case lowShelf:
        case highShelf:
        {
            // Numerator and denominator of the boost; the cut swaps them.
            double num[3], den[3];

            if (type == lowShelf)
            {
                num[0] = 1.0 + sqrt2A * K + A * K2;  num[1] = 2.0 * (A * K2 - 1.0);  num[2] = 1.0 - sqrt2A * K + A * K2;
            }
            else
            {
                num[0] = A + sqrt2A * K + K2;        num[1] = 2.0 * (K2 - A);        num[2] = A - sqrt2A * K + K2;
            }

            den[0] = 1.0 + sqrt2 * K + K2;  den[1] = 2.0 * (K2 - 1.0);  den[2] = 1.0 - sqrt2 * K + K2;

            if (! boost)
                std::swap (num, den);

            // Dividing by den[0] normalises a0 to 1, which the stored five coefficients take for
            // granted.
            const double n = 1.0 / den[0];
            nb0 = num[0] * n;  nb1 = num[1] * n;  nb2 = num[2] * n;
            na1 = den[1] * n;  na2 = den[2] * n;
            break;
        }

        default:
            // An unknown type keeps the previous coefficients.
            return;
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        b0[ch] = nb0;  b1[ch] = nb1;  b2[ch] = nb2;
        a1[ch] = na1;  a2[ch] = na2;
    }
}

void BiquadFilter::advanceRamps() noexcept
{
    // Each call moves all three ramps one step. When none is running it returns before the costly
    // recompute.
    if (! (frequencyRamp.isRunning() || qRamp.isRunning() || gainRamp.isRunning()))
        return;

    normalisedFrequency = frequencyRamp.getNextValue();
    q = qRamp.getNextValue();
    gainDb = gainRamp.getNextValue();
    updateCoefficients();
}

void BiquadFilter::jumpToTargets() noexcept
{
    // Ends any glide at once, then recomputes a single time.
    for (auto* ramp : { &frequencyRamp, &qRamp, &gainRamp })
        ramp->jumpTo (ramp->getTargetValue());

    normalisedFrequency = frequencyRamp.current;
    q = qRamp.current;
    gainDb = gainRamp.current;
    updateCoefficients();
}
