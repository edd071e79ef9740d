// WavetableLfo: an LFO that reads 1025-point tables (sine, triangle, saw, square, held random)
// with linear interpolation and smooths the result with a one-pole low-pass. getNextSample is
// unipolar: 0 .. 1 times the amplitude. Also offers a bipolar and a blended read, skipping,
// restart at a boundary and two phase-stepping operations for position-driven uses.
// A record embedded by value; driven by one thread at a time (the audio thread, prepare from the
// owner's preparation). Nothing allocates after construction.
#pragma once

#include "LinearRamp.h"

#include <array>

#include <juce_core/juce_core.h>

class WavetableLfo
{
public:
    static constexpr int tableSize = 1024;   // entries per cycle; one guard entry follows

    /** Fills the tables and seeds the random generator from the clock. */
    WavetableLfo();

    /** [owner] Sets the rate of getNextSample calls; the smoother follows at 100 Hz. */
    void prepare (double newSampleRate);

    /** [owner] Sets the rate in Hz, at least 0.01; non-finite values are ignored. */
    void setRate (float hz) noexcept;
    /** [owner] Sets the rate without the lower limit (non-finite values are ignored). */
    void setRateUnlimited (float hz) noexcept;
    /** [owner] Rate = bpm / 240 x cyclesPerWholeNote; skipped when unchanged unless forced. */
    void setTempoSync (bool force, float bpm, float cyclesPerWholeNote) noexcept;
    /** [owner] Places the position so that it reaches the phase offset after `samples` calls. */
    void syncToBoundary (int samples) noexcept;
    /** [owner] Table step at which syncToBoundary restarts. */
    void setPhaseOffset (int steps) noexcept      { phaseOffset = steps; }
    /** [owner] Ramps the output amplitude to value (over 0.01 s once prepared). */
    void setAmplitude (float value) noexcept      { amplitudeRamp.setTarget (value); }

    /** [owner] Rebuilds table 0 .. 3, draws new random values for table 4, or (99) fills the
        spare table with -1. */
    void fillTable (int table) noexcept;

    /** [owner] Unipolar output of a shape (0 sine, 1 triangle, 2 saw, 3 square, 4 random held,
        5 square, 6 saw, 7 -saw, 8 -triangle, 9 -saw), amplitude applied. */
    float getNextSample (int shape) noexcept;
    /** [owner] The smoothed bipolar value times the amplitude. */
    float getNextSampleBipolar (int shape) noexcept;
    /** [owner] Crossfades by the amplitude between the running output and the static table
        value at the phase offset. */
    float getNextSampleBlended (int shape) noexcept;
    /** [owner] Advances count calls without amplitude. */
    void skip (int shape, int count) noexcept;

    /** [owner] Advances the position of a 600-step cycle. */
    void advanceShortCycle() noexcept;
    /** [owner] Advances the position of a cycle of `length` steps. */
    void advanceCycle (float length) noexcept;

    float getLastOutput() const noexcept          { return lastOutput; }
    float getPosition() const noexcept            { return position; }
    float getRate() const noexcept                { return rate; }

    /** [owner] Reseeds the random table's generator and redraws the table. */
    void setRandomSeed (juce::int64 seed) noexcept;

private:
    using Table = std::array<float, tableSize + 1>;

    void updateIncrements() noexcept;
    double nextSmoothed (int shape) noexcept;
    float nextAmplitude() noexcept;

    double inputWeight = 0.9408354887059224;      // 1 - feedback
    double feedback = 0.059164511294077585;       // exp (-2 pi fc / sampleRate)
    double smoothed = 0.0;                        // smoother state, bipolar
    double smoothingFrequency = 0.45;             // fc / sampleRate
    float position = 0.0f;                        // table read position, 0 .. 1024
    float lastOutput = 0.0f;
    float cycleLength = 226800.0f;                // steps of the length-based cycle
    int phaseOffset = 0;                          // restart position in table steps
    float rate = 1.0f;                            // Hz
    double sampleRate = 44100.0;                  // Hz
    float increment = 0.0f;                       // table steps per call
    float increment600 = 0.0f;                    // steps per call of the 600-step cycle
    float cycleIncrement = 0.0f;                  // steps per call of the length-based cycle
    LinearRamp amplitudeRamp { 0.01f, 441 };
    std::array<Table, 6> tables {};               // sine, triangle, saw, square, random, spare
    int index = 0;                                // integer part of the last read position
    float fraction = 0.0f;                        // its fractional part
    float rateCopy = 1.0f;                        // last rate accepted by the rate setters
    float tempoBpm = 120.123f, tempoCycles = 1.0f;
    juce::Random generator;
    int restartCountdown = 0;                     // calls until the position restarts; -1 idle
};
