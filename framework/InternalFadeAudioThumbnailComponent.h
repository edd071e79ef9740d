// InternalFadeAudioThumbnailComponent: the painted part of FadeAudioThumbnailComponent. Draws the
// waveform overview of a private copy of the last buffer, and the fade-in and fade-out curves of
// an impulse-response fade over it. Its width is the zoomed width; a viewport shows part of it.
//
// Threads: message thread only (the fade values are atomics, so a setter on another thread is
// harmless, but the buffer is copied and drawn on the message thread).
// Ownership: owned by FadeAudioThumbnailComponent.
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

namespace torvix
{

class InternalFadeAudioThumbnailComponent : public juce::Component, public juce::AsyncUpdater
{
public:
    /** resolution: source samples per thumbnail sample. */
    explicit InternalFadeAudioThumbnailComponent (int resolution);
    ~InternalFadeAudioThumbnailComponent() override;

    /** Shows a copy of the buffer scaled by gain (0 clears it, 1 keeps it); fewer than two samples
        clear the waveform. With notify, the view repaints asynchronously. */
    void setBuffer (const juce::AudioBuffer<float>& buffer, bool notify, double sampleRate, float gain);

    /** Amount and position are fractions of the width, shapes 0..1, range in dB. */
    void setFades (float fadeInAmount, float fadeInShape, float fadeOutPosition, float fadeOutShape, float rangeDb);

    void setShowFades (bool shouldShow);

    const juce::AudioThumbnail& getThumbnail() const noexcept { return thumbnail; }
    const juce::AudioBuffer<float>& getBufferCopy() const noexcept { return bufferCopy; }

    void paint (juce::Graphics&) override;
    void handleAsyncUpdate() override;

private:
    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnail thumbnail;
    juce::AudioBuffer<float> bufferCopy;
    bool showFades = true;
    std::atomic<float> fadeIn { 0.0f };         // fraction of the width
    std::atomic<float> fadeOut { 1.0f };        // start as a fraction of the width
    std::atomic<float> fadeInShape { 0.5f };
    std::atomic<float> fadeOutShape { 0.5f };
    std::atomic<float> rangeDb { 80.0f };
    const juce::Colour fadeColour { juce::Colour (0xffbe5a22).darker (0.2f) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalFadeAudioThumbnailComponent)
};

} // namespace torvix
