#include "TorvixProcessor.h"

namespace
{
// Multiplies the processed and the dry signal by their ramps and adds the dry one in.
void crossfade (GainRamp& processedRamp, GainRamp& dryRamp, juce::AudioBuffer<float>& processed,
                juce::AudioBuffer<float>& dry, int numSamples) noexcept
{
    processedRamp.apply (processed, numSamples);
    dryRamp.apply (dry, numSamples);
    StereoBufferOps::addStereo (processed, dry, numSamples);
}

// The gain a ramp applies at its next sample: a finished ramp has stepped past its end.
float reachedGain (const GainRamp& ramp) noexcept
{
    return juce::jlimit (ramp.limit, 1.0f, ramp.gain);
}
} // namespace

TorvixProcessor::TorvixProcessor()
    : hostType (juce::PluginHostType().type)
{
}

TorvixProcessor::~TorvixProcessor() = default;

juce::AudioProcessor::BusesProperties TorvixProcessor::defaultBuses()
{
    return BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

bool TorvixProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto ins = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const auto outs = layouts.outputBuses.isEmpty() ? 0 : layouts.getMainOutputChannels();

    return (ins == 1 && outs == 1) || ((ins == 1 || ins == 2) && outs == 2);
}

void TorvixProcessor::setBypassed (bool shouldBypass)
{
    bypassRequested = shouldBypass;

    if (shouldBypass == bypassed)
        return;

    bypassed = shouldBypass;
    bypassFinished = false;

    // The new direction starts from the gains the last one reached: from its start after a
    // complete crossfade, and from where it stands when a crossfade is reversed half-way.
    if (shouldBypass)
    {
        wetFadeOut.gain = reachedGain (wetFadeIn);
        dryFadeIn.gain = reachedGain (dryFadeOut);
    }
    else
    {
        wetFadeIn.gain = reachedGain (wetFadeOut);
        dryFadeOut.gain = reachedGain (dryFadeIn);
    }
}

void TorvixProcessor::prepareBypass (double newSampleRate) noexcept
{
    const auto step = (float) (1.0 / (0.025 * newSampleRate));

    for (auto* ramp : { &wetFadeIn, &dryFadeIn, &wetFadeOut, &dryFadeOut })
    {
        ramp->step = step;
        ramp->gain = ramp->falling != 0 ? ramp->limit : 1.0f;
    }
}

void TorvixProcessor::applyBypassCrossfade (juce::AudioBuffer<float>& processed, juce::AudioBuffer<float>& dry,
                                            int numSamples) noexcept
{
    // The crossfade advances with audio only: a block without samples must not end it early
    // (the chain would then skip the next block and resume from an older state).
    if (numSamples <= 0)
        return;

    if (! bypassed)
    {
        if (! wetFadeIn.isFinished() || ! dryFadeOut.isFinished())
            crossfade (wetFadeIn, dryFadeOut, processed, dry, numSamples);

        return;
    }

    if (! wetFadeOut.isFinished() || ! dryFadeIn.isFinished())
    {
        crossfade (wetFadeOut, dryFadeIn, processed, dry, numSamples);
        return;
    }

    for (int channel = 0; channel < juce::jmin (2, processed.getNumChannels()); ++channel)
        processed.clear (channel, 0, numSamples);

    StereoBufferOps::addStereo (processed, dry, numSamples);
    bypassFinished = true;
}
