// SmoothedTptFilter: two-channel state-variable filter in topology-preserving (trapezoidal) form,
// single precision, eight selectable outputs, linear ramps of cutoff, resonance and gain.
// A plain record embedded by value; no allocation, lock or atomic. The owner calls it from one
// thread at a time (the engine's IR builder, or the processor's audio code).
#pragma once

#include "LinearRamp.h"

struct SmoothedTptFilter
{
    enum Type
    {
        lowPass = 0,
        bandPass,
        highPass,
        unitBandPass,
        bandShelf,
        notch,
        allPass,
        peak
    };

    int type = lowPass;
    float cutoff = 1000.0f;        // Hz, working cutoff
    float resonance = 0.5f;        // 0 .. 1
    float q = 1.0f;                // 1 / (2 (1 - resonance))
    float gain = 1.0f;             // gain of the band-shelf output
    double sampleRate = 44100.0;   // Hz
    bool enabled = true;           // kept for the owner; the filter ignores it
    float g = 1.0f;                // tan(pi cutoff / sampleRate)
    float r = 1.0f;                // damping 1 / (2 q)
    float outputGain = 0.0f;       // copy of gain used by the band-shelf output
    float s1[2] {};
    float s2[2] {};
    LinearRamp cutoffRamp { 0.01f, 441 };
    LinearRamp resonanceRamp { 0.01f, 441 };
    LinearRamp gainRamp { 0.01f, 441 };
    float maxCutoff = 22000.0f;    // Hz
    float rampSeconds = 0.01f;     // duration of every ramp

    SmoothedTptFilter() = default;

    /** [owner] Does nothing when the rate is the stored one. */
    void prepare (double newSampleRate) noexcept;
    /** [owner] Zeroes the state and ends every ramp at its target; with update, recomputes g, r
        and outputGain. */
    void reset (bool update) noexcept;

    void setType (int newType) noexcept                { type = newType; }
    /** Immediate: limited to 1 .. maxCutoff, the ramp set idle there. */
    void setCutoff (bool update, float hz) noexcept;
    void setCutoffRamped (float hz) noexcept;
    /** Immediate: below 0 gives 0, above 1 gives 1 (r = 0). */
    void setResonance (bool update, float value) noexcept;
    void setResonanceRamped (float value) noexcept;
    void setGainRamped (float value) noexcept          { gainRamp.setTarget (value); }
    void setQ (float newQ) noexcept;
    void setCutoffFromNote (float note) noexcept;
    void setAll (int newType, float newCutoff, float newResonance, float newGain) noexcept;
    void setRampSeconds (float seconds) noexcept;
    void setEnabled (bool flag) noexcept               { enabled = flag; }

    void updateCoefficients() noexcept;

    /** [owner] One step with the present coefficients; returns the output of `type`. */
    float processSample (float x, int channel) noexcept
    {
        const float twoR = 2.0f * r;
        const float yH = (x - (twoR + g) * s1[channel] - s2[channel]) / (1.0f + twoR * g + g * g);
        const float yB = g * yH + s1[channel];
        s1[channel] = g * yH + yB;
        const float yL = g * yB + s2[channel];
        s2[channel] = g * yB + yL;

        switch (type)
        {
            case lowPass:      return yL;
            case bandPass:     return yB;
            case highPass:     return yH;
            case unitBandPass: return twoR * yB;
            case bandShelf:    return x + outputGain * twoR * yB;
            case notch:        return x - twoR * yB;
            case allPass:      return x - 2.0f * twoR * yB;
            case peak:         return yL - yH;
            default:           return 0.0f;
        }
    }

    /** [owner] Channel 0 advances the ramps first; other channels use the present coefficients. */
    float processSampleRamped (float x, int channel) noexcept;
    /** [owner] processSampleRamped over count samples of one channel, in place. */
    void processBlock (float* data, int count, int channel) noexcept;
    /** [owner] Per frame: ramps advanced once, then left (channel 0) and right (channel 1). */
    void processStereo (float* left, float* right, int count) noexcept;

    /** [any] Display estimate for lowPass and highPass; -100 for the others. */
    float magnitudeDb (float hz) const noexcept;

private:
    void advanceRamps() noexcept;
    float limitedCutoff (float hz) const noexcept;
};
