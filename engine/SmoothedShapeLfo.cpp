/*
 * Produces one control value per getNextSample call. A phase advances by a per-call increment
 * taken from a linearly ramped rate, and a shape value is read at that phase: a held random value,
 * filtered random noise, or a ShapeLfo shape. That value is scaled by a ramped amplitude and
 * passed through a one-pole lowpass. prepare must run first so that the increment, lowpass
 * coefficients and ramp lengths are counted at the call rate.
 */
#include "SmoothedShapeLfo.h"

#include <cmath>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    double wrapPhase (double theta) noexcept
    {
        theta = std::fmod (theta, twoPi);
        // fmod keeps the sign of theta, so a negative result is shifted up by 2 pi: -1 becomes
        // about 5.283.
        return theta < 0.0 ? theta + twoPi : theta;
    }
}

SmoothedShapeLfo::SmoothedShapeLfo()
{
    incrementSmoother.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    randomSmoother.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    incrementSmoother.setCutoffFrequency (juce::jmin (0.4999 * sampleRate, 20.0));
    updateIncrement (rateRamp.getCurrentValue());
}

void SmoothedShapeLfo::updateIncrement (double rate) noexcept
{
    // At 44100 Hz, a rate of 1 Hz gives about 0.0001425 radians per call.
    increment = twoPi * rate / sampleRate;
}

void SmoothedShapeLfo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const juce::dsp::ProcessSpec processSpec { sampleRate, 512, 1 };
    incrementSmoother.prepare (processSpec);
    randomSmoother.prepare (processSpec);
    updateIncrement (rateRamp.getNextValue());
    // With smoothing on at 44100 Hz, feedback = exp(-2 pi x 100 / 44100) ≈ 0.98585 and inputWeight
    // ≈ 0.01415. Both are fixed here, so a later setSmoothing changes them only at the next
    // prepare.
    smoothingFrequency = (smoothingOn ? 100.0 : 20000.0) / sampleRate;
    feedback = std::exp (-twoPi * smoothingFrequency);
    inputWeight = 1.0 - feedback;
    resetPhase (0.0);
}

void SmoothedShapeLfo::setFrequency (double hz) noexcept
{
    // The float comparison means repeating the targeted rate neither restarts the ramp nor retunes
    // the random smoother.
    if (! std::isfinite (hz) || (float) hz == rateRamp.getTargetValue())
        return;

    frequency = hz;
    rateRamp.setTarget ((float) hz);

    if (! rateRamp.isRunning())
        updateIncrement (rateRamp.getCurrentValue());

    // The cutoff is 2 / hz, e.g. 4 Hz for a 0.5 Hz rate, kept between 0.01 Hz and just under
    // Nyquist.
    randomSmoother.setCutoffFrequency (juce::jlimit (0.01, 0.4999 * sampleRate, 2.0 / hz));
}

void SmoothedShapeLfo::setRampSeconds (double seconds) noexcept
{
    incrementSmoother.setCutoffFrequency (juce::jlimit (0.01, 0.4999 * sampleRate, 1.0 / seconds));
    rateRamp.setRampTime (seconds, sampleRate);
    amplitudeRamp.setRampTime (seconds, sampleRate);
    updateIncrement (rateRamp.getCurrentValue());
}

void SmoothedShapeLfo::syncPhase (double timeSeconds, double offsetRadians) noexcept
{
    // time x sampleRate x increment is the elapsed cycles times 2 pi: 1.25 s at 2 Hz is 2.5
    // cycles, so with no offset the phase becomes pi.
    if (std::isfinite (timeSeconds) && std::isfinite (offsetRadians))
        phase = wrapPhase (timeSeconds * sampleRate * increment + offsetRadians);
}

void SmoothedShapeLfo::setPhase (double radians) noexcept
{
    // Out-of-range angles are clamped, not wrapped: 7 radians gives 2 pi.
    phase = std::isfinite (radians) ? juce::jlimit (0.0, twoPi, radians) : 0.0;
}

void SmoothedShapeLfo::resetPhase (double radians) noexcept
{
    amplitudeRamp.setRampTime (0.05, sampleRate);
    incrementSmoother.reset (increment);
    setPhase (radians);
}

float SmoothedShapeLfo::getNextSample() noexcept
{
    if (rateRamp.isRunning())
        updateIncrement (rateRamp.getNextValue());

    const double w = twoPi * pulseWidth;
    const int sign = phase < w ? 1 : -1;
    double value;

    if (shape == ShapeLfo::randomStep)
    {
        // A new value in [-1, 1) is drawn at each sign change, which happens twice per cycle: once
        // at w and once when the phase wraps to 0.
        if (sign != lastSign)
        {
            lastSign = sign;
            lastRandom = 2.0f * (random.nextFloat() - 0.5f);
        }

        value = lastRandom;
    }
    else if (shape == ShapeLfo::randomShape)
    {
        value = randomSmoother.processSample (0, std::sin (random.nextFloat() + phase));
    }
    else
    {
        value = ShapeLfo::evaluateShape (shape, phase, w);
    }

    // This is read before the phase advances: phase 0 gives -1 and phase pi gives 0.
    rampValue = phase / juce::MathConstants<double>::pi - 1.0;
    phase = wrapPhase (phase + increment);

    const float amplitude = amplitudeRamp.isRunning() ? amplitudeRamp.getNextValue() : amplitudeRamp.getTargetValue();
    smoothed = value * amplitude * inputWeight + smoothed * feedback;
    return (float) smoothed;
}
