/*
 * Steps a two-integrator trapezoidal filter one sample at a time, with per-channel states s1 and
 * s2 and coefficients g and r derived from cutoff and from q (itself derived from resonance).
 * Immediate setters write the working values and, when asked, recompute g, r and outputGain.
 * Ramped setters only set targets, which advanceRamps walks once per frame. prepare ties the ramp
 * lengths and the cutoff limit to the sample rate.
 */
#include "SmoothedTptFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.14159265358979f;

float qFromResonance (float resonance) noexcept
{
    // Resonance 0 gives q 0.5, 0.5 gives q 1, and 0.75 gives q 2.
    return 1.0f / (2.0f * (1.0f - resonance));
}
} // namespace

float SmoothedTptFilter::limitedCutoff (float hz) const noexcept
{
    // The lower limit wins, so a rate at or below 2 Hz still gives a usable cutoff.
    return std::max (1.0f, std::min (hz, maxCutoff));
}

void SmoothedTptFilter::prepare (double newSampleRate) noexcept
{
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    // The limit sits just under Nyquist: 22000 Hz at a 44100 Hz rate, 15999 Hz at a 32000 Hz rate.
    maxCutoff = std::min (22000.0f, static_cast<float> ((newSampleRate - 2.0) / 2.0));

    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &gainRamp })
        ramp->setRampTime (rampSeconds, newSampleRate);

    cutoff = std::max (0.0f, std::min (cutoffRamp.target, maxCutoff));
    cutoffRamp.jumpTo (cutoff);
    resonance = resonanceRamp.target;
    q = qFromResonance (resonance);
    gain = outputGain = gainRamp.target;
    updateCoefficients();
}

void SmoothedTptFilter::reset (bool update) noexcept
{
    // Without update, g and r stay at 1 and outputGain at 0 until updateCoefficients or a ramp
    // step sets them.
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;
    g = 1.0f;
    r = 1.0f;
    outputGain = 0.0f;

    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &gainRamp })
        ramp->setRampTime (rampSeconds, sampleRate);

    const float target = cutoffRamp.target;
    cutoff = std::max (0.0f, std::min (target, maxCutoff));

    // A target outside the range glides to the limit over one ramp length.
    if (cutoff != target)
        cutoffRamp.setTarget (cutoff);

    resonance = resonanceRamp.target;
    q = qFromResonance (resonance);
    gain = gainRamp.target;

    if (update)
        updateCoefficients();
}

void SmoothedTptFilter::setCutoff (bool update, float hz) noexcept
{
    cutoff = limitedCutoff (hz);
    cutoffRamp.jumpTo (cutoff);

    if (update)
        updateCoefficients();
}

void SmoothedTptFilter::setCutoffRamped (float hz) noexcept
{
    cutoffRamp.setTarget (limitedCutoff (hz));
}

void SmoothedTptFilter::setResonance (bool update, float value) noexcept
{
    // Below 0, q 0.5 gives r 1. Above 1, an infinite q makes r = 1 / (2 q) zero, an undamped
    // filter.
    if (value < 0.0f)
    {
        resonance = 0.0f;
        q = 0.5f;
    }
    else if (value > 1.0f)
    {
        resonance = 1.0f;
        q = std::numeric_limits<float>::infinity();
    }
    else
    {
        resonance = value;
        q = qFromResonance (value);
    }

    resonanceRamp.jumpTo (resonance);

    if (update)
        updateCoefficients();
}

void SmoothedTptFilter::setResonanceRamped (float value) noexcept
{
    resonanceRamp.setTarget (std::clamp (value, 0.0f, 1.0f));
}

void SmoothedTptFilter::setQ (float newQ) noexcept
{
    // This q is set independently of resonance; the next ramp step recomputes q from resonance and
    // replaces it.
    q = newQ;
    updateCoefficients();
}

void SmoothedTptFilter::setCutoffFromNote (float note) noexcept
{
    // Note 69 gives 440 Hz and note 81 gives 880 Hz. The value is not limited, and the cutoff ramp
    // is left untouched.
    cutoff = 440.0f * std::pow (2.0f, (note - 69.0f) / 12.0f);
    updateCoefficients();
}

void SmoothedTptFilter::setAll (int newType, float newCutoff, float newResonance, float newGain) noexcept
{
    type = newType;
    cutoff = newCutoff;
    resonance = newResonance;
    q = qFromResonance (newResonance);
    gain = newGain;
    updateCoefficients();
}

void SmoothedTptFilter::setRampSeconds (float seconds) noexcept
{
    rampSeconds = seconds;

    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &gainRamp })
        ramp->setRampTime (seconds, sampleRate);
}

void SmoothedTptFilter::updateCoefficients() noexcept
{
    // A 1000 Hz cutoff at 44100 Hz gives g ≈ 0.0714.
    g = std::tan (pi * cutoff / static_cast<float> (sampleRate));
    outputGain = gain;
    r = 1.0f / (2.0f * q);
}

void SmoothedTptFilter::advanceRamps() noexcept
{
    // While the ramps are idle, the coefficients stay as the setters last made them. Once any ramp
    // runs, all three values are read, and g, r and q are rebuilt from them.
    if (! (cutoffRamp.isRunning() || resonanceRamp.isRunning() || gainRamp.isRunning()))
        return;

    cutoff = cutoffRamp.getNextValue();
    resonance = resonanceRamp.getNextValue();
    q = qFromResonance (resonance);
    gain = outputGain = gainRamp.getNextValue();
    g = std::tan (pi * cutoff / static_cast<float> (sampleRate));
    r = 1.0f / (2.0f * q);
}

float SmoothedTptFilter::processSampleRamped (float x, int channel) noexcept
{
    // Ramps advance only on channel 0, so each frame must pass channel 0 before channel 1 for both
    // channels to share coefficients.
    if (channel == 0)
        advanceRamps();

    return processSample (x, channel);
}

void SmoothedTptFilter::processBlock (float* data, int count, int channel) noexcept
{
    // If this runs over a block for channel 0 and then for channel 1, the second channel uses the
    // coefficients reached at the block's end.
    for (int i = 0; i < count; ++i)
        data[i] = processSampleRamped (data[i], channel);
}

void SmoothedTptFilter::processStereo (float* left, float* right, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        advanceRamps();
        left[i] = processSample (left[i], 0);
        right[i] = processSample (right[i], 1);
    }
}

float SmoothedTptFilter::magnitudeDb (float hz) const noexcept
{
    const double rate = sampleRate;
    // Uses the cutoff target and frequencies prewarped by the bilinear mapping. At hz equal to the
    // cutoff, wc / (w + wc) is 0.5, about -6.02 dB.
    const double wc = 2.0 * rate * std::tan (pi * cutoffRamp.target / rate);
    const double w = 2.0 * rate * std::tan (pi * hz / rate);

    double db = -100.0;

    if (type == lowPass)
        db = 20.0 * std::log10 (wc / (w + wc));
    else if (type == highPass)
        db = 20.0 * std::log10 (w / (w + wc));

    // This floor also catches log10 of 0, as for highPass at 0 Hz.
    return static_cast<float> (std::max (db, -100.0));
}
