// GainRamp: a per-sample gain ramp for click-free switches (bypass, environment switch, engine
// rebuilds, gesture switches). A falling ramp goes from 1 down to `limit` and holds there; a
// rising ramp goes from `limit` up to 1 and then leaves samples untouched.
// A plain record embedded by value; driven by one thread at a time (its owner's, usually the
// audio thread). Nothing here allocates, locks or blocks.
#pragma once

#include <cstdint>

#include <juce_audio_basics/juce_audio_basics.h>

struct GainRamp
{
    float step = 0.01f;      // gain change per sample
    float gain = 1.0f;       // current gain
    float limit = 0.0f;      // lowest gain of the ramp
    int32_t falling = 0;     // non-zero: falls from 1 towards limit; zero: rises from limit to 1

    /** [owner] Falling: gain not above limit; rising: gain not below 1. */
    bool isFinished() const noexcept;

    /** [owner] Puts the gain at the ramp's start: 1 when falling, the limit when rising. */
    void restart() noexcept;

    /** [owner] Applies the ramp sample by sample to every channel of the first numSamples
        samples (clamped to the buffer's length). A falling ramp raises its gain to the limit
        when it has dropped below it, multiplies, then lowers the gain by one step; a rising ramp
        multiplies only while its gain is below 1, then raises it by one step. Marks the buffer
        as holding data. */
    void apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
};
