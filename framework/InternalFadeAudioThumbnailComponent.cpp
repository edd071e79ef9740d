/*
 * Keeps a private copy of the latest buffer, scaled by the gain, and feeds it into an
 * AudioThumbnail that paint draws. The fade curves are FadeSettings paths stroked over the
 * waveform. setBuffer rebuilds the thumbnail at once and, when notify is set, posts an
 * asynchronous repaint. setFades and setShowFades repaint directly.
 */
#include "InternalFadeAudioThumbnailComponent.h"

#include "FadeSettings.h"

namespace torvix
{

namespace
{
constexpr double fallbackSampleRate = 44100.0;
}

InternalFadeAudioThumbnailComponent::InternalFadeAudioThumbnailComponent (int resolution)
    : thumbnail (juce::jmax (1, resolution), formatManager, thumbnailCache)
{
}

InternalFadeAudioThumbnailComponent::~InternalFadeAudioThumbnailComponent()
{
    // Cancelling keeps a queued update from reaching this component after it is deleted.
    cancelPendingUpdate();
}

void InternalFadeAudioThumbnailComponent::setBuffer (const juce::AudioBuffer<float>& buffer, bool notify,
                                                     double sampleRate, float gain)
{
    const auto channels = buffer.getNumChannels();
    const auto samples = buffer.getNumSamples();

    // The copy is reallocated only when the channel or sample count changes, so a buffer of the
    // same shape reuses the memory.
    if (bufferCopy.getNumChannels() != channels || bufferCopy.getNumSamples() != samples)
        bufferCopy.setSize (channels, samples, false, false, false);

    // A buffer flagged as cleared is silent, so the copy is cleared instead of copied sample by
    // sample.
    if (buffer.hasBeenCleared())
        bufferCopy.clear();
    else
        for (int channel = 0; channel < channels; ++channel)
            bufferCopy.copyFrom (channel, 0, buffer, channel, 0, samples);

    // A gain of 0 clears the copy, a gain of 1 leaves it unchanged, and any other gain scales
    // every channel.
    if (gain == 0.0f)
        bufferCopy.clear();
    else if (gain != 1.0f)
        bufferCopy.applyGain (gain);

    // With no channel or fewer than two samples the thumbnail is emptied. Its total length is then
    // 0, so paint draws only the fades.
    if (bufferCopy.getNumSamples() < 2 || channels < 1)
    {
        thumbnail.clear();
    }
    else
    {
        // A rate of 0 would make the thumbnail's length infinite.
        const auto rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : fallbackSampleRate;
        // reset followed by addBlock from sample 0 replaces the previous waveform as a whole.
        thumbnail.reset (channels, rate, bufferCopy.getNumSamples());
        thumbnail.addBlock (0, bufferCopy, 0, bufferCopy.getNumSamples());
    }

    if (notify)
        triggerAsyncUpdate();
}

void InternalFadeAudioThumbnailComponent::setFades (float newFadeIn, float newFadeInShape, float newFadeOut,
                                                    float newFadeOutShape, float newRangeDb)
{
    fadeIn = newFadeIn;
    fadeInShape = newFadeInShape;
    fadeOut = newFadeOut;
    fadeOutShape = newFadeOutShape;
    rangeDb = newRangeDb;
    repaint();
}

void InternalFadeAudioThumbnailComponent::setShowFades (bool shouldShow)
{
    showFades = shouldShow;
    repaint();
}

void InternalFadeAudioThumbnailComponent::handleAsyncUpdate()
{
    repaint();
}

void InternalFadeAudioThumbnailComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    const auto length = thumbnail.getTotalLength();

    if (length > 0.0)
    {
        g.setColour (juce::Colour (0xff828486));
        // The whole length is drawn, inset 1 pixel on each side, so the inner view's width always
        // spans the entire buffer.
        thumbnail.drawChannels (g, { 1, 1, juce::jmax (0, w - 2), juce::jmax (0, h - 2) }, 0.0, length, 1.0f);
    }

    if (! showFades)
        return;

    const juce::PathStrokeType stroke (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    g.setColour (fadeColour);
    g.strokePath (FadeSettings::createFadeInPath (w, h - 2, fadeIn, fadeInShape, rangeDb), stroke);
    g.strokePath (FadeSettings::createFadeOutPath (w, h - 2, fadeOut, fadeOutShape, rangeDb), stroke);
}

} // namespace torvix
