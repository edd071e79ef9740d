// FadeSettings: exponential fade-in and fade-out curves applied to the start and the end of an
// impulse response, plus the same curves drawn as outlines for a fade display.
// The five values are atomics: `set` runs on the audio thread or a loader thread while `apply`
// may run on an engine worker. They are stored and read one by one, not as one unit.
#pragma once

#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

struct FadeSettings
{
    std::atomic<float> fadeIn { 0.0f };        // fade-in length as a fraction of the buffer; <= 0: none
    std::atomic<float> fadeInCurve { 0.5f };   // 0 .. 1, 0.5 is close to linear
    std::atomic<float> fadeOut { 1.0f };       // fade-out start as a fraction of the buffer; >= 1: none
    std::atomic<float> fadeOutCurve { 0.5f };  // 0 .. 1
    std::atomic<float> rangeDb { 80.0f };      // range of the curves in dB

    FadeSettings() = default;

    /** [any] Stores the five values in field order. */
    void set (float newFadeIn, float newFadeInCurve, float newFadeOut, float newFadeOutCurve,
              float newRangeDb) noexcept;

    /** [worker] Applies both fades in place to every channel of the first numSamples samples;
        the fractions refer to numSamples, which is clamped to the buffer's length. Allocates
        nothing. */
    void apply (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept;

    /** [message] Outline of the fade-in curve; empty when the fade is off. */
    static juce::Path createFadeInPath (int width, int height, float amount, float curve, float range);

    /** [message] Outline of the fade-out curve, drawn from the right edge; empty when off. */
    static juce::Path createFadeOutPath (int width, int height, float amount, float curve, float range);
};
