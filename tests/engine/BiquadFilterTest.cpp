/*
 * Checks the biquad by reading its channel-0 coefficients directly and comparing the response they
 * define, in decibels, with each type's analog prototype. Further tests cover a processed sine,
 * parameter clamping, flat 0 dB settings, unknown types and the gain ramp. The denominator is
 * taken as 1 + a1 z^-1 + a2 z^-2, so the filter must hold its coefficients already divided by a0.
 * Each setter must also leave them recomputed before they are read.
 */
#include "BiquadFilter.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{

using Complex = std::complex<double>;

// Evaluates H(z) on the unit circle, with z1 = e^(-j 2π hz / rate) standing for z^-1. At hz = rate
// / 4, z1 = -j and z2 = -1.
double digitalMagnitudeDb (const BiquadFilter& f, double hz, double rate)
{
    const Complex z1 = std::polar (1.0, -2.0 * M_PI * hz / rate), z2 = z1 * z1;
    const Complex h = (f.b0[0] + f.b1[0] * z1 + f.b2[0] * z2) / (1.0 + f.a1[0] * z1 + f.a2[0] * z2);
    return 20.0 * std::log10 (std::abs (h));
}

// The analog prototypes that the bilinear transform maps onto the filter, evaluated at the
// prewarped frequency (s = j at the filter frequency). Numerator and denominator as
// {s^2, s, 1} coefficients.
struct Prototype
{
    int type;
    double gainDb;
    double num[3], den[3];
};

// A = 10^(6/20), about 1.995, is the amplitude ratio for ±6 dB. Each cut row swaps its boost row's
// numerator and denominator. The shelf rows use √2 where the others use 1 / q, so the shelves must
// match that fixed damping while Q is set to 0.9.
std::vector<Prototype> prototypes (double q)
{
    const double A = std::pow (10.0, 6.0 / 20.0), r2 = std::sqrt (2.0), r2A = std::sqrt (2.0 * A);
    return {
        { BiquadFilter::lowPass,   0.0, { 0, 0, 1 },       { 1, 1 / q, 1 } },
        { BiquadFilter::highPass,  0.0, { 1, 0, 0 },       { 1, 1 / q, 1 } },
        { BiquadFilter::bandPass,  0.0, { 0, 1 / q, 0 },   { 1, 1 / q, 1 } },
        { BiquadFilter::notch,     0.0, { 1, 0, 1 },       { 1, 1 / q, 1 } },
        { BiquadFilter::peak,      6.0, { 1, A / q, 1 },   { 1, 1 / q, 1 } },
        { BiquadFilter::peak,     -6.0, { 1, 1 / q, 1 },   { 1, A / q, 1 } },
        { BiquadFilter::lowShelf,  6.0, { 1, r2A, A },     { 1, r2, 1 } },
        { BiquadFilter::lowShelf, -6.0, { 1, r2, 1 },      { 1, r2A, A } },
        { BiquadFilter::highShelf, 6.0, { A, r2A, 1 },     { 1, r2, 1 } },
        { BiquadFilter::highShelf,-6.0, { 1, r2, 1 },      { A, r2A, 1 } },
    };
}

// The bilinear transform's frequency warping, scaled so that s = j exactly at f0. At hz = f0 the
// low-pass prototype gives |H| = q, and 20 log10 0.9 ≈ -0.92 dB.
double analogMagnitudeDb (const Prototype& p, double hz, double f0, double rate)
{
    const Complex s (0.0, std::tan (M_PI * hz / rate) / std::tan (M_PI * f0 / rate));
    const Complex h = (p.num[0] * s * s + p.num[1] * s + p.num[2]) / (p.den[0] * s * s + p.den[1] * s + p.den[2]);
    return 20.0 * std::log10 (std::abs (h));
}

} // namespace

TEST (BiquadFilter, FreshFilterPassesAudioUnchanged)
{
    BiquadFilter f;
    for (float x : { 0.5f, -1.0f, 0.25f, 0.0f })
    {
        // With no setter called, each channel must return every sample bit for bit.
        EXPECT_EQ (f.processSample (0, x), x);
        EXPECT_EQ (f.processSample (1, x), x);
    }
}

TEST (BiquadFilter, MagnitudeResponsesMatchAnalogPrototypes)
{
    const double rate = 48000.0, f0 = 1000.0, q = 0.9;

    for (const auto& p : prototypes (q))
    {
        BiquadFilter f;
        f.setType (p.type);
        f.setQ (q);
        f.setGainDb (p.gainDb);
        f.setNormalisedFrequency (f0 / rate);

        for (double hz : { 20.0, 200.0, 700.0, 1000.0, 1500.0, 5000.0, 15000.0, 23000.0 })
        {
            // The notch numerator vanishes at f0, so both sides are minus infinity. Their
            // difference would be NaN, which EXPECT_NEAR fails.
            if (p.type == BiquadFilter::notch && hz == f0)
                continue;   // minus infinity on both sides
            EXPECT_NEAR (digitalMagnitudeDb (f, hz, rate), analogMagnitudeDb (p, hz, f0, rate), 1e-6)
                << "type " << p.type << " gain " << p.gainDb << " at " << hz << " Hz";
        }
    }
}

TEST (BiquadFilter, ProcessedSineHasTheComputedGain)
{
    const double rate = 48000.0;
    // Built at 0 dB and prepared with a zero ramp length, so setGainDb below takes effect at once
    // rather than gliding.
    BiquadFilter f (BiquadFilter::peak, 1000.0 / rate, 1.0, 0.0);
    f.prepare (rate, 0.0f);
    f.setGainDb (12.0);
    f.setNormalisedFrequency (1000.0 / rate);

    double peakOut = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const auto x = static_cast<float> (0.1 * std::sin (2.0 * M_PI * 1000.0 * i / rate));
        const float y = f.processSample (0, x);
        // Only the second half second is measured, after the start-up transient has died away. A
        // 12 dB gain is a peak ratio of about 3.98, so the output peaks near 0.398.
        if (i > 24000)
            peakOut = std::max (peakOut, std::abs (double (y)));
    }

    EXPECT_NEAR (20.0 * std::log10 (peakOut / 0.1), 12.0, 0.01);
}

TEST (BiquadFilter, ClampsAndUnknownTypes)
{
    struct Case { double frequency, q, expectedFrequency, expectedQ; };
    // The clamp ranges read from these cases are frequency 4e-8 to 0.49999999 of the rate and Q
    // 0.1 to 10. The last row, inside both ranges, passes unchanged.
    const Case cases[] = {
        { 0.0, 0.05, 4e-8, 0.1 },
        { -1.0, 20.0, 4e-8, 10.0 },
        { 0.5, 1.0, 0.49999999, 1.0 },
        { 0.2, 0.707, 0.2, 0.707 },
    };

    for (const auto& c : cases)
    {
        BiquadFilter f;
        f.setNormalisedFrequency (c.frequency);
        f.setQ (c.q);
        EXPECT_DOUBLE_EQ (f.normalisedFrequency, c.expectedFrequency);
        EXPECT_DOUBLE_EQ (f.q, c.expectedQ);
    }

    // 0 dB peak and shelves are flat: b1 == a1, b2 == a2, b0 == 1.
    for (int type : { BiquadFilter::peak, BiquadFilter::lowShelf, BiquadFilter::highShelf })
    {
        // Gain is never set here, so these run at 0 dB, where the numerator must equal the
        // denominator.
        BiquadFilter f;
        f.setNormalisedFrequency (0.05);
        f.setType (type);
        EXPECT_NEAR (f.b0[0], 1.0, 1e-12);
        EXPECT_NEAR (f.b1[0], f.a1[0], 1e-12);
        EXPECT_NEAR (f.b2[0], f.a2[0], 1e-12);
    }

    BiquadFilter f;
    f.setType (BiquadFilter::highPass);
    f.setNormalisedFrequency (0.1);
    const double b0 = f.b0[0], a1 = f.a1[0];
    // Type 7 names no filter: the coefficients keep the high-pass values even after the frequency
    // changes.
    f.setType (7);
    f.setNormalisedFrequency (0.2);
    EXPECT_EQ (f.b0[0], b0);
    EXPECT_EQ (f.a1[0], a1);
}

TEST (BiquadFilter, GainRampLandsOnTargetAfterRampLength)
{
    BiquadFilter f;
    f.setType (BiquadFilter::lowShelf);
    f.setFrequencyHz (1000.0);
    // A ramp of 0.01 s at 48 kHz is 480 frames. The frequency given in Hz before prepare is turned
    // into a normalised value here.
    f.prepare (48000.0, 0.01f);
    EXPECT_NEAR (f.normalisedFrequency, 1000.0 / 48000.0, 1e-15);

    f.setGainDbRamped (6.0);
    double previousB0 = f.b0[0];
    for (int frame = 1; frame <= 480; ++frame)
    {
        f.advanceRamps();
        // Every ramping frame must recompute the coefficients. The gain stays below the target
        // until frame 480 lands on it exactly.
        ASSERT_NE (f.b0[0], previousB0) << "frame " << frame;   // recomputed on every frame
        previousB0 = f.b0[0];
        if (frame < 480)
        {
            ASSERT_LT (f.gainDb, 6.0);
        }
    }

    EXPECT_EQ (f.gainDb, 6.0);
    f.advanceRamps();
    EXPECT_EQ (f.b0[0], previousB0);   // idle ramps leave the coefficients alone

    // Preparing at another rate keeps the frequency in Hz.
    f.prepare (96000.0, 0.01f);
    EXPECT_NEAR (f.normalisedFrequency, 1000.0 / 96000.0, 1e-15);
    EXPECT_EQ (f.gainDb, 6.0);
}
