// The environment switch: torvix::SwitchingLoader stepped once per block on the audio thread
// fades the processed path out, unloads both engines, loads the new pair (on "EnvironmentIRThread",
// or in the audio callback with "LoadIRinAudioThread"), waits for the load and fades back in. In
// real time it never waits inside a block: each state tests the loader and the engines' busy flags
// once and returns, meanwhile only the dry path is heard. When the host renders offline the block
// waits for the load instead (or loads itself), so a bounce sounds as playback did.
//
// A rebuild that an engine is running when the switch unloads it is cancelled by the load, which
// waits for it cooperatively on the loader thread: the switch always ends with the requested pair
// loaded, however slow the rebuild.
//
// A state restored while no audio flows does not wait for blocks: completeLoadsIfAudioRests
// finishes the switches and rebuilds on the message thread, holding the audio gate, so the first
// block after it already sounds as restored, at full level and without the load's fade-in; blocks
// that the host sends while it runs play the dry path and make it a load while audio flows, with
// its fade-in. The watchdog's idle reload completes what is pending in the same way but leaves the
// ramps as they are.
//
// Cross-thread flow: the audio thread writes the loader's currentIndex before it posts the load,
// which reads it; loadedEnvironment is written by whichever thread completes a load and records only a
// load that took effect, so an abandoned load is repeated by the next preparation or by the idle
// reload.
#include "QuirvaleProcessor.h"

#include "QuirvaleParameterTexts.h"

namespace
{
    constexpr int numEnvironments = 6;   // environments with impulse responses; above: "NA"

}

bool QuirvaleProcessor::enginesBusy() const noexcept
{
    return engineA.isBusy() || engineB.isBusy();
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
    environmentLoader.stepSwitch (requestedEnvironment(), loadIrInAudioThread, isNonRealtime());
}

void QuirvaleProcessor::completePendingLoads()
{
    // The engines take ER and Decay and the loader the gesture index; a changed environment is
    // then loaded with the new shaping, an unchanged one reshaped.
    updateDspFromParameters();
    environmentLoader.completeSwitch (requestedEnvironment());

    for (auto* engine : { &engineA, &engineB })
        engine->completeRebuild();

    const int gesture = requestedGesture();

    if (gesture != gestureLoader.currentIndex.load() || gestureLoader.getSwitchState() != torvix::SwitchingLoader::idle
        || (gesture < gestureEntries.size() && ! gestureLoader.engine.isLoaded()))
        gestureLoader.completeSwitch (gesture);
}

double QuirvaleProcessor::blockPeriodMs() const noexcept
{
    return 1000.0 * blockSize / juce::jmax (1.0, sampleRate);
}

bool QuirvaleProcessor::audioRests() const
{
    // A host that said it stopped sends no block until it processes again (one that comes all
    // the same is caught by completeLoadsIfAudioRests).
    if (hostHasStopped.load())
        return true;

    // While audio flows the next block comes within one real block period, however large the
    // announced maximum: the wait ends as soon as it arrives. Only a host that has just stopped
    // without saying so keeps the caller for the whole window, a few announced periods after its
    // last block.
    const double windowMs = juce::jlimit (20.0, 500.0, 3.0 * blockPeriodMs());
    const auto blocksBefore = blocksProcessed.load();
    const double windowEnds = lastBlockMs.load() + windowMs;

    while (juce::Time::getMillisecondCounterHiRes() < windowEnds)
    {
        if (blocksProcessed.load() != blocksBefore)
            return false;

        juce::Thread::sleep (1);
    }

    return blocksProcessed.load() == blocksBefore;
}

bool QuirvaleProcessor::isAudioFlowing() const noexcept
{
    // The floor keeps a host's late block from reading as a stop.
    const double windowMs = juce::jmax (250.0, 3.0 * blockPeriodMs());
    return blocksProcessed.load() > 0 && juce::Time::getMillisecondCounterHiRes() - lastBlockMs.load() < windowMs;
}

void QuirvaleProcessor::completeLoadsIfAudioRests()
{
    // Before the first preparation there is nothing to complete: the preparation loads.
    if (engineBufferA.getNumSamples() < 1)
        return;

    // A block that slips in between the check and the gate means that audio flows after all: the
    // loads are left to the blocks then, and so are the load's dip and fade-in.
    const auto blocksBefore = blocksProcessed.load();
    const auto turnedAwayBefore = blocksTurnedAway.load();
    if (! audioRests() || ! tryEnterAudioGate (gateMessageThread))
        return;

    // The host may play again while the loads run: its blocks play the dry path, and the
    // processed path then comes back with the load's fade-in, as after a load while audio flows.
    const auto playedDuringLoad = [&] { return blocksTurnedAway.load() != turnedAwayBefore; };
    bool settled = false;

    if (blocksProcessed.load() == blocksBefore)
    {
        completePendingLoads();

        if (! playedDuringLoad())
        {
            settleAtParameters();   // the load's dip and fade-in with it: no audio plays to protect
            settled = true;
        }
    }

    leaveAudioGate();

    // A block turned away during the settle, up to the gate's release, brings the fade-in back
    // for the blocks after it.
    if (settled && playedDuringLoad())
        stateLoadFadeRequest.store (fadeInRequest);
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

    // A load on a loader whose load is cancelled (or which is stopping) gives up.
    if (torvix::WorkerThread::currentJobShouldStop())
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
