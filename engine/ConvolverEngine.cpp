#include "ConvolverEngine.h"

#include "Convolver.h"
#include "AudioFileChecks.h"
#include "FailedThreadStart.h"

#include <cmath>
#include <new>

namespace torvix
{

namespace
{
    constexpr int busyWaits = 15;          // waits for a busy engine before giving up
    constexpr int busyWaitMs = 110;
    constexpr double fadeSeconds = 0.025;  // rebuild fade-out and fade-in
    constexpr double maxPreparedLength = 1 << 26;   // samples per channel of a shaped IR

    bool isRateWithin (double rate, double maxRate) noexcept
    {
        return std::isfinite (rate) && rate >= ConvolverEngine::minSampleRate && rate <= maxRate;
    }

    bool hasFiniteSamples (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (data[i]))
                    return false;
        }

        return true;
    }

    int nextPowerOfTwo (int n) noexcept
    {
        int p = 1;

        while (p < n)
            p <<= 1;

        return p;
    }

    double euclideanNorm (const float* data, int length) noexcept
    {
        double sum = 0.0;

        for (int i = 0; i < length; ++i)
            sum += (double) data[i] * (double) data[i];

        return std::sqrt (sum);
    }

    // Clears `busy` when the claim that set it ends, on every path.
    struct BusyRelease
    {
        std::atomic<bool>& flag;
        ~BusyRelease() { flag.store (false, std::memory_order_release); }
    };
}

//==============================================================================
ConvolverEngine::ConvolverEngine()
    : worker ("ConvolverEngineParameters", [this] { prepareImpulseResponse(); })
{
    scratchBuffer.setSize (2, defaultScratchSize);
    scratchBuffer.clear();

    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);

    backgroundLeft = std::make_unique<ConvolverBackgroundThread>();
    backgroundRight = std::make_unique<ConvolverBackgroundThread>();
    convolverLeft = std::make_unique<Convolver> (*backgroundLeft);
    convolverRight = std::make_unique<Convolver> (*backgroundRight);

    if (! worker.start (juce::Thread::Priority::highest))
        FailedThreadStart::report (worker.getName(), "rebuilds wait until no audio flows");
}

ConvolverEngine::~ConvolverEngine()
{
    worker.stop();

    // Convolvers before the threads they hand their jobs to.
    convolverLeft.reset();
    convolverRight.reset();
}

void ConvolverEngine::setNonRealtime (bool isNonRealtime) noexcept
{
    nonRealtime.store (isNonRealtime);
    backgroundLeft->setNonRealtime (isNonRealtime);
    backgroundRight->setNonRealtime (isNonRealtime);
}

void ConvolverEngine::cancelJob()
{
    // The job checks for a cancel between its steps and inside its long loops, so it ends soon;
    // it is never killed, however long it takes. The worker itself goes on waiting for work.
    if (worker.isCallingThread())
        return;

    worker.cancel();
    worker.waitUntilIdle (-1);
}

//==============================================================================
bool ConvolverEngine::waitWhileBusy (bool claim)
{
    for (int attempt = 0;; ++attempt)
    {
        bool expected = false;

        if (claim ? busy.compare_exchange_strong (expected, true, std::memory_order_acq_rel)
                  : ! busy.load (std::memory_order_acquire))
            return true;

        if (attempt == busyWaits)
            return false;

        // In short sleeps, so that a cancelled job or load leaves soon.
        for (int slept = 0; slept < busyWaitMs; slept += 10)
        {
            if (shouldExit())
                return false;

            juce::Thread::sleep (10);
        }
    }
}

bool ConvolverEngine::shouldExit() const
{
    // The worker's cancelled job, and a load on a loader whose job is cancelled or which is being
    // stopped, give up alike.
    return WorkerThread::currentJobShouldStop();
}

//==============================================================================
bool ConvolverEngine::loadImpulseResponse (const juce::AudioBuffer<float>& ir, int fadeInLength,
                                           bool useSettings, double irRate, double hostRate,
                                           double hostBlock, float normalisation,
                                           const ImpulseResponseSettings& irSettings)
{
    if (! isAcceptableIr (ir, irRate, hostRate))
        return false;

    // A rebuild job holding the engine would make the load give up after its busy waits; the
    // load replaces whatever the job would build, so the job is cancelled first.
    cancelJob();

    if (! waitWhileBusy (true))
        return false;

    const BusyRelease release { busy };
    return loadClaimed (ir, fadeInLength, useSettings, irRate, hostRate, hostBlock, normalisation, irSettings);
}

bool ConvolverEngine::loadImpulseResponseWithSettings (const juce::AudioBuffer<float>& ir, int fadeInLength,
                                                       const ImpulseResponseSettings& irSettings,
                                                       double irRate, double hostRate, double hostBlock,
                                                       float normalisation)
{
    return loadImpulseResponse (ir, fadeInLength, true, irRate, hostRate, hostBlock, normalisation, irSettings);
}

bool ConvolverEngine::loadImpulseResponseFromMemory (const void* data, size_t sizeInBytes, int fadeInLength,
                                                     bool useSettings, const ImpulseResponseSettings& irSettings,
                                                     double hostRate, double hostBlock, float normalisation)
{
    if (data == nullptr || sizeInBytes == 0)
        return false;

    cancelJob();

    if (! waitWhileBusy (true))
        return false;

    const BusyRelease release { busy };

    try
    {
        double fileRate = 0.0;

        if (! decodeIntoReadBuffer (data, sizeInBytes, fileRate) || ! isAcceptableIr (readBuffer, fileRate, hostRate))
            return false;

        return loadClaimed (readBuffer, fadeInLength, useSettings, fileRate, hostRate, hostBlock,
                            normalisation, irSettings);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool ConvolverEngine::isAcceptableIr (const juce::AudioBuffer<float>& ir, double irRate, double hostRate)
{
    return isRateWithin (irRate, maxIrSampleRate)
        && isRateWithin (hostRate, maxHostSampleRate)
        && ir.getNumChannels() > 0
        && ir.getNumSamples() > 0
        && ir.getNumSamples() <= maxIrSeconds * irRate
        && hasFiniteSamples (ir, juce::jmin (2, ir.getNumChannels()));
}

bool ConvolverEngine::decodeIntoReadBuffer (const void* data, size_t sizeInBytes, double& fileRate)
{
    if (juce::MemoryInputStream header (data, sizeInBytes, false); ! riffChunksFitInFile (header))
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (
        std::make_unique<juce::MemoryInputStream> (data, sizeInBytes, false)));

    if (reader == nullptr || ! hasReadableSampleFormat (*reader))
        return false;

    const auto length = reader->lengthInSamples;
    const auto channels = (int) reader->numChannels;
    fileRate = reader->sampleRate;

    if (! isRateWithin (fileRate, maxIrSampleRate) || channels < 1 || channels > maxFileChannels
        || length < 1 || (double) length > maxIrSeconds * fileRate)
        return false;

    // Only the first two channels are ever used.
    readBuffer.setSize (juce::jmin (2, channels), (int) length);
    readBuffer.clear();

    return reader->read (readBuffer.getArrayOfWritePointers(), readBuffer.getNumChannels(), 0, (int) length);
}

bool ConvolverEngine::loadClaimed (const juce::AudioBuffer<float>& ir, int fadeInLength, bool useSettings,
                                   double irRate, double hostRate, double hostBlock, float normalisation,
                                   const ImpulseResponseSettings& irSettings)
{
    loaded.store (false, std::memory_order_release);
    progress = 0.5;

    // A load replaces whatever an earlier cancellation asked the audio side to drop.
    rebuildRequested.store (0, std::memory_order_release);

    try
    {
        setBlockSizes (hostBlock);

        // The rebuild cycle rests: idle, fades of 25 ms ready for the next rebuild.
        rebuildState = idle;
        rebuildCountdown = countdownIdle;
        const auto step = (float) (1.0 / (fadeSeconds * hostRate));
        suspendRamp = { step, 1.0f, 0.0f, 1 };
        resumeRamp = { step, 0.0f, 0.0f, 0 };

        irNumChannels = juce::jmin (2, ir.getNumChannels());
        irLength = ir.getNumSamples();
        hostSampleRate = hostRate;
        irSampleRate = irRate;
        progress = 2.0;

        irBuffer.setSize (irNumChannels, irLength);
        irBuffer.clear();
        progress = 3.0;

        for (int ch = 0; ch < irNumChannels; ++ch)
            irBuffer.copyFrom (ch, 0, ir, ch, 0, irLength);

        progress = 4.0;
        normaliseIr (normalisation);

        const int fadeLength = juce::jmin (fadeInLength, irLength);

        for (int ch = 0; ch < irNumChannels && fadeLength > 0; ++ch)
        {
            auto* data = irBuffer.getWritePointer (ch);

            for (int i = 0; i < fadeLength; ++i)
                data[i] *= (float) i / (float) fadeLength;
        }

        progress = 5.0;

        // A rebuild started since the load began waits for the engine; it would reshape the new
        // response from old settings: it is cancelled (it leaves at once, woken from its wait).
        cancelJob();

        if (useSettings)
        {
            settings = irSettings;
            jobSettings = irSettings;
            return prepareClaimed (Purpose::load);
        }

        resampleBuffer (irBuffer, preparedBuffer, irSampleRate, hostSampleRate);
        progress = 6.0;
        return finishPreparation (buildConvolvers (preparedBuffer), Purpose::load);
    }
    catch (const std::bad_alloc&)
    {
        progress = 10.0;
        return false;
    }
}

void ConvolverEngine::setBlockSizes (double hostBlock)
{
    const int b = (std::isfinite (hostBlock) && hostBlock >= 0.0)
                      ? (int) juce::jmin (hostBlock, (double) maxHostBlockSize)
                      : -1;
    hostBlockSize = b;

    if (b < 0)
    {
        headBlockSize = 128;
        tailBlockSize = juce::jmax (tailBlockMinimum, 256);
    }
    else
    {
        // Hosts that announce tiny blocks still get a head of minHeadBlockSize: a head of a few
        // samples costs a whole FFT per sample, far slower than real time.
        headBlockSize = juce::jmax (minHeadBlockSize, nextPowerOfTwo (juce::jmax (1, b)));
        tailBlockSize = juce::jmax (tailBlockMinimum, 2 * headBlockSize);
    }

    if (b > scratchBuffer.getNumSamples())
    {
        scratchBuffer.setSize (2, b + 1);
        scratchBuffer.clear();
    }
}

void ConvolverEngine::normaliseIr (float normalisation)
{
    double gain = normalisation;

    if (! (std::isfinite (normalisation) && normalisation > 0.0f))
    {
        gain = std::numeric_limits<double>::infinity();

        for (int ch = 0; ch < irNumChannels; ++ch)
        {
            const auto norm = euclideanNorm (irBuffer.getReadPointer (ch), irLength);
            gain = juce::jmin (gain, norm > 0.0 ? 1.0 / norm : std::numeric_limits<double>::infinity());
        }

        gain = juce::jlimit (0.005, 2.0, gain);
    }

    irBuffer.applyGain ((float) gain);
    normalisationGain = gain;
}

//==============================================================================
void ConvolverEngine::resampleBuffer (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                                      double fromRate, double toRate)
{
    if (std::abs (fromRate - toRate) < 1.0e-6)
    {
        destination.makeCopyOf (source);
        return;
    }

    const double ratio = fromRate / toRate;
    interpolate (source, destination, ratio, (int) std::ceil (source.getNumSamples() / ratio));
}

void ConvolverEngine::interpolate (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                                   double speedRatio, int outputLength)
{
    destination.setSize (source.getNumChannels(), outputLength);
    destination.clear();

    // In chunks, so that a job asked to exit leaves within milliseconds even while it stretches
    // a long response; the caller checks for exit afterwards and drops the partial result.
    constexpr int chunk = 1 << 16;

    for (int ch = 0; ch < juce::jmin (2, source.getNumChannels()); ++ch)
    {
        interpolators[ch].reset();
        const auto* input = source.getReadPointer (ch);
        auto* output = destination.getWritePointer (ch);
        int available = source.getNumSamples();

        for (int done = 0; done < outputLength && ! shouldExit(); done += chunk)
        {
            const int count = juce::jmin (chunk, outputLength - done);

            if (available <= 0)
            {
                // Past the last input sample: zeros (a short silent loop), as with zero wrap-around.
                static constexpr float zeros[64] {};
                interpolators[ch].process (speedRatio, zeros, output + done, count, 64, 64);
                continue;
            }

            // With zero wrap-around the interpolator feeds zeros past the last input sample.
            const int used = juce::jmin (available, interpolators[ch].process (speedRatio, input, output + done,
                                                                              count, available, 0));
            input += used;
            available -= used;
        }
    }

    if ((float) speedRatio != 1.0f)
        destination.applyGain ((float) speedRatio);
}

//==============================================================================
bool ConvolverEngine::prepareImpulseResponse()
{
    // A job that cannot claim the engine leaves every flag to the claim's holder.
    if (! waitWhileBusy (true))
        return false;

    const BusyRelease release { busy };

    try
    {
        return prepareClaimed (Purpose::rebuild);
    }
    catch (const std::bad_alloc&)
    {
        return finishPreparation (false, Purpose::rebuild);
    }
}

bool ConvolverEngine::prepareClaimed (Purpose purpose)
{
    preparationStartMs = juce::Time::getMillisecondCounterHiRes();
    progress = 0.5;

    if (shouldExit())
        return finishPreparation (false, purpose);

    ready.store (false, std::memory_order_release);
    const auto s = jobSettings.withDefaultsApplied();

    if (irLength == 0)
        return finishPreparation (false, purpose);

    juce::AudioBuffer<float> window;
    cutWindow (s, window);
    progress = 1.0;

    if (shouldExit())
        return finishPreparation (false, purpose);

    if (s.preFilterEnabled)
        applyPreFilter (s, window);

    juce::AudioBuffer<float> stretched;

    if (s.stretch == 0.5f)
    {
        stretched.makeCopyOf (window);
    }
    else
    {
        const double factor = s.stretch > 0.5f ? 1.5 - s.stretch : 1.0 + 14.0 * (0.5 - s.stretch);
        const double speedRatio = irSampleRate / (irSampleRate * factor);
        const double length = std::ceil (window.getNumSamples() / speedRatio);

        if (length > maxPreparedLength)
            return finishPreparation (false, purpose);

        interpolate (window, stretched, speedRatio, (int) length);
    }

    window.setSize (0, 0);
    progress = 2.0;

    if (shouldExit())
        return finishPreparation (false, purpose);

    if (s.reverse)
        stretched.reverse (0, stretched.getNumSamples());

    progress = 3.0;
    fadeSettings.set (s.fadeIn, s.fadeInCurve, s.fadeOut, s.fadeOutCurve, rangeDb);
    fadeSettings.apply (stretched, stretched.getNumSamples());

    if (shouldExit())
        return finishPreparation (false, purpose);

    progress = 4.0;

    if (stretched.getNumSamples() / irSampleRate * hostSampleRate > maxPreparedLength)
        return finishPreparation (false, purpose);

    resampleBuffer (stretched, preparedBuffer, irSampleRate, hostSampleRate);
    stretched.setSize (0, 0);
    progress = 5.0;

    if (s.gain != 1.0f)
        preparedBuffer.applyGain (s.gain);

    progress = 6.0;

    if (s.invertPolarity)
        preparedBuffer.applyGain (-1.0f);

    progress = 7.0;

    if (shouldExit())
        return finishPreparation (false, purpose);

    if (s.filterEnabled)
        applyIrFilter (s);

    progress = 8.0;

    if (shouldExit())
        return finishPreparation (false, purpose);

    const bool built = buildConvolvers (preparedBuffer);

    if (shouldExit())
        return finishPreparation (false, purpose);

    return finishPreparation (built, purpose);
}

void ConvolverEngine::cutWindow (const ImpulseResponseSettings& s, juce::AudioBuffer<float>& window) const
{
    float start = s.start, end = s.end;

    if (start >= 1.0f)
    {
        start = 0.99999f;

        if (end == 0.0f)
            end = 1.0f;
    }
    else if (end == 0.0f)
    {
        end = 0.00001f;
    }

    const float endFraction = start < end ? end : start + 0.00001f;
    const int first = juce::jmin (irLength, (int) (start * (float) irLength));
    const int last = juce::jmin (irLength, (int) ((float) irLength * endFraction));
    int n = last - first;

    if (n <= 0)
        n = irLength > 64 ? 64 : 1;

    window.setSize (irNumChannels, n);
    window.clear();

    // A window near the end of the IR may reach past it; only existing samples are copied.
    const int available = juce::jmin (n, irLength - first);

    for (int ch = 0; ch < irNumChannels && available > 0; ++ch)
        window.copyFrom (ch, 0, irBuffer, ch, first, available);
}

void ConvolverEngine::applyPreFilter (const ImpulseResponseSettings& s, juce::AudioBuffer<float>& window)
{
    preFilter.prepare (hostSampleRate);
    preFilter.reset (false);
    preFilter.setCutoff (false, s.preFilterCutoff);
    preFilter.updateCoefficients();

    const int length = juce::jmin (s.preFilterLength, window.getNumSamples());
    auto* const* channels = window.getArrayOfWritePointers();

    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < irNumChannels; ++ch)
            channels[ch][i] = preFilter.processSample (channels[ch][i], ch);
}

void ConvolverEngine::applyIrFilter (const ImpulseResponseSettings& s)
{
    int type = -1;

    switch (s.filterType)
    {
        case 0: case 1: type = 0; break;
        case 2: case 3: type = 2; break;
        case 4: case 5: type = 3; break;
        case 6: case 7: type = 5; break;
        default: break;
    }

    for (auto* filter : { &irFilterA, &irFilterB })
    {
        filter->prepare (hostSampleRate);

        if (type >= 0)
            filter->setType (type);

        filter->reset (false);
        filter->setCutoff (false, s.filterCutoff);
        filter->setResonance (false, s.filterResonance);
        filter->updateCoefficients();
    }

    const bool inSeries = (s.filterType % 2) != 0;
    auto* const* channels = preparedBuffer.getArrayOfWritePointers();

    for (int i = 0; i < preparedBuffer.getNumSamples(); ++i)
    {
        for (int ch = 0; ch < irNumChannels; ++ch)
        {
            float x = irFilterA.processSample (channels[ch][i], ch);

            if (inSeries)
                x = irFilterB.processSample (x, ch);

            channels[ch][i] = x;
        }
    }
}

bool ConvolverEngine::buildConvolvers (const juce::AudioBuffer<float>& source)
{
    // Both are built before either is installed, so a failure keeps the previous pair.
    const auto make = [this] (ConvolverBackgroundThread& thread)
    {
        return convolverFactory ? convolverFactory (thread) : std::make_unique<Convolver> (thread);
    };
    auto left = make (*backgroundLeft);
    auto right = make (*backgroundRight);
    const int length = source.getNumSamples();

    if (! left->init (headBlockSize, tailBlockSize, source.getReadPointer (0), length)
        || ! right->init (headBlockSize, tailBlockSize, source.getReadPointer (irNumChannels > 1 ? 1 : 0), length))
        return false;

    convolverLeft = std::move (left);
    convolverRight = std::move (right);
    return true;
}

bool ConvolverEngine::finishPreparation (bool installed, Purpose purpose)
{
    if (installed)
    {
        progress = 9.0;
        preparedLength = preparedBuffer.getNumSamples();

        // Only a load makes the engine loaded: a rebuild keeps an unload that came meanwhile.
        if (purpose == Purpose::load)
            loaded.store (true, std::memory_order_release);
    }
    else
    {
        // Given up or failed: the previous convolvers stay; they restart from a clean history
        // (the audio side is off them while `ready` or `loaded` is clear).
        convolverLeft->reset();
        convolverRight->reset();
    }

    ready.store (true, std::memory_order_release);

    if (installed)
        changeMessageDue.store (true);

    lastPreparationMs = juce::Time::getMillisecondCounterHiRes() - preparationStartMs;
    progress = 10.0;
    return installed;
}

//==============================================================================
void ConvolverEngine::dispatchChangeMessage()
{
    if (changeMessageDue.exchange (false))
        sendChangeMessage();
}

void ConvolverEngine::completeRebuild()
{
    if (! loaded.load (std::memory_order_acquire))
        return;

    // Values kept from while the engine was unloaded are taken now, so no block applies them
    // after this rebuild.
    takeUnloadedSettings();

    if (rebuildState == idle && rebuildCountdown == countdownIdle)
        return;

    cancelJob();
    jobSettings = settings;
    rebuildCountdown = countdownIdle;
    rebuildState = idle;
    prepareImpulseResponse();

    // A preparation that could not claim the engine leaves the convolvers as they were; a rebuild
    // the audio side had begun left them switched off.
    ready.store (true, std::memory_order_release);
}

void ConvolverEngine::cancelLoading()
{
    // An engine the switch has marked unloaded keeps its response, but a rebuild still running
    // on it is ended, so nothing keeps it busy after the cancellation.
    if (! loaded.load (std::memory_order_acquire))
    {
        cancelJob();
        return;
    }

    loaded.store (false, std::memory_order_release);
    cancelJob();
    waitWhileBusy (false);
    rebuildRequested.store (1, std::memory_order_release);
}

void ConvolverEngine::setSettings (ImpulseResponseSettings newSettings, bool force)
{
    if (! loaded.load (std::memory_order_acquire))
    {
        // The load in progress shapes with the values it was given; these are compared with them
        // once it has completed.
        unloadedSettings = newSettings;
        unloadedSettingsPending = true;
        return;
    }

    // A newer value than any kept while unloaded: the kept one must never override it.
    unloadedSettingsPending = false;

    if (! force && ! settings.differsFrom (newSettings))
    {
        if (notifyPending)
            changeMessageDue.store (true);

        notifyPending = false;
        return;
    }

    settings = newSettings;
    notifyPending = true;
    rebuildCountdown = (int) (hostSampleRate * (newSettings.stretch < 0.5f ? 0.016 : 0.01));

    if (worker.isWorking())
        rebuildCountdown += (int) (0.5 * hostSampleRate);
}

void ConvolverEngine::takeUnloadedSettings()
{
    if (unloadedSettingsPending)
        setSettings (unloadedSettings, false);   // clears the flag
}

bool ConvolverEngine::resetConvolver (int channel, bool waitForFarTail) noexcept
{
    // While a rebuild replaces the convolvers (`ready` clear, the worker running) there is no
    // history to clear: the new ones start empty. The rebuild cycle goes on where it is, so
    // its fades keep the output at or below the convolved level and the new shape arrives.
    if (! ready.load (std::memory_order_acquire) || worker.isWorking())
        return true;

    auto& convolver = channel == 0 ? *convolverLeft : *convolverRight;

    if (! waitForFarTail)
        return convolver.tryReset();

    convolver.reset();
    return true;
}

//==============================================================================
void ConvolverEngine::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    processBlock (buffer, numSamples, nullptr);
}

void ConvolverEngine::processWithMix (juce::AudioBuffer<float>& buffer, int numSamples, LinearRamp& mix)
{
    processBlock (buffer, numSamples, &mix);
}

void ConvolverEngine::processBlock (juce::AudioBuffer<float>& buffer, int numSamples, LinearRamp* mix)
{
    if (buffer.getNumChannels() < 2)
        return;

    numSamples = juce::jlimit (0, buffer.getNumSamples(), numSamples);

    if (rebuildRequested.load (std::memory_order_acquire) != 0)
    {
        answerRebuildRequest();
        return;
    }

    if (! loaded.load (std::memory_order_acquire))
    {
        // A mixed engine without a response contributes silence: x + (0 - x) x mix.
        if (mix != nullptr)
        {
            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);

            for (int i = 0; i < numSamples; ++i)
            {
                const float dry = 1.0f - mix->getNextValue();
                left[i] *= dry;
                right[i] *= dry;
            }
        }

        return;
    }

    takeUnloadedSettings();
    stepRebuildCycle();

    const bool convolve = ready.load (std::memory_order_acquire)
                          && convolverLeft->isReady() && convolverRight->isReady();

    for (int offset = 0; offset < numSamples; offset += scratchBuffer.getNumSamples())
        convolveChunk (buffer, offset, juce::jmin (numSamples - offset, scratchBuffer.getNumSamples()),
                       convolve, mix);

    if (rebuildState == suspending || rebuildState == rebuilding)
        suspendRamp.apply (buffer, numSamples);
    else if (rebuildState == resuming)
        resumeRamp.apply (buffer, numSamples);

    runCountdown (numSamples);
}

void ConvolverEngine::convolveChunk (juce::AudioBuffer<float>& buffer, int offset, int count,
                                     bool convolve, LinearRamp* mix)
{
    auto* left = buffer.getWritePointer (0, offset);
    auto* right = buffer.getWritePointer (1, offset);

    if (mix == nullptr)
    {
        if (! convolve)
            return;   // the input passes through unchanged

        auto* wetLeft = scratchBuffer.getWritePointer (0);
        auto* wetRight = scratchBuffer.getWritePointer (1);
        convolverLeft->process (left, wetLeft, count);
        convolverRight->process (right, wetRight, count);
        std::copy (wetLeft, wetLeft + count, left);
        std::copy (wetRight, wetRight + count, right);
        return;
    }

    auto* wetLeft = scratchBuffer.getWritePointer (0);
    auto* wetRight = scratchBuffer.getWritePointer (1);

    if (convolve)
    {
        convolverLeft->process (left, wetLeft, count);
        convolverRight->process (right, wetRight, count);
    }
    else
    {
        std::fill (wetLeft, wetLeft + count, 0.0f);
        std::fill (wetRight, wetRight + count, 0.0f);
    }

    for (int i = 0; i < count; ++i)
    {
        const float m = mix->getNextValue();
        left[i] += (wetLeft[i] - left[i]) * m;
        right[i] += (wetRight[i] - right[i]) * m;
    }
}

void ConvolverEngine::answerRebuildRequest()
{
    // The cancellation has unloaded the engine already; the audio side only acknowledges it. The
    // convolvers stay untouched until the next load replaces them on its own thread, so nothing
    // is built or freed here.
    rebuildRequested.store (0, std::memory_order_release);
    changeMessageDue.store (true);
}

void ConvolverEngine::stepRebuildCycle()
{
    const bool offline = nonRealtime.load();

    switch (rebuildState)
    {
        case begin:
            // An earlier job still running is asked to leave; the block never waits for it
            // unless the host renders offline.
            if (worker.isWorking())
            {
                if (! offline)
                {
                    worker.cancel();
                    break;
                }

                cancelJob();
            }

            suspendRamp.restart();
            rebuildState = suspending;
            break;

        case suspending:
            if (! suspendRamp.isFinished() || worker.isWorking())
                break;

            // The convolvers are left as they are: clearing a long response's history costs
            // milliseconds, so the worker does it only if it keeps the old pair.
            ready.store (false, std::memory_order_release);
            jobSettings = settings;

            // Offline the block prepares inline; in real time only the worker does.
            if (offline)
                prepareImpulseResponse();
            else if (! worker.isStarted() || ! worker.post())
                break;   // tried again by the next block, the output held silent meanwhile

            rebuildState = rebuilding;

            if (! offline)
                break;

            [[fallthrough]];

        case rebuilding:
            // Offline, the block waits for the job, so the rebuild takes no audio time.
            if (offline)
                worker.waitUntilIdle (-1);

            if (! worker.isWorking())
            {
                // A preparation that gave up before claiming the engine leaves `ready` clear:
                // the previous convolvers run again from a clean history.
                if (! ready.load (std::memory_order_acquire) && ! busy.load (std::memory_order_acquire))
                {
                    convolverLeft->reset();
                    convolverRight->reset();
                    ready.store (true, std::memory_order_release);
                }

                if (ready.load (std::memory_order_acquire))
                {
                    resumeRamp.restart();
                    rebuildState = resuming;
                }
            }
            break;

        case resuming:
            if (resumeRamp.isFinished())
                rebuildState = idle;
            break;

        default:
            break;
    }
}

void ConvolverEngine::runCountdown (int numSamples)
{
    if (rebuildCountdown > 0)
    {
        if (rebuildState == idle)
            rebuildCountdown -= numSamples;

        return;
    }

    if (rebuildCountdown == countdownIdle)
        return;

    // Without its worker a real-time rebuild would run in the block: it stays armed for
    // completeRebuild while no audio flows, or for an offline render.
    if (! nonRealtime.load() && ! worker.isStarted())
        return;

    rebuildCountdown = countdownIdle;

    if (worker.isWorking() && nonRealtime.load())
        cancelJob();

    if (worker.isWorking())
    {
        // The worker's job is asked to leave without waiting for it; the rebuild is tried again
        // later.
        worker.cancel();
        rebuildCountdown = (int) (1.5 * hostSampleRate);
    }
    else
    {
        rebuildState = begin;
    }
}

} // namespace torvix
