// The environment switch: a state machine stepped once per block on the audio thread that fades
// the processed path out, unloads both engines, loads the new pair (on "EnvironmentIRThread", or
// in the audio callback with "LoadIRinAudioThread"), waits for the load and fades back in. It never
// waits inside a block: each state tests the engines' busy flags and the loader thread once and
// returns. Meanwhile only the dry path is heard.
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

bool QuirvaleProcessor::switchWaitExpired (int numSamples) noexcept
{
    switchWaitSamples += numSamples;
    return switchWaitSamples >= switchWaitLimitSeconds * sampleRate;
}

void QuirvaleProcessor::resetLoadedEngines() noexcept
{
    for (auto* engine : { &engineA, &engineB })
        if (engine->isLoaded())
            engine->resetConvolvers();
}

void QuirvaleProcessor::handleEnvironmentChange (int numSamples)
{
    const int requested = requestedEnvironment();

    // The loader thread ends by itself after one load; a busy engine is waited for only up to
    // switchWaitLimitSeconds, so a stuck engine cannot keep the processed path silent.
    const auto mustWait = [&]
    {
        return environmentThread.isThreadRunning() || (enginesBusy() && ! switchWaitExpired (numSamples));
    };
    const auto moveTo = [this] (int state)
    {
        switchState = state;
        switchWaitSamples = 0;
    };

    switch (switchState)
    {
        case idle:
            if (requested == currentEnvironment.load())
            {
                switchWaitSamples = 0;
                return;
            }
            if (mustWait())
                return;
            switchFadeOut.restart();
            moveTo (fadingOut);
            break;

        case fadingOut:
            if (! switchFadeOut.isFinished() || mustWait())
                return;
            resetLoadedEngines();
            moveTo (swap);
            break;

        case swap:
            currentEnvironment = requested;
            engineA.markUnloaded();
            engineB.markUnloaded();
            loadedEnvironment = -1;   // the engines no longer hold any environment

            if (loadIrInAudioThread)
                loadEnvironment (requested, false);
            else
                environmentThread.startThread();

            moveTo (waiting);
            break;

        case waiting:
            if (mustWait())
                return;
            switchFadeIn.restart();
            moveTo (fadingIn);
            break;

        case fadingIn:
            if (switchFadeIn.isFinished())
                moveTo (idle);
            break;

        default:
            moveTo (idle);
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
        const auto longest = juce::jmax (engineA.getPreparedBuffer().getNumSamples(),
                                         engineB.getPreparedBuffer().getNumSamples());
        environmentTailSeconds = longest / (sampleRate * window);
        loadedEnvironment = index;
    }
}

double QuirvaleProcessor::getTailLengthSeconds() const
{
    const double tail = environmentTailSeconds.load();
    return tail > 0.0 ? tail + preDelaySeconds.load() : 0.0;
}
