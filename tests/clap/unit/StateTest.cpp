/*
 * Tests the CLAP bridge's state and extension interfaces against a plugin built by the BridgeTest
 * fixture, whose mock processor exposes the wet and environment parameters. State is saved and
 * loaded through in-memory CLAP streams; the tests vary how many bytes each stream call moves and
 * inject errors, stalls and over-reported counts. The loaded values, the processor's setState call
 * count and a second save's bytes show whether a load was applied. Separate tests cover
 * ClapStateStreams::readAll, the set of extension ids the plugin answers, and the audio-port,
 * latency and track-info replies.
 */
#include "BridgeFixture.h"

#include "ClapMemoryStreams.h"
#include "ClapStateStreams.h"
#include <cstring>

class State : public BridgeTest
{
protected:
    void SetUp() override { createAndInit(); }

    // Dereferences the returned pointer directly, so every State test relies on the plugin
    // offering CLAP_EXT_STATE, which the Extensions tests also check.
    const clap_plugin_state_t& state() const { return *extension<clap_plugin_state_t> (CLAP_EXT_STATE); }

    // Saves through a default output stream and returns whatever bytes it collected; a failed save
    // is recorded by the EXPECT but still returns the partial bytes.
    std::vector<unsigned char> save()
    {
        ClapMemoryOStream out;
        EXPECT_TRUE (state().save (plugin, &out.stream));
        return out.bytes;
    }
};

TEST_F (State, RoundTripsThroughStreamsOfAnyChunkSize)
{
    // The chunk given to each stream caps how much one read or write moves, so sizes from 1 byte
    // to 1 MiB make the bridge loop over many partial calls or finish in one.
    for (const size_t chunk : { (size_t) 1, (size_t) 7, (size_t) 100, (size_t) 4096, (size_t) 1 << 20 })
    {
        mock->wet->setValueNotifyingHost (0.3f);
        // The environment parameter is stepped: the normalised value of 4 is what later reads back
        // as index 4.
        mock->environment->setValueNotifyingHost (mock->environment->convertTo0to1 (4.0f));
        ClapMemoryOStream out (chunk);
        ASSERT_TRUE (state().save (plugin, &out.stream)) << chunk;

        // Both parameters are moved away from the saved values before loading, so the checks below
        // prove the load restored them rather than that they never changed.
        mock->wet->setValueNotifyingHost (0.9f);
        mock->environment->setValueNotifyingHost (0.0f);
        ClapMemoryIStream in (out.bytes, chunk);
        ASSERT_TRUE (state().load (plugin, &in.stream)) << chunk;
        EXPECT_FLOAT_EQ (mock->wet->get(), 0.3f) << chunk;
        EXPECT_EQ (mock->environment->getIndex(), 4) << chunk;
        // A byte-identical second save shows the load restored everything that save writes and
        // that saving the same state is repeatable.
        EXPECT_EQ (save(), out.bytes) << "saved, restored and saved again must be identical";
    }
}

TEST_F (State, SaveFailsOnErrorsStallsAndOverclaimingStreams)
{
    // failAtCall picks which stream call misbehaves, result is what that call returns, and
    // overReport is added to the byte count a write claims.
    struct Case
    {
        int failAtCall;
        int64_t result;
        uint64_t overReport;
    };
    for (const auto& c : { Case { 1, -1, 0 }, Case { 1, 0, 0 }, Case { 0, 0, 0 }, Case { -1, 0, 5 } })
    {
        // With over-reporting the chunk is 1 GiB, so the whole state goes in a single write whose
        // claimed count exceeds what it was given; the other cases use 16-byte chunks.
        ClapMemoryOStream out (c.overReport > 0 ? 1u << 30 : 16);
        out.failAtCall = c.failAtCall;
        out.failureResult = c.result;
        out.overReport = c.overReport;
        EXPECT_FALSE (state().save (plugin, &out.stream)) << c.failAtCall << " " << c.result;
        // At most two calls reach the stream, so save gives up at the bad answer instead of
        // retrying.
        EXPECT_LE (out.calls, 2);
    }
}

TEST_F (State, LoadRefusesWhatIsNotACompleteStateOfThisPlugin)
{
    const auto good = save();
    juce::MemoryBlock otherRoot;
    // A well-formed JUCE binary XML blob with another root tag: its format is valid but its
    // content is not this plugin's state.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Other_SETTINGS"), otherRoot);

    // A fixed seed keeps the noise case the same on every run.
    juce::Random random (42);
    std::vector<unsigned char> noise (5000);
    for (auto& byte : noise)
        byte = (unsigned char) random.nextInt (256);

    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        int failAtCall;
    };
    const Case cases[] = {
        { "empty", {}, -1 },
        { "random", noise, -1 },
        { "other root", std::vector<unsigned char> ((const unsigned char*) otherRoot.getData(),
                                                    (const unsigned char*) otherRoot.getData() + otherRoot.getSize()), -1 },
        { "truncated", std::vector<unsigned char> (good.begin(), good.begin() + (long) good.size() / 2), -1 },
        { "read error after some bytes", good, 1 },
    };
    // Set before the loop so that the final check can show no rejected load touched the parameter.
    mock->wet->setValueNotifyingHost (0.8f);
    for (const auto& c : cases)
    {
        ClapMemoryIStream in (c.bytes, 16);
        in.failAtCall = c.failAtCall;
        EXPECT_FALSE (state().load (plugin, &in.stream)) << c.what;
    }
    // No rejected input reaches the processor's setState, so refusing happens before anything is
    // applied.
    EXPECT_EQ (mock->setStateCalls, 0);
    EXPECT_FLOAT_EQ (mock->wet->get(), 0.8f);
}

// 1000 bytes fail against a cap of 999 and pass against 1000, so the cap is inclusive; the second
// read needs a fresh stream because the first was consumed.
TEST (ClapStateStreams, ReadingStopsAtTheSizeCap)
{
    ClapMemoryIStream in (std::vector<unsigned char> (1000, 'x'), 64);
    juce::MemoryBlock destination;
    EXPECT_FALSE (ClapStateStreams::readAll (in.stream, destination, 999));
    ClapMemoryIStream again (std::vector<unsigned char> (1000, 'x'), 64);
    EXPECT_TRUE (ClapStateStreams::readAll (again.stream, destination, 1000));
    EXPECT_EQ (destination.getSize(), 1000u);
}

TEST (ClapStateStreams, LargeStatesArriveWholeAndInOrder)
{
    // 3 MiB plus 17 is a multiple of neither read size, so the last read is short; the byte
    // pattern depends on both the position and the 4096-byte block, so a dropped, repeated or
    // swapped block would fail the memcmp.
    std::vector<unsigned char> bytes (3 * 1024 * 1024 + 17);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (unsigned char) (i * 7 + i / 4096);

    for (const size_t perRead : { size_t (4096), size_t (1000) })
    {
        ClapMemoryIStream in (bytes, perRead);
        juce::MemoryBlock destination;
        ASSERT_TRUE (ClapStateStreams::readAll (in.stream, destination, bytes.size())) << perRead;
        ASSERT_EQ (destination.getSize(), bytes.size());
        EXPECT_EQ (std::memcmp (destination.getData(), bytes.data(), bytes.size()), 0) << perRead;
    }
}

class Extensions : public BridgeTest
{
protected:
    void SetUp() override { createAndInit(); }
};

TEST_F (Extensions, AnsweredForTheOfferedIdsOnly)
{
    for (const char* id : { "clap.state", "clap.render", "clap.track-info/1", "clap.track-info.draft/1", "clap.latency",
                            "clap.audio-ports", "clap.params", "clap.note-ports", "clap.note-name", "clap.timer-support",
                            "clap.posix-fd-support", "clap.gui", "clap.tail" })
        EXPECT_NE (plugin->get_extension (plugin, id), nullptr) << id;

    // Neither an empty id nor a null id yields an extension.
    for (const char* id : { "clap.state-context/2", "clap.preset-load/2", "clap.audio-ports-config", "clap.voice-info",
                            "clap.context-menu/1", "clap.remote-controls/2", "clap.thread-pool", "clap.webview/3", "clap.gui2", "" })
        EXPECT_EQ (plugin->get_extension (plugin, id), nullptr) << id;
    EXPECT_EQ (plugin->get_extension (plugin, nullptr), nullptr);

    // Note-name and note-ports are offered but report no entries.
    EXPECT_EQ (extension<clap_plugin_note_name_t> (CLAP_EXT_NOTE_NAME)->count (plugin), 0u);
    EXPECT_EQ (extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS)->count (plugin, true), 0u);
}

TEST_F (Extensions, PortsLatencyAndTrackInfo)
{
    const auto* ports = extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_EQ (ports->count (plugin, true), 1u);
    clap_audio_port_info_t info {};
    ASSERT_TRUE (ports->get (plugin, 0, true, &info));
    EXPECT_EQ (info.id, 32768u);
    EXPECT_STREQ (info.name, "Input");
    EXPECT_EQ (info.flags, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_EQ (info.channel_count, 2u);
    EXPECT_STREQ (info.port_type, "stereo");
    // Each side's in_place_pair names the other side's id: input 32768 pairs with output 1.
    EXPECT_EQ (info.in_place_pair, 1u);
    ASSERT_TRUE (ports->get (plugin, 0, false, &info));
    EXPECT_EQ (info.id, 1u);
    EXPECT_STREQ (info.name, "Output");
    EXPECT_EQ (info.in_place_pair, 32768u);

    // Latency is asked only after activation.
    activate();
    EXPECT_EQ (extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY)->get (plugin), 0u);

    // Logs are cleared first so only what changed() produces is checked; a track name change must
    // log nothing.
    host.clearLogs();
    std::strcpy (host.trackInfo.name, "Vocals");
    host.trackInfo.flags = CLAP_TRACK_INFO_HAS_TRACK_NAME;
    extension<clap_plugin_track_info_t> (CLAP_EXT_TRACK_INFO)->changed (plugin);
    EXPECT_TRUE (host.logs.empty());
}
