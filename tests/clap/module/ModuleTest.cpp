// End-to-end tests of the built Quirvale.clap, loaded with dlopen and driven through its C
// interface only. They skip when the module has not been built.
#include <gtest/gtest.h>

#include "ClapMemoryStreams.h"
#include "ClapModule.h"
#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "PluginRenderer.h"
#include "SharedModule.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
const char* const modulePath = sharedModulePath;
} // namespace

// SetUp leaves entry null and marks the test skipped or failed when the module is missing or does
// not load, so test bodies do not run then; tests that need a plug-in call createAndActivate, and
// TearDown destroys it.
class Module : public testing::Test
{
protected:
    void SetUp() override { openSharedEntry (entry); }

    // Only the fixture's instance; tests destroy any other instance they create.
    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    // An ASSERT failure returns from this helper only; GoogleTest still records it as a fatal
    // failure.
    void createAndActivate (double rate = 48000.0, uint32_t maxFrames = 512)
    {
        plugin = createFirstPlugin (*entry, host.clapHost());
        ASSERT_NE (plugin, nullptr);
        host.attach (plugin);
        ASSERT_TRUE (plugin->init (plugin));
        // Activates with a minimum of 1 frame and a maximum of `maxFrames` per block.
        ASSERT_TRUE (plugin->activate (plugin, rate, 1, maxFrames));
    }

    template <typename Extension>
    const Extension* extension (const char* id) const { return pluginExtension<Extension> (plugin, id); }

    // The state's text without its "Parameter" save counter, which rises with every save.
    static juce::String withoutSaveCounter (const std::vector<unsigned char>& bytes)
    {
        // Null for bytes that are not JUCE's binary XML format, such as empty or random bytes.
        auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
        if (xml == nullptr)
            return "<not a state>";
        xml->removeAttribute ("Parameter");
        return xml->toString();
    }

    std::vector<unsigned char> saveState()
    {
        ClapMemoryOStream out (333);
        EXPECT_TRUE (extension<clap_plugin_state_t> (CLAP_EXT_STATE)->save (plugin, &out.stream));
        return out.bytes;
    }

    const clap_plugin_entry_t* entry = nullptr;
    ClapTestHost host;
    const clap_plugin_t* plugin = nullptr;
};

TEST_F (Module, ExportsOnlyTheClapEntry)
{
    // nm -D lists the dynamic symbol table, the only symbols a host can resolve.
    std::unique_ptr<FILE, int (*) (FILE*)> pipe (popen ((std::string ("nm -D --defined-only ") + modulePath).c_str(), "r"), pclose);
    ASSERT_NE (pipe, nullptr);
    std::vector<std::string> symbols;
    char line[1024];
    while (fgets (line, sizeof (line), pipe.get()) != nullptr)
    {
        std::string text (line);
        // Keeps the text between the last space and the trailing newline. Example:
        // "0000000000012340 D clap_entry\n" has its last space at 18 and last non-newline at 28,
        // so 10 characters from 19 give "clap_entry".
        symbols.push_back (text.substr (text.find_last_of (' ') + 1, text.find_last_not_of ("\n") - text.find_last_of (' ')));
    }
    EXPECT_EQ (symbols, std::vector<std::string> { "clap_entry" });
}

TEST_F (Module, WholeLifecycleWithTwoInstancesAndAWrongId)
{
    EXPECT_EQ (entry->clap_version.minor, 2u);
    auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE (factory, nullptr);

    // An unknown id must give null and print exactly one line.
    testing::internal::CaptureStdout();
    EXPECT_EQ (factory->create_plugin (factory, host.clapHost(), "com.Orvalis.Wrong"), nullptr);
    const auto printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ (std::count (printed.begin(), printed.end(), '\n'), 1);

    createAndActivate();
    ClapTestHost otherHost;
    // A second instance on its own host, with a different rate and maximum block size, must work
    // beside the first.
    const auto* other = createFirstPlugin (*entry, otherHost.clapHost());
    ASSERT_NE (other, nullptr);
    ASSERT_TRUE (other->init (other));
    ASSERT_TRUE (other->activate (other, 44100.0, 1, 256));

    HostAudioBuffers buffers (512, 2, 2, false);
    ClapEventList in, out;
    for (auto* p : { plugin, other })
    {
        auto process = buffers.makeProcess (256, in, out);
        // An ASSERT inside the lambda returns from the lambda only.
        host.runOnAudioThread ([&]
        {
            ASSERT_TRUE (p->start_processing (p));
            EXPECT_EQ (p->process (p, &process), CLAP_PROCESS_CONTINUE);
            p->stop_processing (p);
        });
        // Deactivation comes after processing has stopped.
        p->deactivate (p);
    }
    other->destroy (other);
    // Any log of misbehaving-host severity fails the test and shows its text.
    for (const auto& log : host.logs)
        EXPECT_NE (log.severity, CLAP_LOG_HOST_MISBEHAVING) << log.text;
}

TEST_F (Module, ParametersAreTheProductsTwentySeven)
{
    createAndActivate();
    const auto* params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_EQ (params->count (plugin), 27u);

    clap_param_info_t info {};
    ASSERT_TRUE (params->get_info (plugin, 0, &info));
    EXPECT_STREQ (info.name, "Environment");
    // The id is JUCE's hash of the parameter's name.
    EXPECT_EQ (info.id, (clap_id) juce::String ("Environment").hashCode());
    EXPECT_EQ (info.min_value, 0.0);
    EXPECT_EQ (info.max_value, 31.0);
    EXPECT_EQ (info.flags & CLAP_PARAM_IS_STEPPED, 0u);

    ASSERT_TRUE (params->get_info (plugin, 1, &info));
    EXPECT_STREQ (info.name, "Wet");
    EXPECT_EQ (info.id, 86854u);

    // Four bytes: the text must fit in three characters and its terminator, and here fills them
    // exactly.
    char text[4];
    ASSERT_TRUE (params->value_to_text (plugin, (clap_id) juce::String ("Environment").hashCode(), 2.0, text, sizeof (text)));
    EXPECT_EQ (std::strlen (text), 3u);
    double value = 0;
    // Text that is not a number must be refused.
    EXPECT_FALSE (params->text_to_value (plugin, 86854u, "not a number", &value));
}

TEST_F (Module, StateRoundTripIsExactAndForeignBytesAreRefused)
{
    createAndActivate();
    const auto* params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    const auto* state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);

    // Move every parameter somewhere else, save, move again, load: all values come back.
    ClapEventList in, out;
    std::vector<std::pair<clap_id, double>> saved;
    for (uint32_t i = 0; i < params->count (plugin); ++i)
    {
        clap_param_info_t info {};
        params->get_info (plugin, i, &info);
        if (std::string (info.name) == "Bypass")
            continue;
        // Ranges wider than 0..1 go to their minimum and others to 30% of the range; stepped ones
        // go to their maximum. Example: a 0..1 parameter gets 0.3, a stepped one its maximum.
        const double target = info.min_value + (info.max_value - info.min_value) * (info.max_value > 1.0 ? 0.0 : 0.3);
        in.pushParamValue (info.id, (info.flags & CLAP_PARAM_IS_STEPPED) != 0 ? info.max_value : target);
    }
    // flush applies the events without a process call.
    params->flush (plugin, in.in(), out.out());
    for (uint32_t i = 0; i < params->count (plugin); ++i)
    {
        clap_param_info_t info {};
        double value = 0;
        params->get_info (plugin, i, &info);
        params->get_value (plugin, info.id, &value);
        // The values as the plug-in reports them after flush, which are the reference for the
        // reload.
        saved.emplace_back (info.id, value);
    }
    const auto bytes = saveState();

    in.clear();
    for (const auto& [id, value] : saved)
        in.pushParamValue (id, value > 0.5 ? 0.0 : 1.0);
    params->flush (plugin, in.in(), out.out());

    ClapMemoryIStream stream (bytes, 777);
    ASSERT_TRUE (state->load (plugin, &stream.stream));
    for (const auto& [id, value] : saved)
    {
        double restored = -1;
        params->get_value (plugin, id, &restored);
        EXPECT_NEAR (restored, value, 1.0e-4) << id;
    }
    // Saving increments the save counter, so it is removed before comparing.
    EXPECT_EQ (withoutSaveCounter (saveState()), withoutSaveCounter (bytes)) << "saved, restored and saved again must be identical";

    // An empty state and one of 3000 repeated bytes must both be refused.
    for (const auto& foreign : { std::vector<unsigned char> {}, std::vector<unsigned char> (3000, 0x5a) })
    {
        ClapMemoryIStream bad (foreign);
        EXPECT_FALSE (state->load (plugin, &bad.stream));
    }
    // A refused load must leave the state as it was.
    EXPECT_EQ (withoutSaveCounter (saveState()), withoutSaveCounter (bytes));
}

TEST_F (Module, ExtensionsPortsLatencyAndTail)
{
    createAndActivate();
    for (const char* id : { "clap.state", "clap.render", "clap.track-info/1", "clap.latency", "clap.audio-ports", "clap.params",
                            "clap.note-ports", "clap.note-name", "clap.timer-support", "clap.posix-fd-support", "clap.gui", "clap.tail" })
        EXPECT_NE (plugin->get_extension (plugin, id), nullptr) << id;
    // An extension the plug-in does not offer must give null.
    EXPECT_EQ (plugin->get_extension (plugin, "clap.voice-info"), nullptr);

    clap_audio_port_info_t port {};
    ASSERT_TRUE (extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS)->get (plugin, 0, true, &port));
    EXPECT_STREQ (port.name, "Input");
    EXPECT_EQ (port.channel_count, 2u);
    EXPECT_EQ (extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY)->get (plugin), 0u);
    // A reverb's tail: the loaded responses plus the pre-delay.
    EXPECT_GT (extension<clap_plugin_tail_t> (CLAP_EXT_TAIL)->get (plugin), 0u);
}

TEST_F (Module, OutputIsFiniteAndNormalAtExtremeRatesAndBlockSizes)
{
    // Channel 0 of `input` carries a sine and channel 1 an impulse; the 256-frame impulse input
    // serves the block size of 1.
    juce::AudioBuffer<float> input (2, 4096), shortInput (2, 256);
    shortInput.clear();
    shortInput.setSample (0, 0, 1.0f);
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, std::sin (0.05f * (float) i)), input.setSample (1, i, i == 0 ? 1.0f : 0.0f);

    // Each extreme rate with both the smallest and the largest block size.
    for (const double rate : { 8000.0, 384000.0 })
        for (const uint32_t block : { 1u, 16384u })
        {
            RenderSettings settings;
            settings.sampleRate = rate;
            settings.blockSize = block;
            const auto output = renderThroughPlugin (*entry, block == 1 ? shortInput : input, settings);
            ASSERT_EQ (output.getNumChannels(), 2) << rate << " " << block;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < output.getNumSamples(); ++i)
                {
                    const auto sample = output.getSample (c, i);
                    // A sample is accepted only if finite and either zero or normal, so subnormal
                    // output fails too.
                    ASSERT_TRUE (std::isfinite (sample) && (sample == 0.0f || std::fpclassify (sample) == FP_NORMAL))
                        << rate << " Hz, block " << block << ", sample " << i;
                }
        }
}

TEST_F (Module, RendersAWavFile)
{
    // Gives an unused path, which becomes the folder.
    const auto folder = juce::File::createTempFile ("quirvale-render");
    ASSERT_TRUE (folder.createDirectory());
    const auto inputFile = folder.getChildFile ("impulse.wav"), outputFile = folder.getChildFile ("out.wav");
    {
        juce::AudioBuffer<float> impulse (2, 48000);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        impulse.setSample (1, 0, 1.0f);
        juce::WavAudioFormat wav;
        // The writer takes ownership of the released stream and writes 32-bit samples; the block
        // closes the file before rendering.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (inputFile.createOutputStream().release(), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (impulse, 0, impulse.getNumSamples());
    }

    RenderSettings settings;
    settings.parameters = { { "Wet", 0.5 }, { "Dry", 0.0 } };
    ASSERT_TRUE (renderWavFile (*entry, inputFile, outputFile, settings));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (outputFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // The output keeps the input's length: 48000 frames.
    EXPECT_EQ (reader->lengthInSamples, 48000);
    folder.deleteRecursively();
}
