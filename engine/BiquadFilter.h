// BiquadFilter: two-channel second-order IIR filter (transposed direct form II, double precision)
// with seven bilinear-transform responses and per-sample linear ramps of frequency, Q and gain.
// A plain record embedded by value; no allocation, lock or atomic. The owner calls it from one
// thread at a time (the processor's preparation and audio code).
#pragma once

#include "LinearRamp.h"

struct BiquadFilter
{
    enum Type
    {
        lowPass = 0,
        highPass,
        bandPass,
        notch,
        peak,
        lowShelf,
        highShelf
    };

    int type = lowPass;

    // Coefficients with a0 normalised to 1, one per channel; both channels hold the same values.
    double b0[2] { 1.0, 1.0 };
    double b1[2] {};
    double b2[2] {};
    double a1[2] {};
    double a2[2] {};

    double normalisedFrequency = 0.4999;   // frequency / sample rate
    double q = 0.707;
    double gainDb = 0.0;                   // its sign chooses the boost or cut formulas

    double z1[2] {};
    double z2[2] {};

    // Values last given to the immediate setters; a repeat of one is ignored.
    double lastNormalisedFrequency = 0.42;
    double lastQ = 4.2;
    double lastGainDb = 4.2;

    double frequencyHz = 20000.0;   // converted to normalisedFrequency by prepare
    double qTarget = 0.707;         // re-applied by prepare
    double gainDbTarget = 0.0;      // re-applied by prepare

    LinearRampDouble frequencyRamp { 0.4999, 441 };
    LinearRampDouble qRamp { 0.707, 441 };
    LinearRampDouble gainRamp { 0.0, 441 };

    double maxFrequency = 22000.0;   // Hz, upper limit of frequencyHz
    double sampleRate = 44100.0;     // Hz

    BiquadFilter() = default;

    /** Stores the type, floors the frequency at 4e-6, clamps Q to 0.1 .. 10 and starts the gain
        ramp from 0.01 towards gainDb. The coefficients pass audio unchanged until updated. */
    BiquadFilter (int type, double normalisedFrequency, double q, double gainDb) noexcept;

    /** [owner] Before processing and on every rate change. */
    void prepare (double newSampleRate, float rampSeconds) noexcept;

    void setType (int newType) noexcept;
    /** Ramped: frequency limited to maxFrequency, ramped in normalised form. */
    void setFrequencyHz (double hz) noexcept;
    void setGainDbRamped (double db) noexcept;

    // Immediate setters: a value equal to the last one given is ignored.
    void setNormalisedFrequency (double f) noexcept;
    void setQ (double newQ) noexcept;
    void setGainDb (double db) noexcept;

    /** Stores type, frequency and Q unclamped and ramps the gain; no coefficient update. */
    void setParameters (int newType, double newNormalisedFrequency, double newQ, double newGainDb) noexcept;

    /** Pass-through coefficients and zero state. */
    void reset() noexcept;
    /** reset, then coefficients recomputed from the working fields. */
    void resetAndUpdate() noexcept;

    void updateCoefficients() noexcept;

    /** [owner] Puts the frequency, Q and gain ramps at their targets and the coefficients at
        them; the filter state (z1, z2) is kept. */
    void jumpToTargets() noexcept;

    /** [owner] Once per sample frame before both channels: steps the ramps and, when one runs,
        recomputes the coefficients. */
    void advanceRamps() noexcept;

    /** [owner] One sample of channel 0 or 1. */
    float processSample (int channel, float x) noexcept
    {
        const double in = x;
        const double y = b0[channel] * in + z1[channel];
        z1[channel] = b1[channel] * in + z2[channel] - a1[channel] * y;
        z2[channel] = b2[channel] * in - a2[channel] * y;
        return static_cast<float> (y);
    }

private:
    void setPassThrough() noexcept;
    void setImmediate (double value, double& last, double& working, double lo, double hi) noexcept;
};
