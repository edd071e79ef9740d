#include "QuirvaleProcessorTestSupport.h"
#include "ThreadKillWatch.h"

#include <thread>

namespace
{
constexpr int block = 480;   // 10 ms at 48 kHz

/** A processor at 48 kHz with the dry path at unity and the soft clip off, so that while the
    processed path is faded out the output must equal the input. */
struct SwitchHarness : ProcessorHarness
{
    std::vector<int> states;   // switchState after each block
    float dryGain = 0.0f;

    explicit SwitchHarness (bool loadInAudioThread = false)
    {
        processor->loadIrInAudioThread = loadInAudioThread;
        processor->params.dry->setValue (processor->params.dry->getNormalisableRange().convertTo0to1 (1.0f));
        processor->params.softClip->setValue (0.0f);
        prepare (2, 2, 48000.0, block);
        run (noise (2, 48000), block);   // let the parameter ramps settle
        dryGain = processor->params.dry->value.load();
    }

    void select (int environment) { processor->params.environment->setValue (choiceValue (environment, 32)); }

    /** One block of noise; while the switch waits for the load (the faded-out path has left the
        listener stage's delay lines by then), checks that only the dry path is heard. */
    void stepAndCheckDry (juce::int64 seed)
    {
        const int stateBefore = processor->environmentLoader.getSwitchState();
        const auto input = noise (2, block, seed);
        const auto output = run (input, block);
        states.push_back (processor->environmentLoader.getSwitchState());

        if (stateBefore == 3 && processor->environmentLoader.getSwitchState() == 3)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block; ++i)
                    ASSERT_NEAR (output.getSample (channel, i), input.getSample (channel, i) * dryGain, 1.0e-5f);
        }
    }

    /** Steps until the switch is back at rest (allowing the loader thread time to work). */
    void runSwitchToEnd (juce::int64 seed = 1)
    {
        for (int i = 0; i < 2000; ++i)
        {
            stepAndCheckDry (seed + i);
            if (processor->environmentLoader.getSwitchState() == 0 && states.size() > 1 && states[states.size() - 2] == 4)
                return;
            if (processor->environmentLoader.getSwitchState() == 3)
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        FAIL() << "the switch did not finish";
    }

    int countEntries (int state) const
    {
        int count = 0;
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i] == state && (i == 0 || states[i - 1] != state))
                ++count;
        return count;
    }
};
}

TEST (QuirvaleProcessorEnvironment, SelectingTheCurrentEnvironmentDoesNothing)
{
    SwitchHarness p;
    p.select (0);
    for (int i = 0; i < 10; ++i)
        p.stepAndCheckDry (i);
    EXPECT_EQ (p.countEntries (1), 0);
    EXPECT_EQ (p->loadedEnvironment.load(), 0);
}

TEST (QuirvaleProcessorEnvironment, ChangeDuringFadeOutGivesOneFadeAndLoadsTheNewest)
{
    for (const bool inAudioThread : { false, true })
    {
        SCOPED_TRACE (inAudioThread ? "loading in the audio thread" : "loading on the loader thread");
        SwitchHarness p (inAudioThread);

        p.select (2);
        p.stepAndCheckDry (1);
        ASSERT_EQ (p->environmentLoader.getSwitchState(), 1);
        p.select (4);
        p.runSwitchToEnd (2);

        EXPECT_EQ (p.countEntries (1), 1);
        EXPECT_EQ (p.countEntries (4), 1);
        EXPECT_EQ (p->environmentLoader.currentIndex.load(), 4);
        EXPECT_EQ (p->loadedEnvironment.load(), 4);
        EXPECT_TRUE (p->engineA.isLoaded());
        EXPECT_TRUE (p->engineB.isLoaded());
        EXPECT_EQ (p->currentSpace.load(), 2);
        EXPECT_FALSE (p->environmentLoader.isLoading());
    }
}

TEST (QuirvaleProcessorEnvironment, LoadingInTheAudioThreadNeverStartsTheLoader)
{
    SwitchHarness p (true);
    p.select (1);

    while (p->environmentLoader.getSwitchState() != 2)
        p.stepAndCheckDry (3);
    p.stepAndCheckDry (4);

    // The load happened inside that block: the engines hold the new pair at once.
    EXPECT_EQ (p->environmentLoader.getSwitchState(), 3);
    EXPECT_TRUE (p->engineA.isLoaded());
    EXPECT_FALSE (p->environmentLoader.isLoading());
    p.runSwitchToEnd (5);
    EXPECT_EQ (p->loadedEnvironment.load(), 1);
}

TEST (QuirvaleProcessorEnvironment, NotAvailableUnloadsBothEnginesAndPassesTheSignal)
{
    SwitchHarness p;
    p.select (17);
    p.runSwitchToEnd();

    EXPECT_EQ (p->environmentLoader.currentIndex.load(), 6);
    EXPECT_EQ (p->loadedEnvironment.load(), 6);
    EXPECT_FALSE (p->engineA.isLoaded());
    EXPECT_FALSE (p->engineB.isLoaded());
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (allFinite (p.run (noise (2, 4096), block)));

    // And back to a real environment.
    p.select (3);
    p.runSwitchToEnd (9);
    EXPECT_EQ (p->loadedEnvironment.load(), 3);
    EXPECT_TRUE (p->engineA.isLoaded());
}

TEST (QuirvaleProcessorEnvironment, ReturningToTheLoadedEnvironmentDuringFadeOutReloadsIt)
{
    SwitchHarness p;
    p.select (2);
    p.stepAndCheckDry (1);
    p.select (0);   // back before the swap: the engines are unloaded at the swap and must be refilled
    p.runSwitchToEnd (2);

    EXPECT_EQ (p->loadedEnvironment.load(), 0);
    EXPECT_TRUE (p->engineA.isLoaded());
    EXPECT_TRUE (p->engineB.isLoaded());
}

TEST (QuirvaleProcessorEnvironment, IndicesOutOfRangeAreSafe)
{
    ProcessorHarness p;
    p.prepare (2, 2, 48000.0, 256);

    p->loadEnvironment (-3, true);   // ignored
    EXPECT_EQ (p->loadedEnvironment.load(), 0);
    EXPECT_TRUE (p->engineA.isLoaded());

    p->loadEnvironment (1000, true);   // loads nothing
    EXPECT_EQ (p->loadedEnvironment.load(), 1000);

    p->params.environment->setValue (std::numeric_limits<float>::quiet_NaN());
    p.step (256);
    EXPECT_GE (p->environmentLoader.currentIndex.load(), 0);
    EXPECT_TRUE (allFinite (p.run (noise (2, 4096), 256)));
}

//==================================================================================================
// A rebuild (an ER change) still running when the switch unloads the engines: the load cancels it,
// the switch ends with the new pair loaded, and the unload is not undone by the rebuild's end.
TEST (QuirvaleProcessorEnvironment, ASwitchDuringARebuildEndsWithTheNewEnvironmentLoaded)
{
    SwitchHarness p;
    p->params.er->setValue (0.3f);

    for (int i = 0; i < 200 && p->engineA.getRebuildState() != torvix::ConvolverEngine::rebuilding; ++i)
        p.stepAndCheckDry (100 + i);
    ASSERT_EQ (p->engineA.getRebuildState(), torvix::ConvolverEngine::rebuilding);

    p.select (3);
    p.runSwitchToEnd (7);

    EXPECT_EQ (p->loadedEnvironment.load(), 3);
    EXPECT_TRUE (p->engineA.isLoaded() && p->engineB.isLoaded());
    EXPECT_FALSE (p->engineA.isRebuilding() || p->engineB.isRebuilding());

    // The pair was loaded with the new ER shape: nothing more to rebuild.
    p.run (noise (2, 48000), block);
    EXPECT_FALSE (p->engineA.isRebuildPending() || p->engineB.isRebuildPending());
}

// Shaping whose rebuild takes long: the response stretched eight times.
static ImpulseResponseSettings slowRebuildSettings()
{
    ImpulseResponseSettings slow;
    slow.gain = 1.0f;
    slow.stretch = 0.0f;
    slow.start = 0.0f;
    slow.end = 1.0f;
    slow.fadeIn = 0.0f;
    slow.fadeInCurve = 0.5f;
    slow.fadeOut = 1.0f;
    slow.fadeOutCurve = 0.5f;
    slow.filterType = 0;
    return slow;
}

// An engine slowed on purpose (a rebuild of its response stretched eight times) does not hold the
// switch: the load cancels the rebuild and the switch ends with the requested pair.
TEST (QuirvaleProcessorEnvironment, ASwitchWhileAnEngineIsSlowedEndsWithTheRequestedEnvironment)
{
    SwitchHarness p;
    p->engineA.setSettings (slowRebuildSettings(), true);

    for (int i = 0; i < 200 && ! p->engineA.isRebuilding(); ++i)
        p.stepAndCheckDry (200 + i);
    ASSERT_TRUE (p->engineA.isRebuilding());

    p.select (5);
    p.runSwitchToEnd (9);

    EXPECT_EQ (p->loadedEnvironment.load(), 5);
    EXPECT_TRUE (p->engineA.isLoaded() && p->engineB.isLoaded());
    EXPECT_FALSE (p->engineA.isRebuilding());
    EXPECT_FALSE (p->engineA.isRebuildPending());
}

//==================================================================================================
namespace
{
/** A render of noise with an Environment change at 1.0 s and an ER change later. */
struct Render
{
    juce::AudioBuffer<float> output;
    int switchBlocks = 0;    // blocks the switch spent waiting for the load
    int rebuildBlocks = 0;   // blocks an engine spent rebuilding
    int erBlock = -1;        // the block before which ER changed
    int numBlocks = 0;
    int preparedLength = 0;  // longest prepared response, samples
};

constexpr int environmentBlock = 100;   // 1.0 s

/** Offline, or paced in real time. The real-time render chooses when ER changes (half a second
    after its switch and the new response have settled) and how long it runs; the offline render
    repeats those. */
Render renderWithChanges (bool offline, int erBlock = -1, int numBlocks = -1)
{
    ProcessorHarness p;
    p->params.decay->setValue (0.0f);   // short responses: the renders meet again soon after a change
    p->params.softClip->setValue (0.0f);
    p->setNonRealtime (offline);
    p.prepare (2, 2, 48000.0, block);

    Render render;
    render.erBlock = erBlock;
    const int maxBlocks = 60 * 100;
    render.output = noise (2, maxBlocks * block, 77);   // the same input whatever the length
    juce::MidiBuffer midi;
    const auto start = std::chrono::steady_clock::now();
    int settledAt = -1;

    for (int b = 0; numBlocks > 0 ? b < numBlocks : b < maxBlocks; ++b)
    {
        if (b == environmentBlock)
            p->params.environment->setValue (choiceValue (2, 32));
        if (b == render.erBlock)
            p->params.er->setValue (0.3f);

        juce::AudioBuffer<float> view (render.output.getArrayOfWritePointers(), 2, b * block, block);
        p->processBlock (view, midi);
        render.numBlocks = b + 1;
        render.switchBlocks += p->environmentLoader.getSwitchState() == 3 ? 1 : 0;
        // (Only what other threads may read while a load or a rebuild runs.)
        render.rebuildBlocks += (p->engineA.isRebuilding() || p->engineB.isRebuilding()) ? 1 : 0;

        if (! offline)
            std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) (b + 1) * block * 1000000 / 48000));

        // Choosing: ER changes once the switch and the new response have passed, and the render
        // ends once the rebuild and its response have passed too.
        const bool settled = b > environmentBlock && p->environmentLoader.getSwitchState() == 0 && ! p->engineA.isRebuildPending()
                             && ! p->engineB.isRebuildPending();
        if (numBlocks > 0 || ! settled)
            settledAt = -1;
        else if (settledAt < 0)
            settledAt = b;

        if (settled)   // nothing loads or rebuilds now
            render.preparedLength = juce::jmax (render.preparedLength, p->engineA.getPreparedBuffer().getNumSamples(),
                                                p->engineB.getPreparedBuffer().getNumSamples());

        const int tailBlocks = render.preparedLength / block + 50;
        if (numBlocks < 0 && settledAt >= 0 && b >= settledAt + tailBlocks)
        {
            if (render.erBlock < 0)
                render.erBlock = b + 1, settledAt = -1;
            else
                break;
        }
    }

    return render;
}
}

// A bounce sounds as playback did: offline, the loads and rebuilds complete inside the blocks that
// need them, so the render differs from a real-time-paced one only after the two changes, for
// the fades, the real-time render's wait and one response length; it spends no block waiting for
// a load beyond the block that loads, and none waiting for a rebuild.
TEST (QuirvaleProcessorEnvironment, AnOfflineRenderMatchesARealTimeRenderOutsideTheChanges)
{
    const auto realTime = renderWithChanges (false);
    ASSERT_GT (realTime.erBlock, environmentBlock);
    ASSERT_LT (realTime.numBlocks, 60 * 100);
    const auto offline = renderWithChanges (true, realTime.erBlock, realTime.numBlocks);

    EXPECT_LE (offline.switchBlocks, 1);   // the block of the load itself, after the fade-out
    EXPECT_EQ (offline.rebuildBlocks, 0);
    ASSERT_GT (offline.preparedLength, 0);

    // Fades and countdowns take under 0.25 s; then the real-time wait and one response length.
    const int extra = (int) (0.25 * 48000.0) + offline.preparedLength;
    const int switchEnd = environmentBlock * block + realTime.switchBlocks * block + extra;
    const int rebuildEnd = realTime.erBlock * block + realTime.rebuildBlocks * block + extra;
    const auto nearAChange = [&] (int i)
    {
        return (i >= environmentBlock * block && i < switchEnd) || (i >= realTime.erBlock * block && i < rebuildEnd);
    };
    ASSERT_LT (rebuildEnd, realTime.numBlocks * block);

    int differing = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < realTime.numBlocks * block; ++i)
            if (std::abs (offline.output.getSample (channel, i) - realTime.output.getSample (channel, i)) > 1.0e-4f)
            {
                ++differing;
                ASSERT_TRUE (nearAChange (i)) << "sample " << i << " of channel " << channel;
            }

    EXPECT_GT (differing, 0) << "the real-time render waited for the load";
}

//==================================================================================================
namespace
{

// Starts a rebuild of engine A's response stretched eight times and runs blocks until it runs.
bool startSlowRebuild (ProcessorHarness& p)
{
    p->engineA.setSettings (slowRebuildSettings(), true);

    for (int i = 0; i < 200 && ! p->engineA.isRebuilding(); ++i)
        p.step (block);

    return p->engineA.isRebuilding();
}
}

// Activation, a switch to "NA" and destruction while threads of ours are working: each cancels
// them and waits for them to end; none is killed (which would abort the process).
TEST (QuirvaleProcessorEnvironment, ActivationAndDestructionDuringWorkNeverKillAThread)
{
    ThreadKillWatch watch;

    {
        // Reactivation at another block size while engine A rebuilds: the forced reload cancels it.
        ProcessorHarness p;
        p.prepare (2, 2, 48000.0, block);
        ASSERT_TRUE (startSlowRebuild (p));
        p.prepare (2, 2, 48000.0, block * 2);
        EXPECT_FALSE (p->engineA.isRebuilding());
        EXPECT_TRUE (p->engineA.isLoaded() && p->engineB.isLoaded());
        EXPECT_EQ (p->loadedEnvironment.load(), 0);
    }
    {
        // Reactivation with "NA" selected while engine A rebuilds: cancelLoading waits for it.
        ProcessorHarness p;
        p.prepare (2, 2, 48000.0, block);
        ASSERT_TRUE (startSlowRebuild (p));
        p->params.environment->setValue (choiceValue (20, 32));
        p.prepare (2, 2, 44100.0, block);
        EXPECT_FALSE (p->engineA.isRebuilding());
        EXPECT_FALSE (p->engineA.isLoaded());
    }
    {
        // Destruction while the loader thread loads and engine B rebuilds.
        ProcessorHarness p;
        p.prepare (2, 2, 48000.0, block);
        p->params.environment->setValue (choiceValue (4, 32));
        for (int i = 0; i < 200 && ! p->environmentLoader.isLoading(); ++i)
            p.step (block);
        EXPECT_TRUE (p->environmentLoader.isLoading());
        p.processor.reset();
    }

    EXPECT_EQ (watch.kills.load(), 0);
}

// A Bypass switch resets the engines' convolvers at whatever point their rebuild is; each rebuild
// still ends with the new ER shape (the level during the rebuild is checked on the engine, and
// the old behaviour dropped the rebuild when the reset came before the worker started).
TEST (QuirvaleProcessorEnvironment, ABypassSwitchDuringARebuildKeepsTheNewShape)
{
    ProcessorHarness reference;
    reference->params.er->setValue (0.2f);
    reference.prepare (2, 2, 48000.0, block);
    const auto& expected = reference->engineA.getPreparedBuffer();

    using Engine = torvix::ConvolverEngine;
    for (const auto state : { Engine::begin, Engine::suspending, Engine::rebuilding, Engine::resuming })
    {
        SCOPED_TRACE (state);
        ProcessorHarness p;
        p.prepare (2, 2, 48000.0, block);
        p.run (noise (2, 4800), block);
        p->params.er->setValue (0.2f);

        // Into bypass at that state and straight back (a finished bypass holds the chain, and
        // with it the rebuild): two resets in a row.
        bool switched = false;
        for (int i = 0; i < 2000 && (! switched || p->engineA.isRebuildPending()); ++i)
        {
            p.run (noise (2, block, i), block);

            if (switched && p->params.bypass->getValue() < 0.5f)
                p->params.bypass->setValue (1.0f);

            if (! switched && p->engineA.getRebuildState() == state)
            {
                p->params.bypass->setValue (0.0f);
                switched = true;
            }

            if (p->engineA.isRebuilding())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        ASSERT_TRUE (switched);
        ASSERT_FALSE (p->engineA.isRebuildPending());
        const auto& actual = p->engineA.getPreparedBuffer();
        ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());
        for (int channel = 0; channel < actual.getNumChannels(); ++channel)
            for (int i = 0; i < actual.getNumSamples(); i += 97)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << i;
    }
}
