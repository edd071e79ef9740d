#include "ConvolverIRloader.h"

#include "AudioFileChecks.h"
#include "SafeFiles.h"

#include <cmath>

namespace torvix
{
namespace
{
// The shaping every gesture load receives: the whole file, unstretched, no extra fades or filters.
ImpulseResponseSettings gestureSettings()
{
    ImpulseResponseSettings s;
    s.gain = 1.0f;
    s.stretch = 0.5f;
    s.start = 0.0f;
    s.end = 1.0f;
    s.fadeIn = 0.0f;
    s.fadeInCurve = 0.5f;
    s.fadeOut = 1.0f;
    s.fadeOutCurve = 0.5f;
    s.reverse = false;
    s.invertPolarity = false;
    s.filterEnabled = false;
    s.filterType = 0;
    s.filterCutoff = 20000.0f;
    s.filterResonance = 0.707f;
    s.preFilterEnabled = false;
    s.preFilterLength = 100;
    s.preFilterCutoff = 20000.0f;
    return s;
}

} // namespace

ConvolverIRloader::ConvolverIRloader (Key key)
    : SwitchingLoader (key, "ConvolverIRloaderThread", -1), settings (gestureSettings())
{
}

bool ConvolverIRloader::loadFile (const juce::File& file)
{
    // Opening a FIFO or a device as a file can wait for ever.
    if (! SafeFiles::isRegularFile (file))
        return false;

    if (juce::FileInputStream header (file); ! header.openedOk() || ! riffChunksFitInFile (header))
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || ! hasReadableSampleFormat (*reader))
        return false;

    // Refuse what the header claims before allocating for it: an empty or absurdly long file,
    // a rate no engine accepts, or no channels at all.
    const double rate = reader->sampleRate;
    const auto length = reader->lengthInSamples;
    if (! std::isfinite (rate) || rate < ConvolverEngine::minSampleRate || rate > ConvolverEngine::maxIrSampleRate
        || reader->numChannels < 1 || length <= 0 || (double) length > maximumFileSeconds * rate)
        return false;

    const int numSamples = (int) length;
    fileSampleRate = rate;
    fileBuffer.setSize (2, numSamples);
    fileBuffer.clear();

    // Two target channels: a mono file is duplicated, further channels are dropped.
    if (! reader->read (&fileBuffer, 0, numSamples, 0, true, true))
        return false;

    reader.reset();
    previewing = false;

    ImpulseResponseSettings copy;
    {
        const juce::SpinLock::ScopedLockType lock (settingsLock);
        copy = settings;
    }

    return engine.loadImpulseResponseWithSettings (fileBuffer, 0, copy, fileSampleRate, hostSampleRate,
                                                   (double) hostBlockSize, -1.0f);
}

void ConvolverIRloader::prepare (double sampleRate, int blockSize, int selectedIndex, bool loadInAudioThread)
{
    // A load posted by the last switch must end before this thread loads: both write the file
    // buffer and the engine. It is waited for however long it takes (a file of at most 30 s).
    waitForLoad();

    hostSampleRate = sampleRate;
    hostBlockSize = blockSize;

    if (sampleRate != preparedSampleRate || blockSize != preparedBlockSize)
    {
        preparedSampleRate = sampleRate;
        preparedBlockSize = blockSize;
        currentIndex = selectedIndex;
        requestedIndex = selectedIndex;
        load (selectedIndex);
        restAt (selectedIndex);
    }

    previewPosition = 0;
    previewGain = 1.5f;
    loadOnAudioThread = loadInAudioThread;

    setFadeTimes (sampleRate, 0.1, 0.04);
}

bool ConvolverIRloader::enginesFree() const noexcept
{
    return ! engine.isBusy() && ! engine.isRebuilding();
}

void ConvolverIRloader::switchStarts() noexcept
{
    previewing = false;
}

void ConvolverIRloader::unloadEngines (int) noexcept
{
    if (swapJob)
        swapJob();

    engine.markUnloaded();
}

void ConvolverIRloader::load (int index)
{
    if (loadJob)
        loadJob (index);
}

bool ConvolverIRloader::holds (int index) const noexcept
{
    return currentIndex.load() == index && engine.isLoaded();
}

void ConvolverIRloader::renderAudition (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int numChannels = buffer.getNumChannels();

    // The prepared gesture is only read while no load or rebuild is replacing it.
    const bool available = engine.isLoaded() && engine.isReady() && ! engine.isBusy() && ! engine.isRebuilding();
    const auto& prepared = engine.getPreparedBuffer();
    const int length = available ? prepared.getNumSamples() : 0;
    const int preparedChannels = available ? prepared.getNumChannels() : 0;
    const int position = previewPosition.load();

    if (length <= 0 || preparedChannels <= 0 || position < 0 || position >= length)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.clear (ch, 0, numSamples);

        previewing = false;
        return;
    }

    const int count = juce::jmin (numSamples, length - position);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (prepared.hasBeenCleared())
            buffer.clear (ch, 0, count);
        else
            buffer.copyFrom (ch, 0, prepared, juce::jmin (ch, preparedChannels - 1), position, count);

        if (count < numSamples)
            buffer.clear (ch, count, numSamples - count);
    }

    const auto normalisation = engine.getNormalisationGain();
    if (normalisation > 0.0)
        buffer.applyGain (0, numSamples, (float) (1.0 / normalisation));

    buffer.applyGain (0, numSamples, previewGain);

    previewPosition = position + count;
    if (position + count >= length)
        previewing = false;
}

void ConvolverIRloader::process (juce::AudioBuffer<float>& buffer, int numSamples, LinearRamp& mix)
{
    if (previewing.load())
    {
        renderAudition (buffer, numSamples);
        return;
    }

    stepSwitch (requestedIndex.load(), loadOnAudioThread, nonRealtime.load());
    engine.processWithMix (buffer, numSamples, mix);
    applyFades (buffer, numSamples);
}
} // namespace torvix
