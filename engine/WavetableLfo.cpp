/*
 * Produces a low-frequency control signal by stepping a read position through one of five
 * 1025-entry tables, interpolating neighbouring entries and passing the result through a one-pole
 * low-pass. prepare ties the per-call steps and the 100 Hz smoother to the sample rate, while the
 * rate setters only recompute the steps. Every output method goes through nextSmoothed, so all
 * shapes, skip and syncToBoundary move one shared position. The two cycle-advancing methods also
 * move that position with other lengths, so they shift the phase the table reads see.
 */
#include "WavetableLfo.h"

#include <cmath>

namespace
{
    constexpr int half = WavetableLfo::tableSize / 2;
    constexpr int quarter = WavetableLfo::tableSize / 4;
    constexpr int randomTable = 4;
    constexpr int spareTable = 5;

    // Table read by each shape, and whether the shape negates it.
    constexpr int tableOfShape[] = { 0, 1, 2, 3, 4, 3, 2, 2, 1, 2 };
    // Shapes 5 and 6 repeat square and saw; shapes 7 to 9 read the saw, triangle and saw tables
    // upside down.
    constexpr bool negatedShape[] = { false, false, false, false, false, false, false, true, true, true };

    bool isTableShape (int shape) noexcept { return shape >= 0 && shape <= 9; }

    // Any finite position into [0, length); huge or negative steps cannot loop or index past.
    float wrapPosition (float value, float length) noexcept
    {
        // fmod keeps the sign of value, so -1 with length 1024 stays -1 here and becomes 1023
        // below.
        value = std::fmod (value, length);

        if (value < 0.0f)
            value += length;

        // Adding length to a tiny negative remainder can round to length itself in float; mapping
        // that to 0 keeps the result below length.
        return value >= length ? 0.0f : value;
    }
}

WavetableLfo::WavetableLfo()
    : generator (juce::Time::currentTimeMillis())
{
    // The spare table keeps its zero initial values until fillTable (99).
    for (int table = 0; table <= randomTable; ++table)
        fillTable (table);

    updateIncrements();
    amplitudeRamp.setTarget (1.0f);
}

void WavetableLfo::setRandomSeed (juce::int64 seed) noexcept
{
    generator.setSeed (seed);
    fillTable (randomTable);
}

void WavetableLfo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Puts back the last rate a setter accepted, then rebuilds the steps for the new sample rate.
    rate = rateCopy;
    updateIncrements();
    amplitudeRamp.setRampTime (0.01, sampleRate);
    smoothingFrequency = 100.0 / sampleRate;
    // Example at 48000 Hz: smoothingFrequency is about 0.002083, feedback about 0.98699 and
    // inputWeight about 0.01301.
    feedback = std::exp (-juce::MathConstants<double>::twoPi * smoothingFrequency);
    inputWeight = 1.0 - feedback;
}

void WavetableLfo::updateIncrements() noexcept
{
    // Example: 2 Hz at 48000 Hz gives 2048 / 48000, about 0.04267 steps per call, so one cycle
    // takes 24000 calls.
    increment = (float) (tableSize * rate / sampleRate);
    increment600 = (float) (600.0 * rate / sampleRate);
    cycleIncrement = (float) (rate * cycleLength / sampleRate);
}

void WavetableLfo::setRate (float hz) noexcept
{
    // The check uses the unclamped value, so a repeated 0.001 passes again each time and still
    // sets 0.01 Hz.
    if (std::isfinite (hz) && hz != rateCopy)
        setRateUnlimited (juce::jmax (hz, 0.01f));
}

void WavetableLfo::setRateUnlimited (float hz) noexcept
{
    if (! std::isfinite (hz))
        return;

    rate = hz;
    rateCopy = hz;
    updateIncrements();
}

void WavetableLfo::setTempoSync (bool force, float bpm, float cyclesPerWholeNote) noexcept
{
    if (! force && bpm == tempoBpm && cyclesPerWholeNote == tempoCycles)
        return;

    tempoBpm = bpm;
    tempoCycles = cyclesPerWholeNote;
    // 240 turns beats per minute into whole notes per second at four beats each: 120 bpm with 4
    // cycles per whole note gives 2 Hz.
    setRate (bpm / 240.0f * cyclesPerWholeNote);
}

void WavetableLfo::syncToBoundary (int samples) noexcept
{
    restartCountdown = samples;
    // Example at 2 Hz and 48000 Hz: 6000 samples cover 0.25 cycle, so the position starts at 768
    // plus the offset and reaches the offset as the countdown ends.
    const double cycles = (double) samples * increment / tableSize;
    const double fractionOfCycle = cycles - std::floor (cycles);
    const auto steps = (float) (int) (tableSize - fractionOfCycle * tableSize + phaseOffset);
    position = wrapPosition (steps, (float) tableSize);
}

void WavetableLfo::fillTable (int table) noexcept
{
    // Writes entries 0 to 1023; each case sets guard entry 1024 itself, which interpolation reads
    // at index 1023.
    auto fill = [this] (int t, auto valueAt)
    {
        for (int k = 0; k < tableSize; ++k)
            tables[(size_t) t][(size_t) k] = valueAt (k);
    };

    switch (table)
    {
        case 0:
            fill (0, [] (int k) { return std::sin (juce::MathConstants<float>::twoPi * (float) k / (float) tableSize); });
            tables[0][tableSize] = std::sin (juce::MathConstants<float>::twoPi);
            break;
        case 1:
            fill (1, [] (int k)
            {
                // Rises to 1 at a quarter, falls to -1 at three quarters, then climbs back; k =
                // 640 gives -0.5.
                if (k < quarter)            return (float) k / quarter;
                if (k < half)               return (float) (half - k) / quarter;
                if (k < half + quarter)     return -(float) (k - half) / quarter;
                return (float) (k - tableSize) / quarter;
            });
            tables[1][tableSize] = 0.0f;
            break;
        case 2:
            // Dividing by 1023 makes entry 0 exactly -1 and entry 1023 exactly 1.
            fill (2, [] (int k) { return 2.0f * (float) k / (float) (tableSize - 1) - 1.0f; });
            tables[2][tableSize] = 0.0f;
            break;
        case 3:
            fill (3, [] (int k) { return k < half ? 1.0f : -1.0f; });
            tables[3][tableSize] = 0.0f;
            break;
        case randomTable:
        {
            const float first = 2.0f * generator.nextFloat() - 1.0f;
            const float second = 2.0f * generator.nextFloat() - 1.0f;
            fill (randomTable, [=] (int k) { return k < half ? first : second; });
            tables[randomTable][tableSize] = second;
            break;
        }
        case 99:
            tables[spareTable].fill (-1.0f);
            break;
        default:
            break;
    }
}

double WavetableLfo::nextSmoothed (int shape) noexcept
{
    float readPosition;

    // The countdown starts at 0, so the first call also reads from phaseOffset.
    if (restartCountdown == 0)
    {
        restartCountdown = -1;
        readPosition = (float) phaseOffset;
    }
    else
    {
        readPosition = position;

        if (restartCountdown > 0)
            --restartCountdown;
    }

    if (readPosition >= (float) tableSize || readPosition < 0.0f)
    {
        readPosition = wrapPosition (readPosition, (float) tableSize);

        // Wrapping marks the end of a cycle, so the random shape gets fresh values only then.
        if (shape == randomTable)
            fillTable (randomTable);
    }

    // With the position in [0, 1024) the index is at most 1023, and index + 1 reaches the guard.
    index = (int) readPosition;
    fraction = readPosition - (float) index;
    position = readPosition + increment;

    // A shape outside 0 to 9 feeds the previous output back into the smoother.
    double value = lastOutput;

    if (isTableShape (shape))
    {
        const auto& table = tables[(size_t) tableOfShape[shape]];
        value = shape == randomTable ? table[(size_t) index]
                                     : (1.0f - fraction) * table[(size_t) index] + fraction * table[(size_t) index + 1];

        if (negatedShape[shape])
            value = -value;
    }

    smoothed = smoothed * feedback + value * inputWeight;
    return smoothed;
}

float WavetableLfo::nextAmplitude() noexcept
{
    return amplitudeRamp.isRunning() ? amplitudeRamp.getNextValue() : amplitudeRamp.getTargetValue();
}

float WavetableLfo::getNextSample (int shape) noexcept
{
    // Maps -1..1 to 0..1 before the amplitude: -0.2 becomes 0.4, and amplitude 0.5 makes it 0.2.
    const auto unipolar = ((float) nextSmoothed (shape) + 1.0f) * 0.5f;
    lastOutput = unipolar * nextAmplitude();
    return lastOutput;
}

float WavetableLfo::getNextSampleBipolar (int shape) noexcept
{
    const auto value = (float) nextSmoothed (shape) * nextAmplitude();

    if (position > 2.0f * tableSize)
        position = 0.0f;

    return value;
}

float WavetableLfo::getNextSampleBlended (int shape) noexcept
{
    const auto running = ((float) nextSmoothed (shape) + 1.0f) * 0.5f;
    float fixed = 0.5f;

    if (isTableShape (shape))
    {
        const auto offset = (size_t) wrapPosition ((float) phaseOffset, (float) tableSize);
        const float tableValue = tables[(size_t) tableOfShape[shape]][offset];
        fixed = ((negatedShape[shape] ? -tableValue : tableValue) + 1.0f) * 0.5f;
    }

    const float amount = nextAmplitude();
    // Example: shape 0 at offset 256 reads sine 1, so fixed is 1.0; running 0.5 with amount 0.25
    // gives 0.875.
    lastOutput = fixed + (running - fixed) * amount;
    return lastOutput;
}

void WavetableLfo::skip (int shape, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        lastOutput = ((float) nextSmoothed (shape) + 1.0f) * 0.5f;
}

void WavetableLfo::advanceShortCycle() noexcept
{
    // Above 700 the position restarts at 0; from 600 to 700 it keeps its overshoot, so 650 becomes
    // 50.
    if (position > 700.0f)
        position = 0.0f;
    else if (position >= 600.0f)
        position = wrapPosition (position, 600.0f);

    position += increment600;
}

void WavetableLfo::advanceCycle (float length) noexcept
{
    if (length != cycleLength)
    {
        cycleLength = length;
        updateIncrements();
    }

    // A length of zero or less leaves the position unwrapped.
    if (cycleLength > 0.0f)
        position = wrapPosition (position, cycleLength);

    position += increment600;
}
