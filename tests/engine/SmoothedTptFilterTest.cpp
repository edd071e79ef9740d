/*
 * Tests SmoothedTptFilter by comparing each type's magnitude, measured from its impulse response,
 * with an analog state-variable prototype. It also covers the clamping of cutoff and resonance,
 * ramps that advance only once per frame on channel 0, and a silent output for an unknown type.
 * The helpers take the filter by value, so measuring never changes the filter that was passed in.
 */
#include "SmoothedTptFilter.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{

using Complex = std::complex<double>;

// Steady-state magnitude of the filter at hz, from the DFT of its impulse response.
double measuredMagnitudeDb (SmoothedTptFilter f, double hz)
{
    Complex sum;
    for (int i = 0; i < 16384; ++i)
        sum += double (f.processSample (i == 0 ? 1.0f : 0.0f, 0)) * std::polar (1.0, -2.0 * M_PI * hz * i / f.sampleRate);
    return 20.0 * std::log10 (std::abs (sum));
}

// Analog state-variable responses over D(s) = s^2 + 2 r s + 1, at the prewarped frequency.
double analogMagnitudeDb (int type, double hz, double cutoff, double rate, double r, double gain)
{
    // Prewarping maps hz to s = j tan (pi hz / rate) / tan (pi cutoff / rate), so s = j exactly at
    // the cutoff.
    const Complex s (0.0, std::tan (M_PI * hz / rate) / std::tan (M_PI * cutoff / rate));
    const Complex d = s * s + 2.0 * r * s + 1.0;
    Complex n;
    switch (type)
    {
        case SmoothedTptFilter::lowPass:      n = 1.0; break;
        case SmoothedTptFilter::bandPass:     n = s; break;
        case SmoothedTptFilter::highPass:     n = s * s; break;
        // The unit band-pass is 2 r s / D, which at s = j is 2 r j / (2 r j), or 0 dB at the
        // cutoff.
        case SmoothedTptFilter::unitBandPass: n = 2.0 * r * s; break;
        case SmoothedTptFilter::bandShelf:    n = d + gain * 2.0 * r * s; break;
        case SmoothedTptFilter::notch:        n = s * s + 1.0; break;
        case SmoothedTptFilter::allPass:      n = s * s - 2.0 * r * s + 1.0; break;
        case SmoothedTptFilter::peak:         n = 1.0 - s * s; break;
        default: break;
    }
    return 20.0 * std::log10 (std::abs (n / d));
}

SmoothedTptFilter preparedFilter (int type, float cutoff, float resonance, double rate)
{
    // The same sequence the engine uses for its impulse-response filters.
    SmoothedTptFilter f;
    f.prepare (rate);
    f.setGainRamped (2.0f);
    f.reset (false);
    f.setType (type);
    f.setCutoff (false, cutoff);
    f.setResonance (false, resonance);
    // updateCoefficients comes after the type, cutoff and resonance are set, so the coefficients
    // reflect all three.
    f.updateCoefficients();
    return f;
}

} // namespace

TEST (SmoothedTptFilter, OutputsMatchAnalogResponses)
{
    const double rate = 48000.0;
    const float cutoff = 2000.0f, resonance = 0.3f;

    for (int type = SmoothedTptFilter::lowPass; type <= SmoothedTptFilter::peak; ++type)
    {
        const auto f = preparedFilter (type, cutoff, resonance, rate);
        // r is 1 minus the resonance, so a resonance of 0.3 gives 0.7.
        EXPECT_FLOAT_EQ (f.r, 1.0f - resonance);

        for (double hz : { 100.0, 1000.0, 2000.0, 3000.0, 10000.0 })
        {
            if ((type == SmoothedTptFilter::notch || type == SmoothedTptFilter::peak) && hz == cutoff)
                continue;   // zeros of the response
            EXPECT_NEAR (measuredMagnitudeDb (f, hz), analogMagnitudeDb (type, hz, cutoff, rate, f.r, f.gain), 0.01)
                << "type " << type << " at " << hz << " Hz";
        }
    }
}

TEST (SmoothedTptFilter, LimitsOfCutoffAndResonance)
{
    struct Case { double rate; float requested, expected; };
    // Cutoffs are clamped to at least 1 Hz and at most 22000 Hz or just under half the rate. At
    // 32000 Hz that limit is 15999.
    const Case cutoffs[] = { { 44100.0, 0.5f, 1.0f }, { 44100.0, 30000.0f, 22000.0f }, { 32000.0, 30000.0f, 15999.0f } };

    for (const auto& c : cutoffs)
    {
        SmoothedTptFilter f;
        f.prepare (c.rate);
        f.setCutoff (true, c.requested);
        EXPECT_EQ (f.cutoff, c.expected) << c.requested << " at " << c.rate;
        // Setting the cutoff with the first argument true is expected to leave no ramp running.
        EXPECT_FALSE (f.cutoffRamp.isRunning());
    }

    SmoothedTptFilter f;
    // Resonance is clamped to 0 to 1, and r follows as 1 minus the clamped value.
    f.setResonance (true, 1.5f);
    EXPECT_EQ (f.resonance, 1.0f);
    EXPECT_EQ (f.r, 0.0f);
    f.setResonance (true, -1.0f);
    EXPECT_EQ (f.resonance, 0.0f);
    EXPECT_EQ (f.r, 1.0f);
}

TEST (SmoothedTptFilter, RampsAdvanceOncePerFrameOnChannelZeroOnly)
{
    SmoothedTptFilter f;
    f.prepare (48000.0);
    f.reset (true);
    f.setCutoff (true, 1000.0f);
    f.setCutoffRamped (4000.0f);

    for (int i = 0; i < 1000; ++i)
        f.processSampleRamped (0.1f, 1);
    EXPECT_EQ (f.cutoff, 1000.0f);
    EXPECT_TRUE (f.cutoffRamp.isRunning());

    f.prepare (48000.0);   // same rate: the running ramp is left alone
    EXPECT_TRUE (f.cutoffRamp.isRunning());

    std::vector<float> left (480, 0.1f), right (480, 0.1f);
    // After 479 stereo frames the ramp is still short of its target. The 480th frame reaches 4000,
    // and g matches tan (pi × 4000 / 48000) at that cutoff.
    f.processStereo (left.data(), right.data(), 479);
    EXPECT_LT (f.cutoff, 4000.0f);
    f.processStereo (left.data() + 479, right.data() + 479, 1);
    EXPECT_EQ (f.cutoff, 4000.0f);
    EXPECT_FLOAT_EQ (f.g, std::tan (float (M_PI) * 4000.0f / 48000.0f));
}

TEST (SmoothedTptFilter, UnknownTypeIsSilentWhileStateIntegrates)
{
    // Type 8 lies past peak, the last type the response test loops over.
    auto f = preparedFilter (8, 1000.0f, 0.5f, 48000.0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (f.processSample (1.0f, 0), 0.0f);
    EXPECT_NE (f.s1[0], 0.0f);
    EXPECT_NE (f.s2[0], 0.0f);
}
