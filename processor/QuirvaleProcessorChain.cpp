// The audio thread's work in QuirvaleProcessor: processBlock (host layout, transport, sub-blocks),
// processStereoBlock (the signal chain, stage by stage) and the DSP values taken from the
// parameters once per change. Nothing here allocates or locks.
#include "QuirvaleProcessor.h"

#include "QuirvaleParameterTexts.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr int lfoStride = 4;   // the LFOs and the modulation they drive advance every fourth sample

    // Tempo-sync cycle lengths: tempo / t is the rate in Hz, t / 60 the cycle in quarter notes.
    constexpr double syncedCycleLengths[26] { 15360, 7680, 3840, 1920, 960, 720, 480, 240, 180, 160,
                                              120,   90,   80,   60,   45,  40,  30,  22.5, 20, 15,
                                              11.25, 10,   7.5,  5.625, 5,  3.75 };

    double syncedCycleLength (float value)
    {
        const int k = QuirvaleParameterTexts::roundHalfEven (value * 25.0);

        if (value < 0.0f || k <= 0)
            return syncedCycleLengths[0];
        if (value > 1.0f || k >= 25)
            return syncedCycleLengths[25];
        return syncedCycleLengths[k];
    }

    float clamp01 (float value) noexcept
    {
        return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
    }

    // The source that morph and width share: with the LFO on and its depth above 0, the value
    // comes from the LFO every fourth sample and is held in between; otherwise it follows the
    // parameter's own ramp. Each call advances the depth's ramp when the LFO is on.
    template <typename FromLfo>
    float nextModulated (int i, bool lfoOn, torvix::TorvixParameterFloat& depthParameter,
                         torvix::TorvixParameterFloat& parameter, float held, FromLfo&& fromLfo) noexcept
    {
        const float depth = lfoOn ? depthParameter.getNextSmoothedValue() : 0.0f;

        if (depth <= 0.0f)
            return parameter.getNextSmoothedValue();

        return i % lfoStride == 0 ? juce::jlimit (0.0f, 1.0f, fromLfo (depth)) : held;
    }

    // Input beyond +60 dBFS is limited to it: far louder than any real signal, and low enough that
    // no stage of the chain can overflow.
    constexpr float inputLimit = 1000.0f;

    // What comes in from upstream: a NaN or an infinity becomes silence (one would otherwise
    // poison every filter and convolver it reaches), a subnormal becomes 0, a huge value the limit.
    void sanitiseInput (float* samples, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const float magnitude = std::abs (samples[i]);

            if (magnitude < std::numeric_limits<float>::min())
                samples[i] = 0.0f;
            else if (! (magnitude <= inputLimit))
                samples[i] = magnitude <= std::numeric_limits<float>::max() ? std::copysign (inputLimit, samples[i]) : 0.0f;
        }
    }

    // A view of samples [start, start + length) of the first two channels; no allocation.
    juce::AudioBuffer<float> stereoView (juce::AudioBuffer<float>& buffer, int start, int length) noexcept
    {
        return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), 2, start, length);
    }
}

//==================================================================================================
void QuirvaleProcessor::prepareBuffers (int maximumBlockSize)
{
    const auto fit = [maximumBlockSize] (juce::AudioBuffer<float>& buffer, int channels)
    {
        if (buffer.getNumChannels() != channels || buffer.getNumSamples() != maximumBlockSize)
            buffer.setSize (channels, maximumBlockSize, false, false, true);
    };

    for (auto* buffer : { &stereoBuffer, &dryBuffer, &engineBufferA, &engineBufferB, &gestureBuffer })
        fit (*buffer, 2);

    fit (lfoXBuffer, 1);
    fit (lfoYBuffer, 1);
    fit (midSideBlend, 1);
}

//==================================================================================================
ImpulseResponseSettings QuirvaleProcessor::environmentSettings() const noexcept
{
    const float er = clamp01 (params.er->value.load());
    const float d = clamp01 (params.decay->value.load());

    ImpulseResponseSettings settings;
    settings.gain = 1.0f;
    settings.stretch = 0.5f;
    settings.start = 0.02f * (1.0f - er);
    settings.end = 0.2f + 0.8f * d;
    settings.fadeIn = 0.05f * (1.0f - er);
    settings.fadeInCurve = 0.5f + 0.050000012f * (1.0f - er);
    settings.fadeOut = 0.01f + 0.99f * d;
    settings.fadeOutCurve = 0.43f + 0.06999999f * d;
    settings.reverse = false;
    settings.invertPolarity = false;
    settings.filterEnabled = false;
    settings.filterType = 0;
    settings.filterCutoff = 20000.0f;
    settings.filterResonance = 0.707f;
    settings.preFilterEnabled = false;
    settings.preFilterLength = 100;
    settings.preFilterCutoff = 20000.0f;
    return settings;
}

void QuirvaleProcessor::updateDspFromParameters()
{
    const int environment = QuirvaleParameterTexts::roundHalfEven (params.environment->value.load());
    if (environment >= 0 && environment <= 5)
        currentSpace = environment / 2;

    const auto settings = environmentSettings();
    engineA.setSettings (settings, false);
    engineB.setSettings (settings, false);

    preDelaySeconds = 0.5f * clamp01 (params.preDelay->value.load());
    preDelay.setDelaySeconds (preDelaySeconds.load());

    if (! params.lfoSync->isOn())
    {
        lfoX.setFrequency (QuirvaleParameterTexts::freeRateHz (params.lfoXRate->value.load()));
        lfoY.setFrequency (QuirvaleParameterTexts::freeRateHz (params.lfoYRate->value.load()));
    }

    // The side that is cut gets the full tilt, the side that is lifted half of it.
    const float n = clamp01 (params.tiltEq->value.load());
    const float tilt = 24.0f * n - 12.0f;
    const float lowDb = n > 0.5f ? -tilt : -0.5f * tilt;
    const float highDb = n > 0.5f ? 0.5f * tilt : tilt;
    tiltLowShelf.setGainDbRamped (lowDb);
    tiltHighShelf.setGainDbRamped (highDb);

    gestureCompressor.amountTarget = clamp01 (params.gestureCompressor->value.load());
    gestureLoader.requestedIndex = requestedGesture();
    gestureLevel.setTarget (params.gestureEnable->onOffValue() * clamp01 (params.gestureMix->value.load()));

    setBypassed (params.bypass->value.load() < 0.5f);
}

//==================================================================================================
void QuirvaleProcessor::syncLfosToTransport() noexcept
{
    double tempo = 120.0, timeSeconds = 0.0;
    juce::Optional<double> beats;
    bool playing = false;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 0.0)
            {
                tempo = *bpm;
                if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
                    beats = *ppq;
            }
            if (const auto seconds = position->getTimeInSeconds())
                timeSeconds = *seconds;
            playing = position->getIsPlaying();
        }
    }

    if (! params.lfoSync->isOn())
        return;

    const double cycleX = syncedCycleLength (params.lfoXRate->value.load());
    const double cycleY = syncedCycleLength (params.lfoYRate->value.load());
    lfoX.setFrequency (tempo / cycleX);
    lfoY.setFrequency (tempo / cycleY);

    if (playing)
    {
        // With the host's tempo and beats the phase is counted in beats (a cycle lasts t / 60 of
        // them): a tempo ramp or change then moves it smoothly and leaves it where the beats put
        // it, where seconds times the present tempo would move it at every block of a ramp.
        // Without them, the host's seconds at the present tempo.
        const double offset = params.lfoPhase->value.load() * juce::MathConstants<double>::twoPi;
        const auto sync = [&] (ShapeLfo& lfo, double cycleLength)
        {
            return beats.hasValue() ? lfo.syncPhaseToCycles (*beats * 60.0 / cycleLength, offset)
                                    : lfo.syncPhase (timeSeconds, offset);
        };
        const bool xMoved = sync (lfoX, cycleX);
        const bool yMoved = sync (lfoY, cycleY);

        // When the host's position moves the phase (a loop, the transport starting, a new rate
        // or phase, a tempo change counted in seconds), what the LFOs drive must not jump with it.
        if (xMoved || yMoved)
            glideOntoMovedLfoPath();
    }
}

void QuirvaleProcessor::glideOntoMovedLfoPath() noexcept
{
    // The listener stage follows the LFO from its last jumpTo until it is placed or moved by the
    // parameters, so it tells whether the LFO drove the last block. A stage just placed on the
    // LFO's path (a load at rest) takes it at once instead.
    if (! roomGeometry.followingLfo)
        return;

    roomGeometry.glideOntoLfoPathNext();
    morphHandOver.glideFrom (currentMorph.load (std::memory_order_relaxed));
    widthHandOver.glideFrom (currentWidthModulation.load (std::memory_order_relaxed));
}

void QuirvaleProcessor::processDryOnly (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int ins = getTotalNumInputChannels(), outs = getTotalNumOutputChannels();

    if (ins == 1 && outs == 2 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    // "Bypass" at 0.5 or above means the effect is on: its dry path is the input x Dry. Bypassed,
    // the host's audio passes unchanged.
    if (params.bypass->value.load() >= 0.5f)
        buffer.applyGain (0, numSamples, params.dry->value.load());
}

void QuirvaleProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;   // the dry-only path computes here too
    const int ins = getTotalNumInputChannels(), outs = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();
    hostHasStopped.store (false);   // audio flows again, whether or not this block takes the gate

    for (int channel = juce::jmin (ins, 2); channel < juce::jmin (outs, buffer.getNumChannels()); ++channel)
        if (! buffer.hasBeenCleared())
            buffer.clear (channel, 0, n);

    for (int channel = 0; channel < juce::jmin (ins, buffer.getNumChannels()); ++channel)
        sanitiseInput (buffer.getWritePointer (channel), n);

    if (engineBufferA.getNumSamples() < 1)
        return;   // not prepared yet: the host's audio passes, cleaned as above

    // The message thread holds the gate only while it reloads after a long silence; the block
    // then carries the dry path instead of touching engines that are being replaced.
    if (! tryEnterAudioGate (gateAudio))
    {
        blocksTurnedAway.fetch_add (1);
        processDryOnly (buffer, n);
        return;
    }

    blocksProcessed.fetch_add (1);
    lastBlockMs.store (juce::Time::getMillisecondCounterHiRes());

    if (resetPending.exchange (false))
        resetHistories();

    if (parametersChanged.exchange (false))
        updateDspFromParameters();

    syncLfosToTransport();

    const int step = juce::jmax (1, juce::jmin (blockSize, stereoBuffer.getNumSamples()));
    const bool stereoIn = ins == 2 && outs == 2 && buffer.getNumChannels() >= 2;
    const bool monoIn = ins == 1 && (outs == 1 || outs == 2) && buffer.getNumChannels() >= outs;

    // Blocks longer than the prepared size run as several chain calls of at most that size.
    int start = 0;
    do
    {
        const int length = juce::jmin (step, n - start);

        if (stereoIn)
        {
            auto view = stereoView (buffer, start, length);
            processStereoBlock (view, length);
        }
        else if (monoIn)
        {
            if (length > 0)
            {
                stereoBuffer.copyFrom (0, 0, buffer, 0, start, length);
                stereoBuffer.copyFrom (1, 0, buffer, 0, start, length);
            }

            processStereoBlock (stereoBuffer, length);

            if (length > 0)
                for (int channel = 0; channel < outs; ++channel)
                    buffer.copyFrom (channel, start, stereoBuffer, channel, 0, length);
        }

        start += length;
    }
    while (start < n);

    leaveAudioGate();
}

//==================================================================================================
void QuirvaleProcessor::processStereoBlock (juce::AudioBuffer<float>& buffer, int numSamples)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = numSamples;

    idleTicks.store (0, std::memory_order_relaxed);
    takeStateLoadFadeRequest();

    if (bypassFinished)
    {
        modulationLive.store (false, std::memory_order_release);

        if (! dryBuffer.hasBeenCleared())
            dryBuffer.clear();

        // One piece of the clearing per silent block; a convolver whose far-tail job still runs
        // is tried again at the next one (the chain rests, so the job ends meanwhile).
        if (spreadClearingStep < historyPieces && clearHistoryPiece (spreadClearingStep, false))
            ++spreadClearingStep;
        return;
    }

    // A release that came before the clearing was done: the chain starts from silence all the same.
    finishSpreadClearing();

    for (auto* work : { &buffer, &dryBuffer, &engineBufferA, &engineBufferB, &gestureBuffer, &lfoXBuffer, &lfoYBuffer, &midSideBlend })
        work->setNotClear();

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    if (n > 0)
    {
        dryBuffer.copyFrom (0, 0, buffer, 0, 0, n);
        dryBuffer.copyFrom (1, 0, buffer, 1, 0, n);
    }

    for (int i = 0; i < n; ++i)
    {
        const float gain = stateLoadFade.getNextValue();
        left[i] *= gain;
        right[i] *= gain;
    }

    const bool lfoOn = params.lfoEnable->isOn();
    const bool midSide = params.midSide->isOn();

    if (lfoOn)
        runLfos (n);

    preDelay.process (left, right, n);

    if (params.gestureEnable->isOn())
        runGestureStage (buffer, n);

    runTilt (buffer, n);
    handleEnvironmentChange (n);
    const float* midSideGlide = runMidSideGlide (n);
    runEngines (buffer, n, midSide, midSideGlide);
    runMorph (buffer, n, midSide, midSideGlide, lfoOn);

    environmentLoader.applyFades (buffer, n);

    runWidth (buffer, n, lfoOn);
    runListenerPosition (buffer, n, lfoOn);
    modulationLive.store (lfoOn, std::memory_order_release);   // after the modulated values
    runDrift (buffer, n);
    runOutput (buffer, n);
    applyBypassCrossfade (buffer, dryBuffer, n);

    // The crossfade has faded the reverb out, and the chain rests until the bypass is released:
    // what it still holds of the input is dropped over the blocks that follow, so a release
    // starts from silence.
    if (bypassFinished)
        spreadClearingStep = 0;
}

//==================================================================================================
void QuirvaleProcessor::runLfos (int numSamples) noexcept
{
    auto* x = lfoXBuffer.getWritePointer (0);
    auto* y = lfoYBuffer.getWritePointer (0);

    for (int i = 0; i < numSamples; i += lfoStride)
    {
        const float xValue = (float) lfoX.getNextSample();
        const float yValue = (float) lfoY.getNextSample();

        for (int j = i; j < juce::jmin (i + lfoStride, numSamples); ++j)
        {
            x[j] = xValue;
            y[j] = yValue;
        }
    }
}

void QuirvaleProcessor::runGestureStage (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples > 0)
    {
        gestureBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
        gestureBuffer.copyFrom (1, 0, buffer, 1, 0, numSamples);
    }

    gestureLoader.process (gestureBuffer, numSamples, gestureLevel);
    gestureCompressor.process (gestureBuffer, numSamples);
    GestureCompressor::mixInto (buffer, gestureBuffer, numSamples,
                                [this] { return params.gestureMix->getNextSmoothedValue(); });
}

void QuirvaleProcessor::runTilt (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (auto* filter : { &tiltLowShelf, &tiltHighShelf })
    {
        for (int i = 0; i < numSamples; ++i)
        {
            filter->advanceRamps();
            left[i] = filter->processSample (0, left[i]);
            right[i] = filter->processSample (1, right[i]);
        }
    }
}

const float* QuirvaleProcessor::runMidSideGlide (int numSamples) noexcept
{
    auto* blend = midSideBlend.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
        blend[i] = params.midSide->getNextSmoothedState();

    if (numSamples <= 0)
        return nullptr;

    const auto range = juce::FloatVectorOperations::findMinAndMax (blend, numSamples);
    const bool resting = range.isEmpty() && range.getStart() == params.midSide->onOffValue();
    return resting ? nullptr : blend;
}

void QuirvaleProcessor::runEngines (juce::AudioBuffer<float>& buffer, int numSamples, bool midSide, const float* glide)
{
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);

    if (glide != nullptr)
    {
        // Each engine's feed moves from the stereo signal x 0.9 to its mid (A) or side (B) part.
        auto* aLeft = engineBufferA.getWritePointer (0);
        auto* aRight = engineBufferA.getWritePointer (1);
        auto* bLeft = engineBufferB.getWritePointer (0);
        auto* bRight = engineBufferB.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            const float stereoLeft = left[i] * 0.9f * (1.0f - glide[i]);
            const float stereoRight = right[i] * 0.9f * (1.0f - glide[i]);
            const float mid = (left[i] + right[i]) * 0.5f * glide[i];
            const float side = (left[i] - right[i]) * 0.5f * glide[i];
            aLeft[i] = stereoLeft + mid;
            aRight[i] = stereoRight + mid;
            bLeft[i] = stereoLeft + side;
            bRight[i] = stereoRight + side;
        }
    }
    else if (! midSide)
    {
        for (auto* engineBuffer : { &engineBufferA, &engineBufferB })
            for (int channel = 0; channel < 2; ++channel)
                engineBuffer->copyFrom (channel, 0, buffer.getReadPointer (channel), numSamples, 0.9f);
    }
    else
    {
        auto* midLeft = engineBufferA.getWritePointer (0);
        auto* midRight = engineBufferA.getWritePointer (1);
        auto* sideLeft = engineBufferB.getWritePointer (0);
        auto* sideRight = engineBufferB.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            midLeft[i] = midRight[i] = (left[i] + right[i]) * 0.5f;
            sideLeft[i] = sideRight[i] = (left[i] - right[i]) * 0.5f;
        }
    }

    engineA.process (engineBufferA, numSamples);
    engineB.process (engineBufferB, numSamples);
}

void QuirvaleProcessor::runMorph (juce::AudioBuffer<float>& buffer, int numSamples, bool midSide, const float* glide,
                                  bool lfoOn) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto* aLeft = engineBufferA.getReadPointer (0);
    const auto* aRight = engineBufferA.getReadPointer (1);
    const auto* bLeft = engineBufferB.getReadPointer (0);
    const auto* bRight = engineBufferB.getReadPointer (1);
    const auto* lfo = lfoXBuffer.getReadPointer (0);
    float morph = currentMorph.load (std::memory_order_relaxed);
    float source = morph;
    morphHandOver.follow (lfoOn, morph);

    for (int i = 0; i < numSamples; ++i)
    {
        source = nextModulated (i, lfoOn, *params.lfoMorph, *params.morph, source,
                                [&] (float depth) { return 0.5f + 0.5f * lfo[i] * depth; });
        morph = morphHandOver.next (source);

        if (glide != nullptr)
        {
            // The arguments of the stereo and the mid/side decode, mixed as the feeds are.
            const float stereoLeft = aLeft[i] * (1.0f - morph) + bLeft[i] * morph;
            const float stereoRight = aRight[i] * (1.0f - morph) + bRight[i] * morph;
            const float mid = (aLeft[i] + aRight[i]) * (1.0f - morph);
            const float midSideLeft = 0.5f * (mid - (bLeft[i] - bRight[i]) * morph);
            const float midSideRight = 0.5f * (mid + (bLeft[i] + bRight[i]) * morph);
            left[i] = std::erf (stereoLeft * (1.0f - glide[i]) + midSideLeft * glide[i]);
            right[i] = std::erf (stereoRight * (1.0f - glide[i]) + midSideRight * glide[i]);
        }
        else if (! midSide)
        {
            left[i] = std::erf (aLeft[i] * (1.0f - morph) + bLeft[i] * morph);
            right[i] = std::erf (aRight[i] * (1.0f - morph) + bRight[i] * morph);
        }
        else
        {
            const float mid = (aLeft[i] + aRight[i]) * (1.0f - morph);
            left[i] = std::erf (0.5f * (mid - (bLeft[i] - bRight[i]) * morph));
            right[i] = std::erf (0.5f * (mid + (bLeft[i] + bRight[i]) * morph));
        }
    }

    currentMorph.store (morph, std::memory_order_relaxed);
}

void QuirvaleProcessor::runWidth (juce::AudioBuffer<float>& buffer, int numSamples, bool lfoOn) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto* lfo = lfoYBuffer.getReadPointer (0);
    float width = currentWidthModulation.load (std::memory_order_relaxed);
    float source = width;
    widthHandOver.follow (lfoOn, width);

    for (int i = 0; i < numSamples; ++i)
    {
        source = nextModulated (i, lfoOn, *params.lfoWidth, *params.stereoWidth, source,
                                [&] (float depth) { return (lfo[i] + 1.0f) * 0.5f * depth; });
        width = widthHandOver.next (source);

        const float mid = (left[i] + right[i]) * 0.5f;
        const float side = (left[i] - right[i]) * 0.5f * (1.0f + width);
        left[i] = mid + side;
        right[i] = mid - side;
    }

    currentWidthModulation.store (width, std::memory_order_relaxed);
}

void QuirvaleProcessor::runListenerPosition (juce::AudioBuffer<float>& buffer, int numSamples, bool lfoOn) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto* lfoXValues = lfoXBuffer.getReadPointer (0);
    const auto* lfoYValues = lfoYBuffer.getReadPointer (0);
    float modX = modulatedX.load (std::memory_order_relaxed);
    float modY = modulatedY.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        if (! lfoOn)
        {
            mappedX = roomGeometry.mapX (params.positionX->getNextSmoothedValue());
            mappedY = roomGeometry.mapY (params.positionY->getNextSmoothedValue());
            roomGeometry.moveTowards (mappedX, mappedY);
        }
        else if (i % lfoStride == 0)
        {
            modX = params.positionX->getNextSmoothedValue();
            modY = params.positionY->getNextSmoothedValue();

            if (const float depth = params.lfoX->getNextSmoothedValue(); depth > 0.0f)
                modX = juce::jlimit (0.0f, 1.0f, modX + 0.5f * lfoXValues[i] * depth);
            if (const float depth = params.lfoY->getNextSmoothedValue(); depth > 0.0f)
                modY = juce::jlimit (0.0f, 1.0f, modY + 0.5f * lfoYValues[i] * depth);

            roomGeometry.jumpTo (roomGeometry.mapX (modX), roomGeometry.mapY (modY));
        }
        else
        {
            roomGeometry.stepPosition();
        }

        roomGeometry.processSample (left[i], right[i]);
    }

    if (lfoOn)
    {
        modulatedX.store (modX, std::memory_order_relaxed);
        modulatedY.store (modY, std::memory_order_relaxed);
    }
}

void QuirvaleProcessor::runDrift (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        const float depth = driftDepth.getNextValue();
        const float leftLfo = driftLfoLeft.getNextSample (4);
        driftGainLeft.setTarget (1.0f - (leftLfo + 0.0096f * driftRandom.nextFloat()) * depth);
        const float rightLfo = driftLfoRight.getNextSample (4);
        driftGainRight.setTarget (1.0f - (rightLfo + 0.0088f * driftRandom.nextFloat()) * depth);

        left[i] *= driftGainLeft.getNextValue() * outputGain;
        right[i] *= driftGainRight.getNextValue() * outputGain;
    }
}

void QuirvaleProcessor::runOutput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto* dryLeft = dryBuffer.getReadPointer (0);
    const auto* dryRight = dryBuffer.getReadPointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        const float dry = params.dry->getNextSmoothedValue();
        const float wet = params.wet->getNextSmoothedValue();
        left[i] = dryLeft[i] * dry + left[i] * wet;
        right[i] = right[i] * wet + dryRight[i] * dry;
    }

    // The clamp to [-3, 3] holds with the soft clip off too.
    for (int i = 0; i < numSamples; ++i)
    {
        const float amount = params.softClip->getNextSmoothedValue();
        left[i] = juce::jlimit (-3.0f, 3.0f, std::erf (left[i]) * amount + left[i] * (1.0f - amount));
        right[i] = juce::jlimit (-3.0f, 3.0f, std::erf (right[i]) * amount + right[i] * (1.0f - amount));
    }
}
