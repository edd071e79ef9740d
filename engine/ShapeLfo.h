// ShapeLfo: a phase-accumulator LFO with eleven shapes (sine, triangle, saws, square,
// half-cosines, exponentials, held random step, smoothed random shape), a glided rate, a ramped
// output amplitude and host-position sync. Output is bipolar, -1 .. 1 times the amplitude.
// A record embedded by value; driven by one thread at a time (the audio thread, prepare from the
// owner's preparation). Nothing allocates, locks or blocks after construction.
#pragma once

#include "LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

class ShapeLfo
{
public:
    enum Shape
    {
        sine = 0,
        triangle,
        sawUp,
        sawDown,
        square,
        halfCosineUp,
        halfCosineDown,
        exponentialUp,
        exponentialDown,
        randomStep,
        randomShape
    };

    ShapeLfo();

    /** [owner] Sets the rate at which getNextSample is called and restarts at phase 0. */
    void prepare (double newSampleRate);

    /** [owner] Glides the rate to hz over the ramp length (2205 calls by default). The rate
        already targeted changes nothing; a non-finite value is ignored. */
    void setFrequency (double hz) noexcept;
    void setShape (int newShape) noexcept          { shape = newShape; }
    /** [owner] Share of the cycle in the first half of the square-type shapes, 0 .. 1. */
    void setPulseWidth (float width) noexcept      { pulseWidth = width; }
    /** [owner] Ramps the output amplitude to value over 0.05 s. */
    void setAmplitude (float value) noexcept;
    /** [owner] Sets the rate glide time; the rate jumps to its target. */
    void setRampSeconds (double seconds) noexcept;
    /** [owner] Puts the phase where a free-running LFO started at host time 0 would be, plus
        offsetRadians; a rate glide still running ends at its target. Any finite time is
        accepted. Returns true when that moved the phase off the path the LFO was running on
        (by more than two of its steps, which host time rounded to the LFO's calls can differ
        by), false when the LFO simply runs on or the arguments are not finite. */
    bool syncPhase (double timeSeconds, double offsetRadians) noexcept;
    /** [owner] As syncPhase for a position counted in the LFO's own cycles (e.g. the host's
        beats over the beats per cycle): the phase is the fraction of `cycles` times 2 pi plus
        offsetRadians, not rounded to the LFO's calls. */
    bool syncPhaseToCycles (double cycles, double offsetRadians) noexcept;
    void setPhase (double radians) noexcept;
    double getPhase() const noexcept               { return phase; }
    /** [owner] Ends the amplitude ramp at its target, then setPhase. */
    void resetPhase (double radians) noexcept;

    /** [owner] The next output value, amplitude applied; advances the phase. */
    float getNextSample() noexcept;
    /** [owner] The next output value without the amplitude. */
    float getNextSampleUnscaled() noexcept;

    /** [owner] Reseeds the random shapes, so that their sequence can be repeated. */
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** [any] Value of a deterministic shape (0 .. 8) at phase theta; the square switches at
        pulseWidthRadians. Other shapes give 0. */
    static double evaluateShape (int shapeIndex, double theta, double pulseWidthRadians) noexcept;

private:
    float nextShapeValue() noexcept;
    void updateIncrement (double rate) noexcept;
    // Ends a running rate glide at its target; returns the phase step before that.
    double takeTargetRate() noexcept;
    // Whether the phase now lies more than two steps from the running phase.
    bool movedOffPath (double runningPhase, double runningIncrement) const noexcept;

    double sampleRate = 44100.0;   // Hz, rate of getNextSample calls
    double frequency = 1.0;        // Hz, last rate given to setFrequency
    int shape = sine;
    double increment = 0.0;        // radians per call
    double phase = 0.0;            // radians, 0 .. 2 pi
    float pulseWidth = 0.5f;       // 0 .. 1
    LinearRamp amplitudeRamp { 1.0f, 0 };
    juce::dsp::FirstOrderTPTFilter<double> incrementSmoother;
    int lastSign = -1;             // +1 while phase < 2 pi pulseWidth, else -1
    float lastRandom = 0.0f;       // value held by the random step
    int randomSubShape = 0;        // shape drawn by the random shape
    juce::dsp::FirstOrderTPTFilter<double> randomSmoother;
    juce::Random random;
    LinearRamp rateRamp { 0.01f, 2205 };   // Hz
};
