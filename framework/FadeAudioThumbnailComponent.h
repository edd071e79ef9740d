// FadeAudioThumbnailComponent: a waveform overview of an audio buffer (an impulse response) with
// its fade-in and fade-out curves drawn over it, horizontal zoom from 1 to 2000 times with the
// mouse wheel while control or alt is held (the point under the mouse stays put), a horizontal
// scroll bar and a playhead line.
//
// The painted part is InternalFadeAudioThumbnailComponent, shown by a viewport and as wide as the
// zoom makes it. The owner moves the playhead with setPlayheadPosition and drives it with this
// component's timer (startTimerHz).
//
// Threads: message thread; zoom and scroll position are atomics so they may be read anywhere.
// Ownership: owns its viewport, inner view and playhead.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "InternalFadeAudioThumbnailComponent.h"

namespace torvix
{

class FadeAudioThumbnailComponent : public juce::Component, public juce::Timer
{
public:
    static constexpr float minZoom = 1.0f;
    static constexpr float maxZoom = 2000.0f;

    /** resolution: source samples per thumbnail sample. */
    explicit FadeAudioThumbnailComponent (int resolution);
    ~FadeAudioThumbnailComponent() override;

    void setBuffer (const juce::AudioBuffer<float>& buffer, bool notify, double sampleRate, float gain);

    /** Shows 500 samples of silence at 44100 Hz. */
    void clearBuffer();

    /** Amount and position are fractions of the buffer, shapes 0..1, range in dB. */
    void setFades (float fadeInAmount, float fadeInShape, float fadeOutPosition, float fadeOutShape, float rangeDb);

    /** The playhead in samples of the current buffer; 0 or less hides it. */
    void setPlayheadPosition (double positionInSamples);

    float getZoom() const noexcept { return zoom; }
    float getScrollPosition() const noexcept { return scrollPosition; }
    InternalFadeAudioThumbnailComponent& getInnerView() noexcept { return *innerView; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    const juce::DrawableRectangle& getPlayhead() const noexcept { return playhead; }

    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;

private:
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<InternalFadeAudioThumbnailComponent> innerView;
    std::atomic<float> zoom { minZoom };
    std::atomic<float> scrollPosition { 0.0f };   // view x as a fraction of the inner width
    juce::DrawableRectangle playhead;
    double playheadPosition = 1.0e-10;            // samples
    double sampleRate = 44100.0;
    double length = 1.0;                          // samples

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeAudioThumbnailComponent)
};

} // namespace torvix
