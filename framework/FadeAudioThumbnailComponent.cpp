/*
 * Wraps the painted waveform view in a viewport that scrolls only horizontally, and adds zoom,
 * scrolling and a playhead drawn on top. setBuffer and clearBuffer pass the audio to the inner
 * view and keep the buffer length in samples, which timerCallback uses to place the playhead. Zoom
 * and scroll position are atomics and are the only inputs resized uses to size the inner view and
 * set the view position. mouseWheelMove changes both and then calls resized to apply them.
 */
#include "FadeAudioThumbnailComponent.h"

#include <cmath>

namespace torvix
{

namespace
{
constexpr int scrollBarThickness = 8;
constexpr int silenceLength = 500;
constexpr double silenceRate = 44100.0;
// Playhead width in pixels. timerCallback subtracts 0.75, half of it, so the line is centred on
// the sample position.
constexpr double playheadWidth = 1.5;
}

FadeAudioThumbnailComponent::FadeAudioThumbnailComponent (int resolution)
    : viewport (std::make_unique<juce::Viewport>()),
      innerView (std::make_unique<InternalFadeAudioThumbnailComponent> (resolution))
{
    // Only the horizontal bar is shown, because the inner view always has this component's height.
    viewport->setScrollBarsShown (false, true);
    viewport->setScrollBarThickness (scrollBarThickness);
    viewport->getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId,
                                                  juce::Colour (0xffabb9c4).withAlpha (0.35f));
    // false means the viewport does not own the inner view; the unique_ptr does, so the destructor
    // detaches the view first.
    viewport->setViewedComponent (innerView.get(), false);
    addAndMakeVisible (*viewport);

    playhead.setFill (juce::Colours::white.withAlpha (0.65f));
    addChildComponent (playhead);
}

FadeAudioThumbnailComponent::~FadeAudioThumbnailComponent()
{
    stopTimer();
    // Members are destroyed in reverse order, so the inner view goes before the viewport.
    // Detaching here keeps the viewport from holding a pointer to a deleted view.
    viewport->setViewedComponent (nullptr, false);
}

void FadeAudioThumbnailComponent::setBuffer (const juce::AudioBuffer<float>& buffer, bool notify,
                                             double newSampleRate, float gain)
{
    innerView->setBuffer (buffer, notify, newSampleRate, gain);
    sampleRate = newSampleRate;
    length = buffer.getNumSamples();
}

void FadeAudioThumbnailComponent::clearBuffer()
{
    juce::AudioBuffer<float> silence (1, silenceLength);
    silence.clear();
    innerView->setBuffer (silence, true, silenceRate, 1.0f);
    sampleRate = silenceRate;
    length = silenceLength;
}

void FadeAudioThumbnailComponent::setFades (float fadeInAmount, float fadeInShape, float fadeOutPosition,
                                            float fadeOutShape, float rangeDb)
{
    innerView->setFades (fadeInAmount, fadeInShape, fadeOutPosition, fadeOutShape, rangeDb);
}

void FadeAudioThumbnailComponent::setPlayheadPosition (double positionInSamples)
{
    playheadPosition = positionInSamples;
    // A position of 0 or less hides the line, and timerCallback then stops moving it.
    playhead.setVisible (positionInSamples > 0.0);
}

//==============================================================================
void FadeAudioThumbnailComponent::resized()
{
    const auto bounds = getLocalBounds();
    // The inner width is zoom times the visible width; for example, zoom 4 on a 300-pixel
    // component gives 1200 pixels.
    const auto innerWidth = juce::jmax (0, juce::roundToInt (zoom.load() * (float) bounds.getWidth()));

    innerView->setBounds (bounds.getX(), bounds.getY(), innerWidth, bounds.getHeight());
    viewport->setBounds (bounds);
    // The scroll position is a fraction of the inner width, so 0.5 of 1200 puts the view's left
    // edge at 600.
    viewport->setViewPosition (juce::roundToInt (scrollPosition.load() * (float) innerWidth), 0);
}

void FadeAudioThumbnailComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! (event.mods.isCtrlDown() || event.mods.isAltDown()))
        return;

    // Zoom moves on a log scale: each unit of deltaY multiplies it by 10^0.1, about 1.26, so zoom
    // 10 with deltaY 1 becomes about 12.6.
    auto z = std::pow (10.0f, std::log10 (zoom.load()) + 0.1f * wheel.deltaY);

    if (! std::isfinite (z))
        return;

    // At zoom 1 or below the whole waveform fits, so the scroll position returns to the start.
    if (z <= minZoom)
    {
        zoom = minZoom;
        scrollPosition = 0.0f;
    }
    else
    {
        z = juce::jmin (z, maxZoom);
        zoom = z;

        // Keep the point under the mouse in place: it lies at (view x + mouse x) / inner width
        // of the waveform before the zoom and must lie at mouse x of the new inner width.
        const auto innerWidth = (float) innerView->getWidth();
        const auto viewWidth = (float) viewport->getWidth();
        const auto mouseX = event.getEventRelativeTo (this).position.x;

        if (innerWidth > 0.0f && viewWidth > 0.0f)
        {
            // Example: with view x 600, mouse x 100 and inner width 1200, the point sits at
            // 700/1200 = 0.583. With new zoom 5 and view width 300, 100/1500 = 0.067, giving a
            // position of 0.517. The new view x is then 775, and 775 + 100 = 875, which is 0.583
            // of 1500.
            const auto position = ((float) viewport->getViewPositionX() + mouseX) / innerWidth - mouseX / (z * viewWidth);
            // The upper limit 1 - 1/z keeps the view's right edge inside the inner view; at zoom 5
            // it is 0.8.
            scrollPosition = juce::jlimit (0.0f, 1.0f - 1.0f / z, position);
        }
        else
        {
            scrollPosition = 0.0f;
        }
    }

    resized();
}

void FadeAudioThumbnailComponent::timerCallback()
{
    // A hidden playhead is not moved.
    if (playheadPosition <= 0.0)
        return;

    const auto innerX = (double) innerView->getX();
    const auto innerWidth = (double) innerView->getWidth();
    // The viewport shifts the inner view left as it scrolls, so adding its x converts the sample
    // position to this component's pixels. Example: length 1000, position 250, inner width 1200
    // and view x 600 give -600 + 300 - 0.75.
    const auto x = (float) (length > 0.0 ? innerX + innerWidth * playheadPosition / length - 0.75 : -0.75);
    // The line runs from y 1 down to 2 pixels above the bottom.
    const auto bottom = (float) getHeight() - 2.0f;

    playhead.setRectangle (juce::Parallelogram<float> ({ x, 1.0f }, { x + (float) playheadWidth, 1.0f }, { x, bottom }));
}

} // namespace torvix
