/*
 * Steps through stepCount values, one step each time the phase passes 256 units. The phase grows
 * by an increment derived from the rate and sample rate. prepare and the rate setters keep that
 * increment current. setSteps bounds the step index, and nextStep turns step plus offset into a
 * quotient and a 0..1 position.
 */
#include "LfoVowel.h"

#include <cmath>

namespace torvix
{

LfoVowel::LfoVowel()
    : random (juce::Time::currentTimeMillis())
{
    setRateUnlimited (rate);
    amplitudeRamp.setTarget (1.0f);
}

void LfoVowel::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    setRateUnlimited (rate);
    amplitudeRamp.setRampTime (0.01, sampleRate);
}

void LfoVowel::setRate (float hz) noexcept
{
    setRateUnlimited ((std::isfinite (hz) && hz > 0.0f) ? hz : 0.01f);
}

void LfoVowel::setRateUnlimited (float hz) noexcept
{
    if (! std::isfinite (hz))
        return;

    rate = hz;
    // Every rate passes through here, so the increment always tracks the current sample rate. For
    // example, 1 Hz at 44100 Hz gives about 0.0058 phase units per call, one step per second.
    increment = (float) (cycle * rate / sampleRate);
}

void LfoVowel::setTempoSync (float bpm, float cyclesPerWholeNote) noexcept
{
    // bpm / 240 is whole notes per second, so 120 bpm at one cycle per whole note gives 0.5 Hz.
    setRate (bpm / 240.0f * cyclesPerWholeNote);
}

void LfoVowel::setSteps (int count, int offset) noexcept
{
    stepCount = juce::jmax (2, count);
    stepOffset = offset;
    lastStep = stepCount - 1;
    // Keeps the current step inside the new range after the count shrinks.
    step = juce::jlimit (0, lastStep, step);
}

void LfoVowel::syncToBoundary (int samples, int mode) noexcept
{
    const double steps = (double) juce::jmax (0, samples) * increment / cycle;
    // Sets the phase so that the phase plus samples times increment is a whole number of cycles.
    // With increment 64 and 6 samples, steps is 1.5 and the phase becomes 128, and 128 + 384 =
    // 512.
    phase = (float) (cycle - (steps - std::floor (steps)) * cycle);

    // When steps is a whole number, the phase would be exactly 256; it is reset to 0 instead.
    if (phase >= cycle)
        phase = 0.0f;

    if (mode == down || mode == pingPongDown)
        step = step >= lastStep ? 0 : step + 1;
}

void LfoVowel::advanceStep (int mode) noexcept
{
    switch (mode)
    {
        case randomStep:
            step = random.nextInt (lastStep + 1);
            break;
        case up:
            step = step >= lastStep ? 0 : step + 1;
            break;
        case down:
            step = step <= 0 ? lastStep : step - 1;
            break;
        case pingPong:
        case pingPongDown:
        {
            // Mode 13 runs the same bounce starting downwards.
            const bool inverted = mode == pingPongDown;

            // The bounce flips direction at an end before moving. With lastStep 3, pingPong gives
            // 0,1,2,3,2,1,0,1.
            if ((inverted != descending) ? step <= 0 : step >= lastStep)
                descending = ! descending;

            step += (inverted != descending) ? -1 : 1;
            break;
        }
        default:
            break;
    }
}

LfoVowel::Step LfoVowel::nextStep (int mode) noexcept
{
    phase += increment;

    if (phase >= cycle)
    {
        phase = std::fmod (phase, cycle);
        advanceStep (mode);
    }

    const int value = step + stepOffset;
    // The double modulo keeps negative values in range: an offset making value -1 with 4 steps
    // gives wrapped 3. The quotient -1/4 truncates to 0.
    const int wrapped = ((value % stepCount) + stepCount) % stepCount;
    return { value / stepCount, (float) wrapped / (float) (stepCount - 1) };
}

} // namespace torvix
