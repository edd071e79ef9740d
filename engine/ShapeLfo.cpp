/*
 * A phase accumulator advances `phase` by `increment` radians per output call. The step comes from
 * the rate ramp, which each call moves along while a glide runs. evaluateShape maps the phase to a
 * fixed shape, and the two random shapes redraw whenever the phase passes the pulse-width point or
 * wraps. The sync calls end any rate glide, set the phase from a host position and report whether
 * it left the running path.
 */
#include "ShapeLfo.h"

#include <cmath>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr double slopeValue = 1.0 / pi;
    constexpr double piSingle = (double) juce::MathConstants<float>::pi;   // the half-cosines use pi in single precision

    // Reduces any finite phase into [0, 2 pi); fmod keeps huge values from looping.
    double wrapPhase (double theta) noexcept
    {
        theta = std::fmod (theta, twoPi);

        if (theta < 0.0)
            theta += twoPi;

        // A tiny negative remainder plus 2 pi can round to exactly 2 pi, which maps to 0 so the
        // range stays half-open.
        return theta >= twoPi ? 0.0 : theta;
    }

    bool nearlyEqual (float a, float b) noexcept
    {
        const float diff = std::abs (a - b);
        // FLT_MIN is an absolute floor for values near zero, where the relative tolerance of
        // epsilon times the larger magnitude shrinks to nothing.
        return diff <= std::numeric_limits<float>::min()
            || diff <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
    }
}

ShapeLfo::ShapeLfo()
{
    incrementSmoother.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    randomSmoother.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    incrementSmoother.setCutoffFrequency (juce::jmin (0.4999 * sampleRate, 20.0));
    updateIncrement (rateRamp.getCurrentValue());
}

void ShapeLfo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const juce::dsp::ProcessSpec processSpec { sampleRate, 512, 1 };
    incrementSmoother.prepare (processSpec);
    randomSmoother.prepare (processSpec);
    updateIncrement (rateRamp.getNextValue());
    resetPhase (0.0);
}

void ShapeLfo::updateIncrement (double rate) noexcept
{
    // Example: 1 Hz at 48000 Hz gives 2 pi / 48000, about 1.31e-4 rad per call.
    increment = twoPi * rate / sampleRate;
}

void ShapeLfo::setFrequency (double hz) noexcept
{
    // Compared with the ramp's target, not `frequency`: a new LFO glides from 0.01 Hz while
    // `frequency` already reads 1 Hz.
    if (! std::isfinite (hz) || (float) hz == rateRamp.getTargetValue())
        return;

    frequency = hz;
    rateRamp.setTarget ((float) hz);

    if (! rateRamp.isRunning())   // a ramp of length 0 jumps: the phase step follows at once
        updateIncrement (rateRamp.getCurrentValue());

    // The cutoff is 2 / hz, clamped below Nyquist: 0.5 Hz for a 4 Hz LFO and 4 Hz for a 0.5 Hz
    // one, so a faster LFO is smoothed more heavily.
    randomSmoother.setCutoffFrequency (juce::jlimit (1.0e-4, 0.4999 * sampleRate, 2.0 / hz));
}

void ShapeLfo::setAmplitude (float value) noexcept
{
    if (! nearlyEqual (value, amplitudeRamp.getTargetValue()))
        amplitudeRamp.setTarget (value);
}

void ShapeLfo::setRampSeconds (double seconds) noexcept
{
    // The cutoff is 1 / seconds, at least 0.01 Hz and below Nyquist; 0.5 s gives 2 Hz.
    incrementSmoother.setCutoffFrequency (juce::jlimit (0.01, 0.4999 * sampleRate, 1.0 / seconds));
    rateRamp.setRampTime (seconds, sampleRate);
    // The rate jumped to its target, so the phase step must follow it now.
    updateIncrement (rateRamp.getCurrentValue());
}

bool ShapeLfo::syncPhase (double timeSeconds, double offsetRadians) noexcept
{
    if (! std::isfinite (timeSeconds) || ! std::isfinite (offsetRadians))
        return false;

    const double runningPhase = phase, runningIncrement = takeTargetRate();
    // Host time is rounded to a whole number of calls. Example: 1.5 s at 48000 Hz is 72000 calls,
    // which at 2 Hz gives 6 pi, so the phase becomes 0 plus the offset.
    const double samples = std::nearbyint (timeSeconds * sampleRate);   // ties to even
    phase = wrapPhase (samples * increment + offsetRadians);
    return movedOffPath (runningPhase, runningIncrement);
}

bool ShapeLfo::syncPhaseToCycles (double cycles, double offsetRadians) noexcept
{
    if (! std::isfinite (cycles) || ! std::isfinite (offsetRadians))
        return false;

    const double runningPhase = phase, runningIncrement = takeTargetRate();
    // The whole cycles go first, so that a late position keeps the phase's precision.
    phase = wrapPhase ((cycles - std::floor (cycles)) * twoPi + offsetRadians);
    return movedOffPath (runningPhase, runningIncrement);
}

double ShapeLfo::takeTargetRate() noexcept
{
    const double runningIncrement = increment;

    // The host's position sets the phase at the rate the LFO is set to, so that rate applies
    // from here: a rate still gliding towards it would leave the phase of each block away from
    // where the last block ended, a jump at every block.
    if (rateRamp.isRunning())
    {
        rateRamp.jumpTo (rateRamp.getTargetValue());
        updateIncrement (rateRamp.getCurrentValue());
    }

    return runningIncrement;
}

bool ShapeLfo::movedOffPath (double runningPhase, double runningIncrement) const noexcept
{
    // remainder gives the signed distance in -pi .. pi, so a move across the wrap counts as short.
    // With a step of 0.001 rad, a move of 0.0015 rad stays on the path and 0.003 does not.
    const double moved = std::abs (std::remainder (phase - runningPhase, twoPi));
    return moved > 2.0 * juce::jmax (runningIncrement, increment);
}

void ShapeLfo::setPhase (double radians) noexcept
{
    // Zero, negative and non-finite angles all give phase 0.
    phase = (std::isfinite (radians) && radians > 0.0) ? wrapPhase (radians) : 0.0;
}

void ShapeLfo::resetPhase (double radians) noexcept
{
    amplitudeRamp.setRampTime (0.05, sampleRate);
    incrementSmoother.reset (increment);
    setPhase (radians);
}

double ShapeLfo::evaluateShape (int shapeIndex, double theta, double pulseWidthRadians) noexcept
{
    switch (shapeIndex)
    {
        case sine:            return std::sin (theta);
        case triangle:
        {
            // The quarter-cycle shift makes the triangle start at 0 and rise like the sine: theta
            // 0 gives u = 0.5 and value 0, and theta pi/2 gives 1.
            double phi = theta + 0.5 * pi;

            if (phi >= twoPi)
                phi -= twoPi;

            const double u = slopeValue * phi;
            return phi < pi ? 2.0 * u - 1.0 : 3.0 - 2.0 * u;
        }
        case sawUp:           return slopeValue * theta - 1.0;
        case sawDown:         return 1.0 - slopeValue * theta;
        case square:          return theta < pulseWidthRadians ? 1.0 : -1.0;
        // This shape is -1 at theta 0 and rises to 1 at 2 pi; halfCosineDown runs from 1 to -1.
        case halfCosineUp:    return std::cos (0.5 * theta + piSingle);
        case halfCosineDown:  return std::cos (0.5 * theta);
        // (1 + theta)^-theta is 1 at theta 0 and below 4e-6 at 2 pi, so this rises from -1 to
        // nearly 1.
        case exponentialUp:   return 1.0 - 2.0 * std::pow (1.0 + theta, -theta);
        case exponentialDown: return 2.0 * std::pow (1.0 + theta, -theta) - 1.0;
        default:              return 0.0;
    }
}

float ShapeLfo::nextShapeValue() noexcept
{
    if (rateRamp.isRunning())
        updateIncrement (rateRamp.getNextValue());

    const double w = twoPi * pulseWidth;
    // sign flips twice per cycle: when the phase passes 2 pi pulseWidth and when it wraps to 0.
    // Both random shapes act on each flip.
    const int sign = phase < w ? 1 : -1;
    double value = 0.0;

    if (shape == randomStep)
    {
        if (sign != lastSign)
        {
            lastSign = sign;
            float v = 2.0f * (random.nextFloat() - 0.5f);

            // A draw equal to the held value is redrawn once, so a flip nearly always changes the
            // output.
            if (v == lastRandom)
                v = 2.0f * (random.nextFloat() - 0.5f);

            lastRandom = v;
        }

        value = lastRandom;
    }
    else if (shape == randomShape)
    {
        if (sign != lastSign)
        {
            lastSign = sign;
            randomSubShape = random.nextInt (8);
            // The phase jumps to a random point in 0 .. 0.99 of a cycle; randomSmoother below
            // rounds off the step that this jump and the new sub-shape cause.
            phase = random.nextFloat() * 0.99 * twoPi;
        }

        // Sine appears twice, so nextInt (8) picks it with chance 2/8 and each other sub-shape
        // with 1/8.
        static constexpr int subShapes[] = { sawUp, sawDown, sine, halfCosineUp, halfCosineDown,
                                             exponentialUp, exponentialDown, sine };
        value = randomSmoother.processSample (0, evaluateShape (subShapes[randomSubShape], phase, w));
    }
    else
    {
        value = evaluateShape (shape, phase, w);
    }

    phase = wrapPhase (phase + increment);
    return (float) value;
}

float ShapeLfo::getNextSampleUnscaled() noexcept
{
    return nextShapeValue();
}

float ShapeLfo::getNextSample() noexcept
{
    const float value = nextShapeValue();
    const float amplitude = amplitudeRamp.isRunning() ? amplitudeRamp.getNextValue()
                                                      : amplitudeRamp.getTargetValue();
    return value * amplitude;
}
