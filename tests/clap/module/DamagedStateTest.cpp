// Damaged host states through the built plug-in's state extension: a state cut short, with or
// without bytes after the cut (a session file from a crashed host, a copy that stopped half-way),
// is refused and leaves the plug-in's state as it was.
#include <gtest/gtest.h>

#include "ClapMemoryStreams.h"
#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "SharedModule.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <random>

TEST (DamagedState, CutShortStatesAreRefusedAndChangeNothing)
{
    const clap_plugin_entry_t* entry = nullptr;
    openSharedEntry (entry);
    if (entry == nullptr)
        return;

    ClapTestHost host;
    const auto* plugin = createFirstPlugin (*entry, host.clapHost());
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->init (plugin));
    const auto* state = pluginExtension<clap_plugin_state_t> (plugin, CLAP_EXT_STATE);

    const auto save = [&]
    {
        ClapMemoryOStream out;
        EXPECT_TRUE (state->save (plugin, &out.stream));
        return out.bytes;
    };
    const auto saved = save();
    ASSERT_GT (saved.size(), 100u);

    std::mt19937 random (7);
    for (const size_t cut : { (size_t) 9, saved.size() / 3, saved.size() / 2, saved.size() - 4, saved.size() - 2 })
        for (const int tail : { 0, 1, 2, 3 })
        {
            std::vector<unsigned char> damaged (saved.begin(), saved.begin() + (long) cut);
            if (tail == 1)
                damaged.push_back (0);
            else if (tail == 2)
                damaged.insert (damaged.end(), { '"', '/', '>', 0 });
            else if (tail == 3)
                for (int i = 0; i < 200; ++i)
                    damaged.push_back ((unsigned char) random());

            if (damaged.size() >= saved.size())
                continue;   // as long as the state: damaged within, not cut short

            ClapMemoryIStream in (damaged);
            EXPECT_FALSE (state->load (plugin, &in.stream)) << "cut at " << cut << " of " << saved.size() << ", tail " << tail;
        }

    // Nothing was applied: the next save differs only by the save counter.
    const auto withoutCounter = [] (const std::vector<unsigned char>& bytes)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
        xml->removeAttribute ("Parameter");
        return xml->toString();
    };
    EXPECT_EQ (withoutCounter (save()), withoutCounter (saved));
    plugin->destroy (plugin);
}
