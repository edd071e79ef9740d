// SmoothedShapeLfo: a variant of ShapeLfo whose output passes a one-pole smoother (100 Hz, or
// 20 kHz with smoothing off), whose random shape is a smoothed sine of random phase, and whose
// host sync keeps fractional sample positions.
// A record embedded by value; driven by one thread at a time. Nothing allocates after
// construction.
#pragma once

#include "ShapeLfo.h"

class SmoothedShapeLfo
{
public:
    SmoothedShapeLfo();

    /** [owner] Sets the call rate, the smoother, and restarts at phase 0. */
    void prepare (double newSampleRate);
    /** [owner] Glides the rate to hz; the rate already targeted changes nothing. */
    void setFrequency (double hz) noexcept;
    void setShape (int newShape) noexcept        { shape = newShape; }
    void setPulseWidth (float width) noexcept    { pulseWidth = width; }
    void setAmplitude (float value) noexcept     { amplitudeRamp.setTarget (value); }
    void setSmoothing (bool on) noexcept         { smoothingOn = on; }
    void setRampSeconds (double seconds) noexcept;
    void syncPhase (double timeSeconds, double offsetRadians) noexcept;
    void setPhase (double radians) noexcept;
    double getPhase() const noexcept             { return phase; }
    void resetPhase (double radians) noexcept;
    /** [owner] The saw-up value (-1 .. 1) at the phase of the last call. */
    double getRampValue() const noexcept         { return rampValue; }

    /** [owner] The next smoothed output value, amplitude applied. */
    float getNextSample() noexcept;

    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

private:
    void updateIncrement (double rate) noexcept;

    double sampleRate = 44100.0;   // Hz, rate of getNextSample calls
    double frequency = 1.0;        // Hz, last rate given to setFrequency
    int shape = ShapeLfo::sine;
    double increment = 0.0;        // radians per call
    double phase = 0.0;            // radians, 0 .. 2 pi
    float pulseWidth = 0.5f;
    LinearRamp amplitudeRamp { 1.0f, 0 };
    juce::dsp::FirstOrderTPTFilter<double> incrementSmoother, randomSmoother;
    juce::Random random;
    int lastSign = -1;
    float lastRandom = 0.0f;
    bool smoothingOn = true;
    double inputWeight = 0.9408354887059224;   // 1 - feedback
    double feedback = 0.059164511294077585;    // exp (-2 pi smoothingFrequency)
    double smoothed = 0.0;
    double smoothingFrequency = 0.45;          // cutoff / sampleRate
    double rampValue = 0.0;
    LinearRamp rateRamp { 0.01f, 441 };        // Hz
};
