// EnvelopeFollower: a two-channel level follower with separate attack and release times, in an
// exponential mode (the distance to a constant input falls to 1 % within the given time) and a
// linear mode, plus a ramped output gain and level readings in linear and dB terms.
// A record embedded by value; driven by one thread at a time. Nothing allocates or locks.
#pragma once

#include "LinearRamp.h"

class EnvelopeFollower
{
public:
    EnvelopeFollower();

    /** [owner] Sets the rate and both times (at or below 0: 0.01 ms) and aims the output gain
        at `gain` over 1 ms. The envelopes keep their values. */
    void prepare (int newSampleRate, double newAttackMs, double newReleaseMs, float gain);
    /** [owner] Clears both envelopes and recomputes the coefficients. */
    void recalculate() noexcept;
    void setAttack (double ms) noexcept;
    void setRelease (double ms) noexcept;
    void setGain (float value) noexcept           { gainRamp.setTarget (value); }

    /** [owner] One exponential step on channel 0 (or the given channel, 0 or 1). */
    float processSample (float x) noexcept        { return processSample (0, x); }
    float processSample (int channel, float x) noexcept;
    /** [owner] One exponential step on channel 0, returning envelope x gain. */
    float processSampleWithGain (float x) noexcept;
    /** [owner] One linear step on channel 0, without or with the gain. */
    float processSampleLinear (float x) noexcept;
    float processSampleLinearWithGain (float x) noexcept;
    /** [owner] Exponential steps over every second sample of a block (those an even distance
        from its end); mono feeds channel 0 only. */
    void processBlock (int count, const float* const* channels, bool mono) noexcept;

    /** [owner] min (envelope x gain, 1); each reading takes one step of the gain ramp. */
    float getLevel (int channel) noexcept;
    /** [owner] 20 log10 (envelope x gain) + 3, limited to -97 .. 3. */
    float getLevelDb (int channel) noexcept;
    /** [owner] min (mean of both envelopes x gain, 1). */
    float getStereoLevel() noexcept;

    double getAttackCoefficient() const noexcept  { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    int getGainRampLength() const noexcept        { return gainRamp.length; }

private:
    void updateCoefficients() noexcept;
    float nextGain() noexcept;

    double envelope[2] {};
    double attackCoefficient = 0.0, releaseCoefficient = 0.0;   // 0.01 ^ (1 / samples)
    double attackMs = 5.0, releaseMs = 100.0;
    double attackStep = 0.0, releaseStep = 0.0;                 // per-sample steps of the linear mode
    double sampleRate = 44100.0;                                // Hz
    LinearRamp gainRamp { 0.01f, 44 };
};

/** A single-channel exponential follower in single precision whose coefficients let the
    distance to a constant input fall to 1/e within the given time. Until setTimes the envelope
    equals the rectified input. Driven by one thread at a time. */
class SimpleEnvelopeFollower
{
public:
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setTimes (float attackMs, float releaseMs) noexcept;
    float processSample (float x) noexcept;

private:
    double sampleRate = 44100.0;   // Hz
    float lastInput = 0.0f;        // last rectified input
    float envelope = 0.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
};
