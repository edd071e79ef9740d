// Hosts that break the contract on the audio thread: the bridge refuses or repairs the call
// without allocating, reads only the ports and channels it declared, treats an input port the
// host left out as silence, keeps notes it has no port for out of the processor, and survives a
// host whose request functions are null.
#include "AudioThreadWatch.h"
#include "BridgeFixture.h"
#include "ClapMemoryStreams.h"

#include <cmath>

namespace
{
// A host without a log: reports go to the error stream, so what allocates is the bridge's own.
HostOptions withoutLog()
{
    HostOptions options;
    options.log = HostExtension::absent;
    return options;
}

// Host buffers of any shape: `ports` ports of `channels` channels each, every sample `value`.
struct HostPorts
{
    HostPorts (uint32_t ports, uint32_t channels, uint32_t frames, float value)
        : samples (ports * channels, std::vector<float> (frames, value)), pointers (ports)
    {
        for (uint32_t p = 0; p < ports; ++p)
        {
            for (uint32_t c = 0; c < channels; ++c)
                pointers[p].push_back (samples[p * channels + c].data());
            buffers.push_back ({ pointers[p].data(), nullptr, channels, 0, 0 });
        }
    }

    std::vector<std::vector<float>> samples;
    std::vector<std::vector<float*>> pointers;
    std::vector<clap_audio_buffer_t> buffers;
};
} // namespace

class MisbehavingHost : public BridgeTest
{
protected:
    MisbehavingHost() : BridgeTest (withoutLog()) {}

    void SetUp() override
    {
        createAndInit();
        activate (48000.0, 512);
    }

    // Allocations the bridge makes while `work` runs on the audio thread.
    long allocationsDuring (const std::function<void()>& work)
    {
        long allocations = 0;
        host.runOnAudioThread ([&]
        {
            AudioThreadWatch::reset();
            AudioThreadWatch::watchCallingThread (true, false);
            work();
            AudioThreadWatch::watchCallingThread (false, false);
            allocations = AudioThreadWatch::read().allocations;
        });
        return allocations;
    }
};

TEST_F (MisbehavingHost, RefusalsAndRepairsOnTheAudioThreadAllocateNothing)
{
    if (! AudioThreadWatch::available())
        GTEST_SKIP() << "the sanitizer runtime owns malloc here";

    std::vector<unsigned char> sysexBytes (10000, 0x42);
    sysexBytes.front() = 0xf0;
    sysexBytes.back() = 0xf7;
    HostPorts wide (1, 40, 256, 0.5f), many (3, 2, 256, 0.5f);

    struct Case
    {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        { "a block above the maximum", [&]
          {
              auto process = buffers.makeProcess (513, inEvents, outEvents);
              plugin->process (plugin, &process);
          } },
        { "a block without event lists", [&]
          {
              auto process = buffers.makeProcess (64, inEvents, outEvents);
              process.in_events = nullptr;
              plugin->process (plugin, &process);
          } },
        { "a block of buffers that lack a channel", [&]
          {
              auto process = buffers.makeProcess (64, inEvents, outEvents);
              process.audio_outputs = &many.buffers[0];
              many.buffers[0].channel_count = 1;
              plugin->process (plugin, &process);
              many.buffers[0].channel_count = 2;
          } },
        { "stop_processing twice", [&]
          {
              plugin->stop_processing (plugin);
              plugin->stop_processing (plugin);
              plugin->start_processing (plugin);
          } },
        { "notes, MIDI and a long sysex without a note port", [&]
          {
              inEvents.pushNote (CLAP_EVENT_NOTE_ON, 60, 10);
              clap_event_midi_t midi {};
              midi.header = { sizeof (midi), 20, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
              midi.data[0] = 0x90;
              midi.data[1] = 64;
              midi.data[2] = 100;
              inEvents.push (midi.header);
              clap_event_midi_sysex_t sysex {};
              sysex.header = { sizeof (sysex), 30, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0 };
              sysex.buffer = sysexBytes.data();
              sysex.size = (uint32_t) sysexBytes.size();
              inEvents.push (sysex.header);
              auto process = buffers.makeProcess (256, inEvents, outEvents);
              plugin->process (plugin, &process);
          } },
        { "ports of 40 channels", [&]
          {
              auto process = buffers.makeProcess (256, inEvents, outEvents);
              process.audio_inputs = process.audio_outputs = wide.buffers.data();
              plugin->process (plugin, &process);
          } },
        { "three ports each way", [&]
          {
              auto process = buffers.makeProcess (256, inEvents, outEvents);
              process.audio_inputs = process.audio_outputs = many.buffers.data();
              process.audio_inputs_count = process.audio_outputs_count = 3;
              plugin->process (plugin, &process);
          } },
    };

    // The first block may set up what the processor keeps for later blocks; the host's own
    // event list has its room before any case runs.
    processBlock (256);
    inEvents.reserve (16);
    for (const auto& c : cases)
    {
        inEvents.clear();
        EXPECT_EQ (allocationsDuring (c.call), 0) << c.what;
    }
    inEvents.clear();
}

TEST_F (MisbehavingHost, EventListsWithoutTheirFunctionsAreRefused)
{
    inEvents.pushParamValue (86854, 0.25);
    const auto* params = &this->params();
    for (int missing = 0; missing < 3; ++missing)
    {
        clap_input_events_t in = *inEvents.in();
        clap_output_events_t out = *outEvents.out();
        if (missing == 0) in.size = nullptr;
        if (missing == 1) in.get = nullptr;
        if (missing == 2) out.try_push = nullptr;

        auto process = buffers.makeProcess (64, inEvents, outEvents);
        process.in_events = &in;
        process.out_events = &out;
        host.runOnAudioThread ([&] { EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_ERROR) << missing; });
        host.runOnAudioThread ([&] { params->flush (plugin, &in, &out); });
    }
    EXPECT_EQ (mock->processCalls, 0);
    EXPECT_FLOAT_EQ (mock->wet->get(), 0.5f);
}

TEST_F (MisbehavingHost, OnlyTheDeclaredChannelsAreProcessed)
{
    HostPorts wide (1, 40, 64, 0.5f), many (3, 2, 64, 0.5f);
    mock->wet->setValueNotifyingHost (1.0f);
    host.pumpMainThread();

    for (auto* ports : { &wide, &many })
    {
        auto process = buffers.makeProcess (64, inEvents, outEvents);
        process.audio_inputs = process.audio_outputs = ports->buffers.data();
        process.audio_inputs_count = process.audio_outputs_count = (uint32_t) ports->buffers.size();
        host.runOnAudioThread ([&] { EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE); });
        EXPECT_EQ (mock->channelsAtLastProcess, 2);
    }
}

TEST_F (MisbehavingHost, AnInputPortLeftOutIsSilence)
{
    mock->wet->setValueNotifyingHost (1.0f);
    host.pumpMainThread();

    // Left out of the block, or given without channels.
    for (const bool withEmptyPort : { false, true })
    {
        // The host's output memory holds whatever it held; it must not be processed as input.
        std::fill (buffers.out (0), buffers.out (0) + 128, 0.7f);
        std::fill (buffers.out (1), buffers.out (1) + 128, std::nanf (""));
        clap_audio_buffer_t emptyPort {};
        auto process = buffers.makeProcess (128, inEvents, outEvents);
        process.audio_inputs = withEmptyPort ? &emptyPort : nullptr;
        process.audio_inputs_count = withEmptyPort ? 1 : 0;
        host.runOnAudioThread ([&] { EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE); });

        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < 128; ++i)
                ASSERT_EQ (buffers.out (c)[i], 0.0f) << "channel " << c << ", sample " << i << (withEmptyPort ? ", empty port" : "");
    }
    EXPECT_EQ (mock->processCalls, 2);
}

TEST_F (MisbehavingHost, NotesWithoutANotePortDoNotReachTheProcessor)
{
    inEvents.pushNote (CLAP_EVENT_NOTE_ON, 60, 10);
    processBlock (64);
    processBlock (64);
    EXPECT_TRUE (mock->midiPositionsAtLastProcess.empty());
}

class CarelessHost : public BridgeTest
{
protected:
    CarelessHost() : BridgeTest (carelessOptions()) {}

    static HostOptions carelessOptions()
    {
        HostOptions options;
        options.nullRequestFunctions = true;
        return options;
    }
};

TEST_F (CarelessHost, NullRequestFunctionsAreNeverCalled)
{
    createAndInit();
    activate();
    processBlock (64);
    // Work for the main thread from the audio thread, and a latency change that asks for a restart.
    host.runOnAudioThread ([this] { mock->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true)); });
    mock->setLatencySamples (32);
    host.pumpMainThread();
    processBlock (64);
    EXPECT_EQ (host.restartRequests, 0);

    // A host state load that changes values would ask for a callback to send its rescan.
    ClapMemoryOStream saved;
    const auto* state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    ASSERT_TRUE (state->save (plugin, &saved.stream));
    mock->wet->setValueNotifyingHost (0.125f);
    ClapMemoryIStream in (saved.bytes);
    ASSERT_TRUE (state->load (plugin, &in.stream));
    host.pumpMainThread();
    EXPECT_EQ (host.callbackRequests, 0);
}
