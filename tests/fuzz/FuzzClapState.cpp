// Host state bytes through the CLAP state extension of a plug-in made by clap_entry's factory:
// the first byte sets how many bytes the host stream moves per read (1..256, or all at once for
// 0), the rest is the stream's content. A refused load must leave the saved state unchanged; an
// accepted one must save again.
#include "ClapMemoryStreams.h"
#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "FuzzSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

extern "C" const clap_plugin_entry_t clap_entry;

namespace
{
std::vector<unsigned char> save (const clap_plugin_t* plugin, const clap_plugin_state_t& state)
{
    ClapMemoryOStream out;
    if (! state.save (plugin, &out.stream))
        std::abort();
    return out.bytes;
}

// The "Parameter" save counter differs between two saves; compare without it.
std::string withoutSaveCounter (const std::vector<unsigned char>& bytes)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
    if (xml == nullptr)
        std::abort();
    xml->removeAttribute ("Parameter");
    return xml->toString().toStdString();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    fuzz::process();
    static ClapTestHost host;
    static const clap_plugin_t* plugin = []
    {
        clap_entry.init ("Quirvale.clap");
        auto* p = createFirstPlugin (clap_entry, host.clapHost());
        if (p == nullptr || ! p->init (p) || ! p->activate (p, 48000.0, 1, 512))
            std::abort();
        host.attach (p);
        return p;
    }();
    static const auto& state = *pluginExtension<clap_plugin_state_t> (plugin, CLAP_EXT_STATE);

    const auto before = withoutSaveCounter (save (plugin, state));
    ClapMemoryIStream in ({ data + 1, data + size }, data[0] == 0 ? (size_t) 1 << 30 : data[0]);
    if (! state.load (plugin, &in.stream) && withoutSaveCounter (save (plugin, state)) != before)
        std::abort();   // a refused state changed the plug-in
    return 0;
}
