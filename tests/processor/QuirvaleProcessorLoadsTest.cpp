// How loads, rebuilds and resets reach the audio: a state restored while no audio flows sounds
// from its first block, at full level, also right after the host said it stopped; one restored
// while audio flows keeps the switch's fades, a cancellation never undoes a later load, and resets
// and the message thread's loads never overlap.
#include "QuirvaleProcessorTestSupport.h"
#include "StateXml.h"
#include "TestAudioFiles.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

float rms (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    double sum = 0.0;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = start; i < start + length; ++i)
            sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return (float) std::sqrt (sum / (buffer.getNumChannels() * length));
}

float peak (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

/** Gives a processor two gesture files, "Knock" and "Snap". */
void addGestureFiles (ProcessorHarness& p)
{
    torvix::GlobalSettings settings ("Quirvale", "Orvalis");
    for (const auto* name : { "Knock.wav", "Snap.wav" })
        EXPECT_TRUE (testfiles::writeWav (settings.getSamplesFolder().getChildFile (name), 1, 2400, rate,
                                          [] (int, int i) { return 0.5f * std::exp (-(float) i / 400.0f); }));
    p->scanGestureFiles (true);
}

/** A prepared processor with two gesture files, that has played a second of noise. */
struct PlayedHarness : ProcessorHarness
{
    PlayedHarness()
    {
        addGestureFiles (*this);
        prepare (2, 2, rate, block);
        run (noise (2, (int) rate), block);
    }

    /** The host's state with some attributes replaced. */
    juce::MemoryBlock stateWith (const std::map<juce::String, juce::String>& attributes)
    {
        auto element = processor->createStateXml();
        for (const auto& [name, value] : attributes)
            element.setAttribute (name, value);

        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (element, data);
        return data;
    }
};
}

// The host reopens a session and bounces it at once, as fast as it can, without declaring the
// render offline: the reverb of the restored state is there from the state-load fade-in on.
TEST (QuirvaleProcessorLoads, AStateRestoredWhileNoAudioFlowsSoundsFromTheFirstBlock)
{
    struct Case { const char* name; const char* attribute; const char* value; };
    const Case cases[] = {
        { "environment", "Environment", "Piscina Mirabilis (B)" },
        { "gesture", "GestureType", "Snap" },
        { "ER", "ER", "0.2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayedHarness p;
        const auto state = p.stateWith ({ { c.attribute, c.value } });
        p->setStateInformation (state.getData(), (int) state.getSize());

        // Loaded before any block.
        EXPECT_EQ (p->environmentLoader.getSwitchState(), 0);
        EXPECT_EQ (p->loadedEnvironment.load(), p->environmentLoader.currentIndex.load());
        EXPECT_TRUE (p->engineA.isLoaded() && p->engineB.isLoaded());
        EXPECT_FALSE (p->engineA.isRebuildPending() || p->engineB.isRebuildPending());
        EXPECT_EQ (p->gestureLoader.getSwitchState(), 0);
        EXPECT_EQ (p->gestureLoader.currentIndex.load(), p->gestureLoader.requestedIndex.load());

        // Two seconds as fast as possible: no switch or rebuild fades the reverb out, and after
        // the fade-in every block carries it (Dry is 0, so a dry block would be silent).
        const auto input = noise (2, 2 * (int) rate, 9);
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        // The first block that goes wrong is reported, and the next case still runs.
        for (int start = 0; start + block <= output.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, block);
            p->processBlock (view, midi);
            const int environmentSwitch = p->environmentLoader.getSwitchState();
            const int gestureSwitch = p->gestureLoader.getSwitchState();
            const auto rebuild = p->engineA.getRebuildState();

            if (environmentSwitch != 0 || gestureSwitch != 0 || rebuild == torvix::ConvolverEngine::rebuilding)
            {
                ADD_FAILURE() << "at sample " << start << ": environment switch " << environmentSwitch
                              << ", gesture switch " << gestureSwitch << ", rebuild " << (int) rebuild;
                break;
            }
        }

        for (int start = (int) (0.2 * rate); start + block <= output.getNumSamples(); start += block)
        {
            if (const float level = rms (output, start, block); level <= 0.01f)
            {
                ADD_FAILURE() << "silent block at sample " << start << " (rms " << level << ")";
                break;
            }
        }
    }
}

namespace
{
/** The output drift wanders at random by design; held still, two processors given the same input
    give the same output. Call after each preparation. */
void holdDriftStill (ProcessorHarness& p)
{
    p->driftDepth.jumpTo (0.0f);
    p->driftGainLeft.jumpTo (1.0f);
    p->driftGainRight.jumpTo (1.0f);
}

juce::AudioBuffer<float> silence (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    return buffer;
}

/** Half a second of output for a unit impulse at the first sample of the next block. */
juce::AudioBuffer<float> impulseResponse (ProcessorHarness& p)
{
    auto impulse = silence ((int) rate / 2);
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    return p.run (impulse, block);
}

double energyDb (const juce::AudioBuffer<float>& buffer)
{
    double sum = 1.0e-30;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return 10.0 * std::log10 (sum);
}
} // namespace

// A session reopened and played or bounced at once: its state was loaded while no audio flowed,
// so there was nothing to keep from a click, and the first hit sounds exactly as it does once
// audio has flowed for a while. No dip, fade-in or glide of the load meets it, nor the tone of the
// tilt the instance had before (with no pre-delay the hit meets the tilt at once).
TEST (QuirvaleProcessorLoads, AStateLoadedAtRestSoundsFromItsFirstSampleAsOnceSettled)
{
    // The session's state sets the values that the chain ramps to away from those the instance
    // starts with (a dry level, a pre-delay and the bypass among them, as if its initial preset
    // held them).
    ProcessorHarness session;
    const auto sessionState = [&session] (const char* tilt)
    {
        auto element = session->createStateXml();
        const std::map<juce::String, juce::String> values { { "Environment", "Cisternone (A)" }, { "Dry", "0" }, { "Wet", "0.4" },
                                                            { "ER", "0.6" }, { "Decay", "0.7" }, { "GestureType", "Snap" },
                                                            { "GestureMix", "0.8" }, { "PositionX", "0.2" }, { "PositionY", "0.3" },
                                                            { "PreDelay", "0" }, { "TiltEQ", tilt } };
        for (const auto& [name, value] : values)
            element.setAttribute (name, value);
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (element, state);
        return state;
    };

    const auto instance = []
    {
        auto p = std::make_unique<ProcessorHarness>();
        addGestureFiles (*p);
        (*p)->params.dry->setValue (0.2f);
        (*p)->params.preDelay->setValue (0.3f);
        (*p)->params.bypass->setValue (0.0f);   // bypassed: the session's state turns it on
        return p;
    };
    const auto load = [] (ProcessorHarness& p, const juce::MemoryBlock& state) { p->setStateInformation (state.getData(), (int) state.getSize()); };
    const auto prepare = [] (ProcessorHarness& p)
    {
        p.prepare (2, 2, rate, block);
        holdDriftStill (p);
    };

    struct Case { const char* name; const char* tilt; std::function<void (ProcessorHarness&, const juce::MemoryBlock&)> loadAtRest; };
    const auto beforeActivation = [&] (ProcessorHarness& p, const juce::MemoryBlock& state) { load (p, state); prepare (p); };
    const auto onceAudioRests = [&] (ProcessorHarness& p, const juce::MemoryBlock& state)
    {
        prepare (p);
        p.run (silence ((int) rate / 4), block);
        load (p, state);
    };
    const Case cases[] = {
        { "before activation", "0.5", beforeActivation },
        { "after activation, before any block", "0.5", [&] (ProcessorHarness& p, const juce::MemoryBlock& state) { prepare (p); load (p, state); } },
        { "once played audio rests", "0.5", onceAudioRests },
        { "Tilt EQ at 0, once played audio rests", "0", onceAudioRests },
        { "Tilt EQ at 1, before activation", "1", beforeActivation },
    };

    std::map<juce::String, juce::AudioBuffer<float>> settledByTilt;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto state = sessionState (c.tilt);

        auto& settled = settledByTilt[c.tilt];
        if (settled.getNumSamples() == 0)
        {
            const auto p = instance();
            prepare (*p);
            load (*p, state);
            p->run (silence ((int) rate), block);
            settled = impulseResponse (*p);
        }

        const auto p = instance();
        c.loadAtRest (*p, state);
        const auto output = impulseResponse (*p);

        auto difference = output;
        for (int channel = 0; channel < 2; ++channel)
            difference.addFrom (channel, 0, settled, channel, 0, settled.getNumSamples(), -1.0f);

        EXPECT_NEAR (energyDb (output), energyDb (settled), 1.0) << "level against the settled one, dB";
        EXPECT_LT (energyDb (difference) - energyDb (settled), -40.0) << "differs from the settled output, dB";
    }
}

// A session saved with the LFO on, loaded at rest: the LFO drives the source, morph and width
// from the first sample where it has them once audio has flowed, with nothing gliding onto its
// path, whether the instance had its LFO on before or the state switches it on. The instances
// share a playing transport, so their LFOs are at one phase.
TEST (QuirvaleProcessorLoads, AStateLoadedAtRestWithTheLfoOnFollowsItFromTheFirstSample)
{
    FixedPlayHead head;
    head.info.setIsPlaying (true);
    head.info.setBpm (120.0);
    const int startAt = 200 * block;   // the impulse comes at about a second of transport time

    const auto play = [&head] (ProcessorHarness& p, juce::AudioBuffer<float> buffer, int firstSample)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += block)
        {
            head.info.setTimeInSeconds ((firstSample + start) / rate);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (block, buffer.getNumSamples() - start));
            p->processBlock (view, midi);
        }
        return buffer;
    };

    for (const bool lfoOnBefore : { true, false })
    {
        SCOPED_TRACE (lfoOnBefore ? "LFO on before the load" : "the load switches the LFO on");
        ProcessorHarness settled, rested;

        for (auto* p : { &settled, &rested })
        {
            for (auto* depth : { (*p)->params.lfoX, (*p)->params.lfoY, (*p)->params.lfoMorph, (*p)->params.lfoWidth })
                depth->setValue (1.0f);
            (*p)->params.lfoEnable->setValue (p == &settled || lfoOnBefore ? 1.0f : 0.0f);
            (*p)->params.dry->setValue (0.0f);
            (*p)->setPlayHead (&head);
            p->prepare (2, 2, rate, block);
            holdDriftStill (*p);
        }

        play (settled, silence (startAt), 0);
        play (rested, silence (startAt / 2), 0);

        juce::MemoryBlock state;
        settled->getStateInformation (state);
        rested->hostStopped();
        rested->setStateInformation (state.getData(), (int) state.getSize());

        auto impulse = silence ((int) rate / 2);
        impulse.setSample (0, 0, 1.0f);
        impulse.setSample (1, 0, 1.0f);
        const auto expected = play (settled, impulse, startAt);
        const auto output = play (rested, impulse, startAt);

        for (auto* p : { &settled, &rested })
            (*p)->setPlayHead (nullptr);

        auto difference = output;
        for (int channel = 0; channel < 2; ++channel)
            difference.addFrom (channel, 0, expected, channel, 0, expected.getNumSamples(), -1.0f);

        EXPECT_GT (energyDb (expected), -30.0) << "the reference sounds";
        EXPECT_LT (energyDb (difference) - energyDb (expected), -40.0) << "differs from the settled output, dB";
    }
}

// While blocks keep coming, a state load leaves the switch to the audio thread, which fades.
TEST (QuirvaleProcessorLoads, AStateRestoredWhileAudioFlowsSwitchesWithTheFades)
{
    PlayedHarness p;
    std::atomic<bool> stop { false };
    std::atomic<bool> sawFadeOut { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const auto start = std::chrono::steady_clock::now();

        for (int b = 0; ! stop; ++b)
        {
            buffer.clear();
            p->processBlock (buffer, midi);
            sawFadeOut = sawFadeOut || p->environmentLoader.getSwitchState() == 1;
            std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) (b + 1) * block * 1000000 / (int) rate));
        }
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const auto state = p.stateWith ({ { "Environment", "Cisternone (A)" } });
    p->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 0; i < 1000 && ! (sawFadeOut && p->loadedEnvironment.load() == 4); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    stop = true;
    audio.join();
    EXPECT_TRUE (sawFadeOut.load());
    EXPECT_EQ (p->loadedEnvironment.load(), 4);
}

// A host that stops (stop_processing, or deactivate and a new activation) and then loads a state,
// as a DAW does when it reopens a session or bounces: the load completes at once instead of
// watching for more blocks over a few announced block periods, so it has completed before the
// host plays again. The host here plays again 0.2 s after the load began, inside the half second
// that the watch lasts after blocks announced at 8192 frames: a load that watched would see the
// block and leave the switch to the audio thread. Once blocks come again, a load is one while
// audio flows, left to the blocks.
TEST (QuirvaleProcessorLoads, AStateLoadedRightAfterTheHostStoppedCompletesBeforeItPlaysAgain)
{
    constexpr int announced = 8192;
    struct Case { const char* name; bool deactivate; };

    for (const auto& c : { Case { "stop_processing", false }, Case { "deactivate and activate again", true } })
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness p;
        p.prepare (2, 2, rate, announced);
        const auto stateWithEnvironment = [&p] (const char* environment)
        {
            auto element = p->createStateXml();
            element.setAttribute ("Environment", environment);
            juce::MemoryBlock state;
            juce::AudioProcessor::copyXmlToBinary (element, state);
            return state;
        };
        const auto stopped = stateWithEnvironment ("Cisternone (A)");
        const auto playing = stateWithEnvironment ("Piscina Mirabilis (A)");

        std::atomic<bool> hostStopped { false }, loading { false }, loaded { false }, done { false };
        std::atomic<int> blocksPlayed { 0 };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            const auto play = [&] (int blocks)
            {
                const auto start = std::chrono::steady_clock::now();
                for (int b = 0; b < blocks && ! done; ++b)
                {
                    buffer.clear();
                    p->processBlock (buffer, midi);
                    ++blocksPlayed;
                    std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) (b + 1) * block * 1000000 / (int) rate));
                }
            };

            play (96);   // half a second
            if (! c.deactivate)
                p->hostStopped();   // stop_processing comes on the audio thread
            hostStopped = true;

            while (! loading)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            const auto playAgain = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);
            while (! loaded && std::chrono::steady_clock::now() < playAgain)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            play (std::numeric_limits<int>::max());
        });

        while (! hostStopped)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        if (c.deactivate)
        {
            p->hostStopped();
            p.prepare (2, 2, rate, announced);
        }

        loading = true;
        p->setStateInformation (stopped.getData(), (int) stopped.getSize());
        const int afterStop = p->loadedEnvironment.load();
        loaded = true;

        for (const int playedBefore = blocksPlayed; blocksPlayed < playedBefore + 4;)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        p->setStateInformation (playing.getData(), (int) playing.getSize());
        const int whilePlaying = p->loadedEnvironment.load();
        done = true;
        audio.join();

        EXPECT_EQ (afterStop, 4) << "the load after the stop had not completed when it returned";
        EXPECT_NE (whilePlaying, 2) << "the load while audio flows again was taken for one at rest";
    }
}

// A load that began at rest (the host had stopped, or no block had come for a while) and that the
// host plays into while the message thread still loads the new environment and gesture: the blocks
// meanwhile play the dry path, so the load is one while audio flows after all, and the first blocks
// after it fade the processed path in from its dip, as a load while audio flows does, instead of
// jumping from the dry output to full wet.
TEST (QuirvaleProcessorLoads, AHostThatPlaysIntoALoadAtRestHearsItFadeIn)
{
    struct Case { const char* name; bool hostStops; };

    for (const auto& c : { Case { "after the host stopped", true }, Case { "once audio rests", false } })
    {
        SCOPED_TRACE (c.name);
        PlayedHarness p;
        p.run (silence ((int) rate / 2), block);   // the reverb of what it played has died away
        if (c.hostStops)
            p->hostStopped();
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (100));   // well past the watch for more blocks

        constexpr int environment = 4;
        const auto state = p.stateWith ({ { "Environment", "Cisternone (A)" }, { "GestureType", "Snap" } });

        // What each block of the host's thread heard; read by the test's thread after the join.
        struct Heard { bool dry; float gain; float level; };
        std::vector<Heard> heard;
        std::atomic<bool> loadHoldsGate { false }, loadReturned { false };
        std::atomic<int> blocksPlayed { 0 };

        // The load completes the gesture after the environment, holding the gate: there the host
        // starts playing, and the load goes on once the host's first block has come and gone.
        const auto loadGesture = p->gestureLoader.loadJob;
        p->gestureLoader.loadJob = [&, loadGesture] (int index)
        {
            loadHoldsGate = true;
            while (blocksPlayed.load() == 0)
                std::this_thread::yield();
            loadGesture (index);
        };

        std::thread audio ([&]
        {
            // From the moment the load holds the gate; should it never get there, once it returns.
            while (! loadHoldsGate && ! loadReturned)
                std::this_thread::yield();

            juce::MidiBuffer midi;
            for (int processed = 0; processed < 64;)
            {
                auto buffer = noise (2, block, (juce::int64) heard.size());
                p->processBlock (buffer, midi);
                ++blocksPlayed;

                // Dry is 0: only a block turned away at the gate is silent. The gain belongs to the
                // blocks, so it is read only after one that took the gate.
                const bool dry = buffer.getMagnitude (0, block) == 0.0f;
                heard.push_back ({ dry, dry ? -1.0f : p->stateLoadFade.getCurrentValue(), rms (buffer, 0, block) });
                processed += dry ? 0 : 1;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

        const auto turnedAwayBefore = p->blocksTurnedAway.load();
        p->setStateInformation (state.getData(), (int) state.getSize());
        loadReturned = true;
        audio.join();
        p->gestureLoader.loadJob = loadGesture;

        // Only a block that found the gate taken by the load reaches the case; a processed block
        // that the load's dip silences would look dry as well.
        ASSERT_GT (p->blocksTurnedAway.load() - turnedAwayBefore, 0u) << "no block came during the load";
        ASSERT_FALSE (heard.empty());
        ASSERT_TRUE (heard.front().dry) << "the first block after the load began was processed";
        const auto first = std::find_if (heard.begin(), heard.end(), [] (const Heard& h) { return ! h.dry; });
        ASSERT_TRUE (std::none_of (first, heard.end(), [] (const Heard& h) { return h.dry; })) << "a block played dry after the load";
        EXPECT_EQ (p->loadedEnvironment.load(), environment);

        // From the dip each block raises the gain by at most a block's share of the 7200-sample
        // ramp, up to 1.
        const float step = (float) block / 7200.0f + 1.0e-4f;
        EXPECT_LE (first->gain, step) << "no dip after the dry blocks";

        int rising = 0;
        double fullLevel = 0.0;
        int fullBlocks = 0;
        for (auto h = first; h != heard.end(); ++h)
        {
            if (h + 1 != heard.end())
            {
                EXPECT_GE (h[1].gain, h[0].gain) << "block " << (h + 1 - first);
                EXPECT_LE (h[1].gain - h[0].gain, step) << "block " << (h + 1 - first);
            }
            rising += h->gain < 1.0f ? 1 : 0;
            fullLevel += h->gain == 1.0f ? h->level : 0.0f;
            fullBlocks += h->gain == 1.0f ? 1 : 0;
        }
        EXPECT_GE (rising, 27) << "the fade-in is shorter than 0.15 s";
        ASSERT_GT (fullBlocks, 0) << "the fade-in never ended";

        // The wet part builds up from near silence to its level once the fade-in has ended.
        EXPECT_LT (first->level, 0.1 * fullLevel / fullBlocks) << "the first block after the load is at full level";
    }
}

// A cancellation ("NA" at a new rate) followed by a load at the session rate with no block in
// between: the first block must not take the stale cancellation for a new one.
TEST (QuirvaleProcessorLoads, ALeftoverCancellationDoesNotUndoALaterLoad)
{
    ProcessorHarness p;
    p.prepare (2, 2, rate, block);
    p->params.environment->setValue (choiceValue (6, 32));
    p.prepare (2, 2, 44100.0, block);   // unloads both engines
    ASSERT_FALSE (p->engineA.isLoaded());

    p->params.environment->setValue (choiceValue (0, 32));
    p.prepare (2, 2, rate, block);      // loads environment 0
    p.run (noise (2, (int) rate), block);

    EXPECT_TRUE (p->engineA.isLoaded() && p->engineB.isLoaded());
    EXPECT_EQ (p->loadedEnvironment.load(), 0);
    EXPECT_GT (rms (p.run (noise (2, 4 * block, 3), block), 0, 4 * block), 0.01f);
}

// reset() clears every loaded engine's history, also while a rebuild is armed or fading.
TEST (QuirvaleProcessorLoads, ResetSilencesTheTailWhileARebuildIsPending)
{
    ProcessorHarness p;
    p.prepare (2, 2, rate, block);
    p.run (noise (2, (int) rate), block);

    p->params.er->setValue (0.4f);
    p.run (noise (2, block, 5), block);
    ASSERT_TRUE (p->engineA.isRebuildPending());

    p->reset();
    juce::AudioBuffer<float> silence (2, (int) rate / 2);
    silence.clear();
    EXPECT_LT (peak (p.run (silence, block)), 1.0e-4f);
}

// The host's reset() on its audio thread while the message thread reloads the engines (the idle
// reload after a change of environment): the reset waits for the gate instead of clearing
// convolvers a load is replacing. Sanitizer builds see any overlap.
TEST (QuirvaleProcessorLoads, AHostResetNeverOverlapsTheMessageThreadsLoads)
{
    ProcessorHarness p;
    p.prepare (2, 2, rate, block);
    p.run (noise (2, block * 8), block);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        while (! stop)
        {
            p->reset();
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    for (int environment : { 1, 2, 3 })
    {
        p->params.environment->setValue (choiceValue (environment, 32));
        for (int i = 0; i < 2000 && p->loadedEnvironment.load() != environment; ++i)
        {
            p->timerCallback (1);   // the idle reload; skipped while a reset holds the gate
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        EXPECT_EQ (p->loadedEnvironment.load(), environment);
    }

    stop = true;
    audio.join();

    // A reset left pending is done by the next block; the engines still sound.
    EXPECT_TRUE (allFinite (p.run (noise (2, 4 * block, 4), block)));
    EXPECT_TRUE (p->engineA.isLoaded() && p->engineB.isLoaded());
}

// A block that finds the message thread holding the engines carries the dry path; bypassed, that
// is the input unchanged, as every other bypassed block is.
TEST (QuirvaleProcessorLoads, BlocksDuringTheMessageThreadsLoadsPassTheInputWhileBypassed)
{
    ProcessorHarness p;
    p->params.bypass->setValue (0.0f);
    p.prepare (2, 2, rate, block);
    p.run (noise (2, (int) rate / 4), block);   // the bypass crossfade has ended

    std::atomic<bool> stop { false };
    std::atomic<int> changed { 0 };
    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        for (juce::int64 seed = 0; ! stop; ++seed)
        {
            const auto input = noise (2, block, seed);
            auto output = input;
            p->processBlock (output, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block; ++i)
                    if (output.getSample (channel, i) != input.getSample (channel, i))
                        ++changed;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    for (int environment : { 2, 4, 1 })
    {
        p->params.environment->setValue (choiceValue (environment, 32));
        for (int i = 0; i < 2000 && p->loadedEnvironment.load() != environment; ++i)
        {
            p->timerCallback (1);   // skipped while a block holds the gate
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        EXPECT_EQ (p->loadedEnvironment.load(), environment);
    }

    stop = true;
    audio.join();
    EXPECT_EQ (changed.load(), 0);
}

//==================================================================================================
namespace
{
/** What the message thread does after a second without blocks: the watchdog acts (at least once in
    11 ticks), then its idle reload completes the loads and rebuilds. */
void idleReload (ProcessorHarness& p)
{
    for (int tick = 0; tick < 11; ++tick)
        p->timerCallback (3);
    p->timerCallback (1);
}

/** Blocks until the environment switch is at rest again. */
void runUntilSwitchRests (ProcessorHarness& p, int environment)
{
    for (int b = 0; b < 4000 && ! (p->environmentLoader.getSwitchState() == 0 && p->loadedEnvironment.load() == environment); ++b)
    {
        p.step (block);
        if (p->environmentLoader.isLoading())
            juce::Thread::sleep (1);
    }
    ASSERT_EQ (p->loadedEnvironment.load(), environment);
}

constexpr float newestDecay = 0.3f;

/** The prepared lengths of both engines for an environment shaped with newestDecay. */
std::pair<int, int> referenceLengths (int environment)
{
    ProcessorHarness reference;
    reference->params.environment->setValue (choiceValue (environment, 32));
    reference->params.decay->setValue (newestDecay);
    reference.prepare (2, 2, rate, block);
    return { reference->engineA.getPreparedLength(), reference->engineB.getPreparedLength() };
}
} // namespace

// Decay values given while an engine is unloaded are kept for the first block after its load;
// a newer value reaching the engine afterwards (from the watchdog, the idle reload or a
// preparation) must win over them. Each sequence leaves the processor at rest with newestDecay
// built, then plays: no block may rebuild toward an older Decay.
TEST (QuirvaleProcessorLoads, AKeptDecayNeverOverridesANewerOne)
{
    struct Case
    {
        const char* name;
        std::function<int (ProcessorHarness&)> toRest;   // returns the environment it leaves loaded
    };

    const Case cases[] = {
        { "NA while playing, Decay while unloaded, stop, an environment, Decay again",
          [] (ProcessorHarness& p)
          {
              p.prepare (2, 2, rate, block);
              p.run (noise (2, (int) rate / 4), block);
              p->params.environment->setValue (choiceValue (6, 32));
              runUntilSwitchRests (p, 6);
              p->params.decay->setValue (0.7f);
              p.step (block);                 // the engines are unloaded: the value is kept
              p->params.environment->setValue (choiceValue (2, 32));
              idleReload (p);                 // the transport has stopped
              p->params.decay->setValue (newestDecay);
              idleReload (p);
              return 2;
          } },
        { "the watchdog before the first activation, then a state sets Decay",
          [] (ProcessorHarness& p)
          {
              idleReload (p);                 // keeps the Init preset's Decay
              auto element = p->createStateXml();
              element.setAttribute ("Decay", newestDecay);
              juce::MemoryBlock state;
              juce::AudioProcessor::copyXmlToBinary (element, state);
              p->setStateInformation (state.getData(), (int) state.getSize());
              p.prepare (2, 2, rate, block);
              return 0;
          } },
        { "the transport stops while a switch loads, Decay turned at rest",
          [] (ProcessorHarness& p)
          {
              p.prepare (2, 2, rate, block);
              p.run (noise (2, (int) rate / 4), block);

              // The block after the switch posted its load finds the engines unloaded (tried
              // again in the rare case the load has already ended).
              int environment = 0;
              for (int attempt = 0; attempt < 4; ++attempt)
              {
                  environment = attempt % 2 == 0 ? 2 : 4;
                  p->params.environment->setValue (choiceValue (environment, 32));
                  for (int b = 0; b < 4000 && p->environmentLoader.getSwitchState() != torvix::SwitchingLoader::loading; ++b)
                      p.step (block);
                  p->params.decay->setValue (attempt % 2 == 0 ? 0.7f : 0.8f);
                  p.step (block);
                  if (! p->engineB.isLoaded())
                      break;
                  runUntilSwitchRests (p, environment);
              }

              EXPECT_FALSE (p->engineB.isLoaded()) << "no block came while the switch loaded";
              p->environmentLoader.waitForLoad();   // the transport has stopped; the load ends
              p->params.decay->setValue (newestDecay);
              idleReload (p);
              return environment;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness p;
        const int environment = c.toRest (p);
        const auto expected = referenceLengths (environment);

        EXPECT_EQ (p->loadedEnvironment.load(), environment);
        EXPECT_EQ (p->engineA.getPreparedLength(), expected.first) << "not at rest with the newest Decay";
        EXPECT_EQ (p->engineB.getPreparedLength(), expected.second) << "not at rest with the newest Decay";

        for (int b = 0; b < (int) rate / 2 / block; ++b)
        {
            p.step (block);
            if (p->engineA.isRebuildPending() || p->engineB.isRebuildPending())
            {
                ADD_FAILURE() << "block " << b << " rebuilds toward a kept Decay";
                break;
            }
        }

        EXPECT_EQ (p->engineA.getPreparedLength(), expected.first);
        EXPECT_EQ (p->engineB.getPreparedLength(), expected.second);
    }
}
