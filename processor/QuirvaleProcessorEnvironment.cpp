// The environment switch: a state machine stepped once per block on the audio thread that fades
// the processed path out, unloads both engines, loads the new pair (on "EnvironmentIRThread", or
// in the audio callback with "LoadIRinAudioThread"), waits for the load and fades back in. In real
// time it never waits inside a block: each state tests the loader thread and the engines' busy
// flags once and returns, meanwhile only the dry path is heard. When the host renders offline the
// block waits for the load instead (or loads itself), so a bounce sounds as playback did.
//
// A rebuild that an engine is running when the switch unloads it is cancelled by the load, which
// waits for it cooperatively on the loader thread: the switch always ends with the requested pair
// loaded, however slow the rebuild.
//
// Cross-thread flow: the audio thread writes currentEnvironment before it starts the loader thread,
// which reads it; loadedEnvironment is written by whichever thread completes a load and records
// only a load that took effect, so an abandoned load is repeated by the next preparation or by
// the idle reload.
#include "QuirvaleProcessor.h"

#include "QuirvaleParameterTexts.h"

namespace
{
    constexpr int numEnvironments = 6;   // environments with impulse responses; above: "NA"

    enum SwitchState { idle = 0, fadingOut = 1, swap = 2, waiting = 3, fadingIn = 4 };
}

bool QuirvaleProcessor::enginesBusy() const noexcept
{
    return engineA.isBusy() || engineB.isBusy();
}

void QuirvaleProcessor::resetLoadedEngines() noexcept
{
    for (auto* engine : { &engineA, &engineB })
        if (engine->isLoaded())
            engine->resetConvolvers();
}

void QuirvaleProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    TorvixProcessor::setNonRealtime (isNonRealtime);

    for (auto* engine : { &engineA, &engineB, &gestureLoader.engine })
        engine->setNonRealtime (isNonRealtime);

    gestureLoader.nonRealtime = isNonRealtime;
}

void QuirvaleProcessor::handleEnvironmentChange (int)
{
    const int requested = requestedEnvironment();
    const bool offline = isNonRealtime();

    // The loader thread ends by itself after one load. Offline, the block waits for it.
    const auto loaderRunning = [this, offline]
    {
        if (offline && environmentThread.isThreadRunning())
            environmentThread.waitForThreadToExit (-1);

        return environmentThread.isThreadRunning();
    };

    switch (switchState)
    {
        case idle:
            if (requested == currentEnvironment.load() || loaderRunning())
                return;
            switchFadeOut.restart();
            switchState = fadingOut;
            break;

        case fadingOut:
            if (! switchFadeOut.isFinished() || loaderRunning())
                return;
            resetLoadedEngines();
            switchState = swap;
            break;

        case swap:
            currentEnvironment = requested;
            engineA.markUnloaded();
            engineB.markUnloaded();
            loadedEnvironment = -1;   // the engines no longer hold any environment

            if (loadIrInAudioThread || offline)
                loadEnvironment (requested, false);
            else
                environmentThread.startThread();

            switchState = waiting;
            break;

        case waiting:
            // Busy engines here are loads finishing; nothing holds an engine for ever.
            if (loaderRunning() || enginesBusy())
                return;
            switchFadeIn.restart();
            switchState = fadingIn;
            break;

        case fadingIn:
            if (switchFadeIn.isFinished())
                switchState = idle;
            break;

        default:
            switchState = idle;
            break;
    }
}

void QuirvaleProcessor::loadEnvironment (int index, bool force)
{
    if (index < 0)
        return;

    if (! force && index == loadedEnvironment.load())
        return;

    if (index >= numEnvironments)
    {
        engineA.cancelLoading();
        engineB.cancelLoading();
        environmentTailSeconds = 0.0;
        loadedEnvironment = index;
        return;
    }

    if (environmentThread.isThreadRunning() && environmentThread.threadShouldExit())
        return;

    const auto& table = sharedData->impulseResponses;
    const auto& partA = table[(size_t) (2 * index)];
    const auto& partB = table[(size_t) (2 * index + 1)];
    const auto settings = environmentSettings();

    const bool loadedA = engineA.loadImpulseResponseFromMemory (partA.data, partA.size, 0, true, settings,
                                                                sampleRate, blockSize, -1.0f);
    const bool loadedB = engineB.loadImpulseResponseFromMemory (partB.data, partB.size, 0, true, settings,
                                                                sampleRate, blockSize, -1.0f);
    if (loadedA && loadedB)
    {
        // The prepared responses hold the ER/Decay window; the tail reports the whole window so
        // that a later, longer Decay is covered too.
        const auto window = juce::jmax (0.2f, settings.end - settings.start);
        const auto longest = juce::jmax (engineA.getPreparedLength(), engineB.getPreparedLength());
        environmentTailSeconds = longest / (sampleRate * window);
        loadedEnvironment = index;
    }
}

double QuirvaleProcessor::getTailLengthSeconds() const
{
    const double tail = environmentTailSeconds.load();
    return tail > 0.0 ? tail + preDelaySeconds.load() : 0.0;
}
