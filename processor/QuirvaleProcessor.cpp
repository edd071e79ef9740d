// Construction, parameters, settings, preparation, reset and the two timers of
// QuirvaleProcessor. The signal chain is in QuirvaleProcessorChain.cpp, the environment switch in
// QuirvaleProcessorEnvironment.cpp, state and gesture files in QuirvaleProcessorState.cpp.
#include "QuirvaleProcessor.h"

#include "ComboboxSubmenu.h"
#include "QuirvaleEditor.h"
#include "QuirvaleParameterTexts.h"
#include "SafeFiles.h"

namespace
{
    constexpr int reloadTimerId = 1;
    constexpr int watchdogTimerId = 3;
    constexpr int watchdogIntervalMs = 200;
    constexpr int reloadDelayMs = 5;
    constexpr int watchdogActTick = 6;      // acts 1.0 to 1.2 s after the last block
    constexpr int watchdogRepeatTicks = 11; // and then every 2.2 s while no block comes

    const char* const notificationProductName = "Quirvale";

    juce::StringArray environmentItems()
    {
        juce::StringArray items { "Temple Of Mercury (A)", "Temple Of Mercury (B)", "Piscina Mirabilis (A)",
                                  "Piscina Mirabilis (B)", "Cisternone (A)", "Cisternone (B)" };
        while (items.size() < 32)
            items.add ("NA");
        return items;
    }

    juce::Image defaultGesturePicture (const juce::File& samplesFolder)
    {
        const auto blank = samplesFolder.getChildFile ("blank.jpg");

        if (SafeFiles::isRegularFile (blank))
            return juce::ImageFileFormat::loadFrom (blank);

        juce::Image picture (juce::Image::ARGB, 300, 200, true);
        picture.clear (picture.getBounds(), juce::Colours::black);
        return picture;
    }
}

//==================================================================================================
QuirvaleProcessor::QuirvaleProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      notifications (notificationProductName),
      sharedData (SharedData::getInstance())
{
    // Five oversamplers (factor 1, 2, 4, 8, 16) are kept prepared; the chain runs at the host rate.
    for (int k = 0; k <= 4; ++k)
    {
        auto* oversampler = oversamplers.add (new juce::dsp::Oversampling<float> (2));

        if (k > 0)
        {
            oversampler->clearOversamplingStages();

            for (int stage = 0; stage < k; ++stage)
                oversampler->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                   0.05f, -90.0f, 0.05f, -80.0f);
        }

        oversampler->setUsingIntegerLatency (true);
    }

    currentPresetPath = torvix::ComboboxSubmenu::initPresetName;
    setBypassed (false);
    loadGlobalSettings();
    lookAndFeel = std::make_unique<torvix::TorvixLookAndFeel>();

    gesturePicture = defaultGesturePicture (globalSettings.getSamplesFolder());
    SharedData::roundImageCorners (gesturePicture, true, 12.0f);

    gestureLoader.loadJob = [this] (int index) { loadGestureFile (index); };
    gestureLoader.swapJob = [this] { selectGesturePicture(); };

    stateLoadFade.jumpTo (1.0f);
    gestureLevel = LinearRamp (0.01f, 441);

    // The output drift starts at unity gain, its depth rising over the first 441 samples.
    driftGainLeft = LinearRamp (1.0f, 441);
    driftGainRight = LinearRamp (1.0f, 441);
    driftDepth = LinearRamp (0.01f, 441);
    driftDepth.setTarget (1.0f);
    tiltLowShelf.setType (BiquadFilter::lowShelf);
    tiltHighShelf.setType (BiquadFilter::highShelf);
    tiltLowShelf.setFrequencyHz (1000.0);
    tiltHighShelf.setFrequencyHz (1000.0);

    scanGestureFiles (false);
    createParameters();
    loadInitPreset();

    notifications.refresh();
    startTimer (watchdogTimerId, watchdogIntervalMs);
}

QuirvaleProcessor::~QuirvaleProcessor()
{
    stopTimer (reloadTimerId);
    stopTimer (watchdogTimerId);

    // Both loader threads are asked to exit and waited for: a load gives up at its next check,
    // and no thread is ever killed. Their loads reach members (the engines, gestureEntries) that
    // are destroyed before the loaders themselves.
    environmentLoader.stopLoader();
    gestureLoader.stopLoader();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuirvaleProcessor();
}

juce::AudioProcessorEditor* QuirvaleProcessor::createEditor()
{
    return new QuirvaleEditor (*this);
}

//==================================================================================================
void QuirvaleProcessor::createParameters()
{
    using namespace QuirvaleParameterTexts;
    using FloatParameter = torvix::TorvixParameterFloat;
    using BoolParameter = torvix::TorvixParameterBool;
    using ChoiceParameter = torvix::TorvixParameterChoice;

    const auto changed = [this] (const juce::String&, float) { parametersChanged.store (true); };
    const juce::StringArray offOn { "off", "on" };
    const juce::NormalisableRange<float> unitRange (0.0f, 1.0f);

    const auto id = [] (const char* name) { return juce::ParameterID (name, 1); };
    const auto unit = [&] (const char* name, torvix::UnitType type, float defaultValue, float minimum, float maximum)
    {
        return new FloatParameter (id (name), changed, type, false, defaultValue, minimum, maximum);
    };
    const auto percent = [&] (const char* name, float defaultValue)
    {
        return unit (name, torvix::unitPercent, defaultValue, 0.0f, 1.0f);
    };
    const auto texts = [&] (const char* name, float defaultValue, float (*fromText) (const juce::String&),
                            juce::String (*toText) (float))
    {
        return new FloatParameter (id (name), defaultValue, unitRange,
                          [toText] (float plain, float, int) { return toText (plain); },
                          [fromText] (const juce::String& text) { return fromText (text); },
                          changed, false);
    };
    const auto boolean = [&] (const char* name, bool defaultState) { return new BoolParameter (id (name), defaultState, changed, offOn); };

    // The rate texts follow "LFO Sync" as it is now; it does not exist yet while the rates are built.
    const auto rateText = [this] (float plain, float, int)
    {
        return lfoRateText (plain, params.lfoSync != nullptr && params.lfoSync->value.load() >= 0.5f);
    };
    const auto rateValue = [this] (const juce::String& text)
    {
        return lfoRateValue (text, params.lfoSync != nullptr && params.lfoSync->value.load() >= 0.5f);
    };
    const auto rate = [&] (const char* name) { return new FloatParameter (id (name), 0.5f, unitRange, rateText, rateValue, changed, false); };

    addParameter (params.environment = new ChoiceParameter (id ("Environment"), 0.0f, changed, environmentItems(), true));
    environmentCount = 6;
    addParameter (params.wet = unit ("Wet", torvix::unitGain, 0.5f, 0.0f, 4.0f));
    addParameter (params.dry = unit ("Dry", torvix::unitGain, 0.0f, 0.0f, 4.0f));
    addParameter (params.positionX = percent ("Position X", 0.5f));
    addParameter (params.positionY = percent ("Position Y", 1.0f));
    addParameter (params.morph = percent ("Morph", 0.5f));
    addParameter (params.stereoWidth = texts ("Stereo Width", 0.0f, stereoWidthValue, stereoWidthText));
    addParameter (params.midSide = boolean ("Mid Side", false));
    addParameter (params.tiltEq = texts ("Tilt EQ", 0.5f, tiltEqValue, tiltEqText));
    addParameter (params.preDelay = texts ("Pre Delay", 0.0f, preDelayValue, preDelayText));
    addParameter (params.er = percent ("ER", 1.0f));
    addParameter (params.decay = percent ("Decay", 1.0f));
    addParameter (params.gestureEnable = boolean ("Gesture Enable", true));
    addParameter (params.gestureType = new ChoiceParameter (id ("Gesture Type"), 0.0f, changed, gestureNames, true));
    addParameter (params.gestureMix = percent ("Gesture Mix", 0.5f));
    addParameter (params.gestureCompressor = percent ("Gesture Compressor", 0.0f));
    addParameter (params.lfoXRate = rate ("LFO X Rate"));
    addParameter (params.lfoYRate = rate ("LFO Y Rate"));
    addParameter (params.lfoPhase = texts ("LFO Phase", 0.0f, lfoPhaseValue, lfoPhaseText));
    addParameter (params.lfoX = percent ("LFO X", 0.0f));
    addParameter (params.lfoY = percent ("LFO Y", 0.0f));
    addParameter (params.lfoMorph = percent ("LFO Morph", 0.0f));
    addParameter (params.lfoWidth = percent ("LFO Width", 0.0f));
    addParameter (params.lfoSync = boolean ("LFO Sync", true));
    addParameter (params.lfoEnable = boolean ("LFO Enable", false));
    addParameter (params.softClip = boolean ("Soft Clip", true));
    addParameter (params.bypass = boolean ("Bypass", true));
}

//==================================================================================================
void QuirvaleProcessor::loadGlobalSettings()
{
    globalSettings.loadGlobalSettings (true);
    leftHandedMouse = globalSettings.getGlobalBool ("OV-LHMouse", false);
    accelerateGUI = globalSettings.getGlobalBool ("OV-AccelerateGUI", false);

    globalSettings.loadSettings (true);
    windowScale = juce::jlimit (0.5, 2.0, globalSettings.getDouble ("WindowSize", 1.0));
    brightness = (float) juce::jlimit (-0.5, 0.5, globalSettings.getDouble ("Brightness", 0.0));
    contrast = (float) juce::jlimit (-0.5, 0.5, globalSettings.getDouble ("Contrast", 0.0));

    // Rendered here, serialised with any render an open editor has started, and without touching
    // the completion callback that editor may have installed.
    if (brightness != 0.0f || contrast != 0.0f)
        sharedData->renderPicturesNow (brightness, contrast);

    loadIrInAudioThread = globalSettings.getBool ("LoadIRinAudioThread", false);
    invertedRoom = globalSettings.getBool ("InvertedRoom", true);

    roomGeometry.invertedRoom = invertedRoom;
    roomGeometry.setPosition (roomGeometry.clampedX, roomGeometry.clampedY);
}

//==================================================================================================
void QuirvaleProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // A switch caught half-way by the deactivation is finished by the load below.
    const bool switchInterrupted = environmentLoader.getSwitchState() != torvix::SwitchingLoader::idle
                                   || environmentLoader.isLoading();
    environmentLoader.cancelLoad();   // its load gives up at the next check; never killed

    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    blockSize = maximumExpectedSamplesPerBlock >= 1 ? juce::jmin (maximumExpectedSamplesPerBlock, maxPreparedBlockSize) : 256;
    prepareBuffers (blockSize);

    stateLoadFade.setRampTime (0.15, sampleRate);
    roomGeometry.prepare (sampleRate, blockSize);
    morphHandOver.share.setRampTime (0.1, sampleRate);
    widthHandOver.share.setRampTime (0.1, sampleRate);

    lfoX.prepare (0.25 * sampleRate);
    lfoY.prepare (0.25 * sampleRate);

    preDelay.prepare (sampleRate);

    if (auto* oversampler = oversamplers[selectedOversampler])
        oversampler->initProcessing ((size_t) blockSize);

    if (switchInterrupted || sampleRate != preparedSampleRate || blockSize != preparedBlockSize)
    {
        preparedSampleRate = sampleRate;
        preparedBlockSize = blockSize;
        const int environment = requestedEnvironment();
        loadEnvironment (environment, true);
        environmentLoader.restAt (environment);
    }

    gestureCompressor.prepare (sampleRate);

    tiltLowShelf.prepare (sampleRate, 0.01f);
    tiltHighShelf.prepare (sampleRate, 0.01f);

    driftLfoLeft.prepare (sampleRate);
    driftLfoLeft.setRate (driftRandom.nextFloat() + (float) driftRandom.nextInt (juce::Range<int> (2, 5)));
    driftLfoLeft.setAmplitude (0.0996f);
    driftLfoRight.prepare (sampleRate);
    driftLfoRight.setRate (driftRandom.nextFloat() + (float) driftRandom.nextInt (juce::Range<int> (2, 5)));
    driftLfoRight.setAmplitude (0.08976f);
    driftGainLeft.setRampTime (0.2 * driftRandom.nextFloat() + 0.5678, sampleRate);
    driftGainRight.setRampTime (0.2 * driftRandom.nextFloat() + 0.5, sampleRate);
    driftDepth.setRampTime (0.01, sampleRate);

    environmentLoader.setFadeTimes (sampleRate, 0.125, 0.075);

    gestureLoader.prepare (sampleRate, blockSize, requestedGesture(), loadIrInAudioThread);

    gestureLevel.setRampTime (0.01, sampleRate);

    updateDspFromParameters();
    settleAtParameters();   // a state loaded before activation (the initial preset included) too
    reset();
    parametersChanged.store (false);
}

void QuirvaleProcessor::settleAtParameters()
{
    // No audio plays that a ramp would keep from a click: the first block sounds at the values the
    // parameters hold, from its first sample.
    for (auto* parameter : getParameters())
    {
        if (auto* floatParameter = dynamic_cast<torvix::TorvixParameterFloat*> (parameter))
            floatParameter->prepareSmoothing (sampleRate);
        else if (auto* boolParameter = dynamic_cast<torvix::TorvixParameterBool*> (parameter))
            boolParameter->prepareSmoothing (sampleRate);
    }

    params.midSide->prepareStateSmoothing (sampleRate);

    modulatedX = params.positionX->value.load();
    modulatedY = params.positionY->value.load();
    mappedX = roomGeometry.mapX (modulatedX);
    mappedY = roomGeometry.mapY (modulatedY);
    roomGeometry.placeAt (mappedX, mappedY);

    // Morph and width start at their parameters. An LFO that is on drives them and the source
    // from the first block, as it would once settled: nothing glides onto its path.
    const bool lfoOn = params.lfoEnable->isOn();
    if (lfoOn)
        roomGeometry.placeOnLfoPathNext();
    currentMorph = params.morph->value.load();
    currentWidthModulation = params.stereoWidth->value.load();

    for (auto* handOver : { &morphHandOver, &widthHandOver })
    {
        handOver->lfoOn = lfoOn;
        handOver->share.jumpTo (1.0f);
    }

    preDelay.delay.jumpTo (preDelay.delay.getTargetValue());
    gestureLevel.jumpTo (gestureLevel.getTargetValue());
    tiltLowShelf.jumpToTargets();
    tiltHighShelf.jumpToTargets();
    prepareBypass (sampleRate);   // a bypass the parameters changed is complete, not crossfading

    stateLoadFadeRequest.store (noFadeRequest);
    stateLoadFade.jumpTo (1.0f);
}

void QuirvaleProcessor::reset()
{
    // The host resets on its audio thread; while the message thread holds the engines, the next
    // block that takes the gate does it.
    if (! tryEnterAudioGate (gateAudio))
    {
        resetPending.store (true);
        return;
    }

    resetPending.store (false);
    resetHistories();
    leaveAudioGate();
}

void QuirvaleProcessor::resetHistories() noexcept
{
    environmentLoader.restartFadeIn();
    clearAudioHistories();
}

void QuirvaleProcessor::clearAudioHistories() noexcept
{
    for (int piece = 0; piece < historyPieces; ++piece)
        clearHistoryPiece (piece, true);

    spreadClearingStep = historyPieces;
}

bool QuirvaleProcessor::clearHistoryPiece (int piece, bool waitForFarTail) noexcept
{
    if (piece == 0)
    {
        if (auto* oversampler = oversamplers[selectedOversampler])
            oversampler->reset();

        gestureCompressor.reset();

        preDelay.clear();
        roomGeometry.clearHistory();
        tiltLowShelf.resetAndUpdate();
        tiltHighShelf.resetAndUpdate();
        return true;
    }

    // An engine in the middle of a rebuild keeps its cycle: live convolvers are cleared, and
    // those a worker is building start clean.
    torvix::ConvolverEngine* const engines[] { &engineA, &engineB, &gestureLoader.engine };
    auto& engine = *engines[(piece - 1) / 2];

    return ! engine.isLoaded() || engine.resetConvolver ((piece - 1) % 2, waitForFarTail);
}

void QuirvaleProcessor::finishSpreadClearing() noexcept
{
    for (; spreadClearingStep < historyPieces; ++spreadClearingStep)
        clearHistoryPiece (spreadClearingStep, true);
}

//==================================================================================================
int QuirvaleProcessor::requestedEnvironment() const noexcept
{
    const int index = QuirvaleParameterTexts::roundHalfEven (params.environment->value.load());
    return juce::jlimit (0, environmentCount, index);
}

int QuirvaleProcessor::requestedGesture() const noexcept
{
    return juce::jmax (0, QuirvaleParameterTexts::roundHalfEven (params.gestureType->value.load()));
}

//==================================================================================================
// The audio gate: processBlock holds it for each block (taking it never waits); the message thread
// takes it for the watchdog's work, which it skips when audio holds it, since audio running means
// the watchdog has nothing to do.
bool QuirvaleProcessor::tryEnterAudioGate (int owner) noexcept
{
    int expected = gateFree;
    return audioGate.compare_exchange_strong (expected, owner);
}

void QuirvaleProcessor::leaveAudioGate() noexcept
{
    audioGate.store (gateFree);
}

void QuirvaleProcessor::timerCallback (int timerId)
{
    if (timerId == watchdogTimerId)
    {
        publishPendingGesturePicture();

        for (auto* engine : { &engineA, &engineB, &gestureLoader.engine })
            engine->dispatchChangeMessage();

        const int ticks = idleTicks.load (std::memory_order_relaxed) + 1;

        if (ticks < watchdogActTick)
        {
            idleTicks.store (ticks, std::memory_order_relaxed);
            return;
        }

        idleTicks.store (watchdogActTick - watchdogRepeatTicks, std::memory_order_relaxed);

        if (tryEnterAudioGate (gateMessageThread))
        {
            updateDspFromParameters();
            leaveAudioGate();
        }

        startTimer (reloadTimerId, reloadDelayMs);
    }
    else if (timerId == reloadTimerId)
    {
        reloadAfterIdle();
        stopTimer (reloadTimerId);
    }
}

void QuirvaleProcessor::reloadAfterIdle()
{
    if (! tryEnterAudioGate (gateMessageThread))
        return;

    // What a switch, a rebuild or an abandoned load left undone is finished here, for the
    // environment and the gesture the parameters ask for now.
    completePendingLoads();
    leaveAudioGate();
}
