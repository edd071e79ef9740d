/*
 * Exercises the audio path of the bridge built on MockProcessor: how a CLAP process call hands
 * host buffers, events and transport to processBlock. It checks where events land relative to the
 * block, in-place and input-only buffers, long blocks split into pieces of maxSpareFrames,
 * sanitising of host values, cookies, the play head, suspension, zero-frame blocks and tail
 * reporting. A final test sweeps rates and block sizes on a fresh host. The fixtures activate at
 * 48 kHz with a 16384-frame maximum, or with a 512-frame maximum and MIDI input turned on through
 * nextAcceptsMidi.
 */
#include "BridgeFixture.h"
#include "ClapJuceWrapper.h"

#include <cmath>
#include <thread>

namespace
{
constexpr clap_id wetId = 86854;   // "Wet".hashCode()
}

class Process : public BridgeTest
{
protected:
    void SetUp() override
    {
        createAndInit();
        activate (48000.0, 16384);
    }
};

class ProcessWithNoteInput : public BridgeTest
{
protected:
    void SetUp() override
    {
        // The mock reads this flag while it is being built, so it is set just around createAndInit
        // and reset for later tests.
        MockProcessor::nextAcceptsMidi = true;
        createAndInit();
        MockProcessor::nextAcceptsMidi = false;
        activate (48000.0, 512);
    }
};

TEST_F (ProcessWithNoteInput, MidiBeyondTheReservedRoomIsDropped)
{
    // A sysex larger than the room reserved for a block's MIDI would make the buffer grow on
    // the audio thread; it is dropped, and a note beside it still arrives.
    std::vector<unsigned char> sysexBytes (5000, 0x42);
    sysexBytes.front() = 0xf0;
    sysexBytes.back() = 0xf7;
    clap_event_midi_sysex_t sysex {};
    sysex.header = { sizeof (sysex), 5, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0 };
    sysex.buffer = sysexBytes.data();
    sysex.size = (uint32_t) sysexBytes.size();
    inEvents.push (sysex.header);
    // Only the note at frame 10 is expected; the sysex at frame 5 never reaches the processor.
    inEvents.pushNote (CLAP_EVENT_NOTE_ON, 60, 10);
    processBlock (64);
    EXPECT_EQ (mock->midiPositionsAtLastProcess, std::vector<int> { 10 });
}

TEST_F (ProcessWithNoteInput, EventsInsideTheBlockComeBeforeTheAudioAndLaterOnesAfter)
{
    // In a 256-frame block, the values at 0 and 100 and the note at 120 fall inside; Wet 0.6 and
    // the note at 300 lie beyond it.
    inEvents.pushParamValue (wetId, 0.2, 0);
    inEvents.pushParamValue (wetId, 0.4, 100);
    inEvents.pushNote (CLAP_EVENT_NOTE_ON, 60, 120);
    inEvents.pushParamValue (wetId, 0.6, 300);
    inEvents.pushNote (CLAP_EVENT_NOTE_ON, 62, 300);

    processBlock (256);
    // The last value inside the block is applied before the audio, and the block isn't split at
    // frame 100.
    EXPECT_FLOAT_EQ (mock->wetAtLastProcess, 0.4f);
    EXPECT_EQ (mock->midiPositionsAtLastProcess, std::vector<int> { 120 });
    // The later 0.6 is applied once the audio is done.
    EXPECT_FLOAT_EQ (mock->wet->get(), 0.6f);

    processBlock (256);
    // The note at 300 arrives in the next block at 300 - 256 = 44.
    EXPECT_EQ (mock->midiPositionsAtLastProcess, std::vector<int> { 44 });
    EXPECT_EQ (outEvents.size(), 0u) << "host values must not be echoed back";
}

TEST_F (Process, OutputHoldsTheProcessedInputWithSeparateAndSharedBuffers)
{
    mock->wet->setValueNotifyingHost (0.5f);
    processBlock (64, nullptr, 0.8f);
    // With Wet 0.5, inputs of 0.8 come out as 0.4 on both outputs.
    EXPECT_FLOAT_EQ (buffers.out (0)[10], 0.4f);
    EXPECT_FLOAT_EQ (buffers.out (1)[63], 0.4f);

    // The same check with the host's input and output sharing buffers.
    HostAudioBuffers inPlace (64, 2, 2, true);
    std::fill (inPlace.in (0), inPlace.in (0) + 64, 0.8f);
    auto process = inPlace.makeProcess (64, inEvents, outEvents);
    host.runOnAudioThread ([&] { plugin->process (plugin, &process); });
    EXPECT_FLOAT_EQ (inPlace.out (0)[5], 0.4f);
}

TEST_F (Process, MoreInputsThanOutputsLeavesTheHostInputsUntouched)
{
    HostAudioBuffers inputsOnly (64, 2, 0, false);
    std::fill (inputsOnly.in (0), inputsOnly.in (0) + 64, 0.8f);
    auto process = inputsOnly.makeProcess (64, inEvents, outEvents);
    host.runOnAudioThread ([&] { EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE); });
    EXPECT_EQ (mock->channelsAtLastProcess, 2);
    // The host's input keeps 0.8, although the processor's gain of 0.5 was applied to its own
    // copy.
    EXPECT_FLOAT_EQ (inputsOnly.in (0)[7], 0.8f);
}

TEST_F (Process, HugeMaximumBlocksNeedNoHugeSpareChannels)
{
    // A legal 2^31 - 1 maximum must not allocate for it; a long block with inputs beyond the
    // outputs then runs through the processor in pieces of the spare channels' size.
    plugin->deactivate (plugin);
    activate (48000.0, 0x7fffffffu);

    // Three full pieces and 100 frames over, so the last piece is short.
    constexpr int frames = 3 * ClapJuceWrapper::maxSpareFrames + 100;
    HostAudioBuffers inputsOnly (frames, 2, 0, false);
    for (int i = 0; i < frames; ++i)
        inputsOnly.in (1)[i] = (float) i;

    std::vector<int> pieceLengths;
    bool inputsArrived = true;
    int position = 0;
    mock->onProcess = [&] (juce::AudioBuffer<float>& buffer)
    {
        pieceLengths.push_back (buffer.getNumSamples());
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            inputsArrived = inputsArrived && buffer.getSample (1, i) == (float) (position + i) * mock->wetAtLastProcess;
        position += buffer.getNumSamples();
    };

    auto process = inputsOnly.makeProcess (frames, inEvents, outEvents);
    host.runOnAudioThread ([&] { EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE); });
    mock->onProcess = nullptr;

    const int piece = ClapJuceWrapper::maxSpareFrames;
    EXPECT_EQ (pieceLengths, (std::vector<int> { piece, piece, piece, 100 }));
    EXPECT_TRUE (inputsArrived);
    EXPECT_EQ (inputsOnly.in (1)[frames - 1], (float) (frames - 1));
}

TEST_F (Process, HostValuesAreSanitisedBeforeTheyReachParameters)
{
    const clap_id environmentId = (clap_id) juce::String ("Environment").hashCode();
    struct Case
    {
        clap_id id;
        double value;
        float expectedNormalised;
    };
    // NaN and infinity leave the value from the first case (0.25), out-of-range values clamp,
    // Environment 40 clamps to index 31 (normalised 1.0), and index 2 becomes 2/31.
    const Case cases[] = {
        { wetId, 0.25, 0.25f },
        { wetId, std::nan (""), 0.25f },
        { wetId, HUGE_VAL, 0.25f },
        { wetId, 2.0, 1.0f },
        { wetId, -1.0, 0.0f },
        { environmentId, 40.0, 1.0f },
        { environmentId, 2.0, 2.0f / 31.0f },
    };
    for (const auto& c : cases)
    {
        inEvents.pushParamValue (c.id, c.value);
        processBlock (16);
        auto* parameter = c.id == wetId ? (juce::AudioProcessorParameter*) mock->wet : mock->environment;
        EXPECT_FLOAT_EQ (parameter->getValue(), c.expectedNormalised) << c.value;
    }
}

TEST_F (Process, EventsAreAppliedThroughTheCookieToo)
{
    clap_param_info_t info {};
    ASSERT_TRUE (params().get_info (plugin, 1, &info));
    // Id 0 paired with Wet's cookie; the value is expected to reach Wet through the cookie.
    inEvents.pushParamValue (0, 0.75, 0, info.cookie);
    processBlock (16);
    EXPECT_FLOAT_EQ (mock->wet->get(), 0.75f);
}

TEST_F (Process, PlayHeadDescribesTheBlocksTransportFromACopy)
{
    processBlock (64);
    // Without a transport event the play head gives no position.
    EXPECT_FALSE (mock->positionAtLastProcess.hasValue());

    auto transport = std::make_unique<clap_event_transport_t>();
    transport->header = { sizeof (clap_event_transport_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    transport->flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_IS_PLAYING;
    transport->tempo = 97.0;
    processBlock (64, transport.get());
    const auto& position = *mock->positionAtLastProcess;
    EXPECT_EQ (*position.getBpm(), 97.0);
    EXPECT_TRUE (position.getIsPlaying());
    EXPECT_FALSE (position.getIsRecording());
    EXPECT_FALSE (position.getIsLooping());
    EXPECT_FALSE (position.getTimeInSamples().hasValue());
    EXPECT_FALSE (position.getPpqPosition().hasValue());

    transport->flags = CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
    transport->song_pos_seconds = CLAP_SECTIME_FACTOR;
    transport->song_pos_beats = 3 * CLAP_BEATTIME_FACTOR;
    processBlock (64, transport.get());
    // One second of song position at 48 kHz is 48000 samples; three beats give a ppq of 3.0.
    EXPECT_EQ (*mock->positionAtLastProcess->getTimeInSamples(), 48000);
    EXPECT_EQ (*mock->positionAtLastProcess->getPpqPosition(), 3.0);

    // The host's transport is gone after the call; the play head must not read it.
    transport.reset();
    // The play head answers from its own copy after the host's struct is freed.
    EXPECT_EQ (*mock->getPlayHead()->getPosition()->getPpqPosition(), 3.0);
}

TEST_F (Process, SuspendedProcessorGivesSilence)
{
    mock->suspendProcessing (true);
    processBlock (64);
    // A suspended processor is not called, and the output is silence.
    EXPECT_EQ (mock->processCalls, 0);
    EXPECT_EQ (buffers.out (0)[3], 0.0f);
}

TEST_F (Process, ZeroFrameBlockAppliesEventsOnly)
{
    inEvents.pushParamValue (wetId, 0.25);
    // With 0 frames, events are applied but processBlock is not called.
    EXPECT_EQ (processBlock (0), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (mock->processCalls, 0);
    EXPECT_FLOAT_EQ (mock->wet->get(), 0.25f);
}

TEST_F (Process, TailFollowsTheProcessorAndTheHostHearsOfChanges)
{
    const auto* tail = extension<clap_plugin_tail_t> (CLAP_EXT_TAIL);
    EXPECT_EQ (tail->get (plugin), 0u);
    mock->tailSeconds = 2.5;
    processBlock (64);
    // 2.5 seconds at 48 kHz gives 120000 samples.
    EXPECT_EQ (tail->get (plugin), 120000u);
    EXPECT_EQ (host.tailChanges, 1);
    processBlock (64);
    // The host hears once per change, not once per block.
    EXPECT_EQ (host.tailChanges, 1);
}

TEST (ProcessRates, AnyRateAndBlockSizeGivesFiniteNormalOutputWithoutTransport)
{
    ClapTestHost host;
    const auto* plugin = createFirstPlugin (clap_entry, host.clapHost());
    ASSERT_TRUE (plugin->init (plugin));
    ClapEventList in, out;
    for (const double rate : { 8000.0, 44100.0, 192000.0, 384000.0 })
    {
        for (const uint32_t frames : { 1u, 7u, 512u, 16384u })
        {
            // Each pass activates with a minimum of 1 frame and that pass's count as the maximum.
            ASSERT_TRUE (plugin->activate (plugin, rate, 1, frames));
            HostAudioBuffers buffers (frames, 2, 2, false);
            for (uint32_t i = 0; i < frames; ++i)
                buffers.in (0)[i] = buffers.in (1)[i] = std::sin (0.01f * (float) i);
            auto process = buffers.makeProcess (frames, in, out);
            host.runOnAudioThread ([&]
            {
                plugin->start_processing (plugin);
                EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE);
                plugin->stop_processing (plugin);
            });
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < frames; ++i)
                {
                    const auto sample = buffers.out (c)[i];
                    // Every sample must be finite and either zero or a normal number, so denormals
                    // fail as well.
                    ASSERT_TRUE (std::isfinite (sample) && (sample == 0.0f || std::fpclassify (sample) == FP_NORMAL))
                        << rate << " Hz, " << frames << " frames";
                }
            // Deactivated before the next pass activates again.
            plugin->deactivate (plugin);
        }
    }
    plugin->destroy (plugin);
}
