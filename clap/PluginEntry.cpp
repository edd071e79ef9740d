/*
 * Implements the CLAP entry point the host loads. The exported entry hands out the single plug-in
 * factory. The factory's create function checks the requested id and the host, and raises the
 * static clap_properties values while createPluginFilter builds the processor. It then gives the
 * processor to a ClapJuceWrapper and returns that wrapper's clap_plugin. Reports of threads that
 * fail to start during construction are collected and passed to the wrapper along with the
 * processor. The same descriptor that index 0 returns is also reachable through
 * quirvale::getPluginDescriptor.
 */
#include "PluginEntry.h"

#include "ClapJuceWrapper.h"
#include "ClapProperties.h"
#include "FailedThreadStart.h"

#include <cstring>
#include <iostream>


// constructing_for_clap and constructing_host hold these values except while createPluginFilter
// runs inside clapFactoryCreatePlugin; the version array is filled at the first creation and then
// kept.
bool clap_juce_extensions::clap_properties::constructing_for_clap = false;
const clap_host_t* clap_juce_extensions::clap_properties::constructing_host = nullptr;
uint32_t clap_juce_extensions::clap_properties::clap_api_version[3] = { 0, 0, 0 };

namespace
{
// One version value is reported in the descriptor and in the exported entry, and is copied into
// clap_api_version.
constexpr clap_version_t clapVersion { 1, 2, 7 };
// CLAP feature lists end with a null pointer, which the host reads up to.
const char* pluginFeatures[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, nullptr };

const clap_plugin_descriptor_t pluginDescriptor {
    clapVersion,
    "com.Orvalis.Quirvale",
    "Quirvale",
    "Orvalis",
    "",
    "https://www.orvalis.com",
    "https://www.orvalis.com",
    "1.0.0",
    "",
    pluginFeatures,
};

// There is nothing to set up per module: init always succeeds and ignores the library path, and
// deinit does nothing.
bool clapEntryInit (const char*) { return true; }
void clapEntryDeinit() {}

uint32_t clapFactoryGetPluginCount (const clap_plugin_factory_t*) { return 1; }

const clap_plugin_descriptor_t* clapFactoryGetPluginDescriptor (const clap_plugin_factory_t*, uint32_t index)
{
    // There is one descriptor: index 0 gives it, and every other index gives null.
    return index == 0 ? &pluginDescriptor : nullptr;
}

const clap_plugin_t* clapFactoryCreatePlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    // JUCE's GUI support stays initialised for the length of this call, around the processor's
    // construction.
    const juce::ScopedJuceInitialiser_GUI keepJuceAlive;

    // An unknown or null id makes no plug-in; for a null id the warning prints an empty string.
    if (pluginId == nullptr || std::strcmp (pluginId, pluginDescriptor.id) != 0)
    {
        std::cout << "Warning: CLAP asked for plugin_id '" << (pluginId != nullptr ? pluginId : "")
                  << "' and JuceCLAPWrapper ID is '" << pluginDescriptor.id << "'" << std::endl;
        return nullptr;
    }
    if (host == nullptr)
        return nullptr;

    using Properties = clap_juce_extensions::clap_properties;
    // These values are visible to code that reads clap_properties only while createPluginFilter
    // runs below; both construction flags are cleared again even when it returns null.
    Properties::clap_api_version[0] = clapVersion.major;
    Properties::clap_api_version[1] = clapVersion.minor;
    Properties::clap_api_version[2] = clapVersion.revision;
    Properties::constructing_for_clap = true;
    Properties::constructing_host = host;
    // The host's log may not be asked for before init: the wrapper keeps these reports until then.
    juce::StringArray failedStartReports;
    std::unique_ptr<juce::AudioProcessor> processor;
    {
        // For as long as route lives, thread-start failure texts are appended to the list instead
        // of being reported elsewhere.
        const torvix::FailedThreadStart::ScopedRoute route ([&failedStartReports] (const juce::String& text)
                                                            { failedStartReports.add (text); });
        processor.reset (createPluginFilter());
    }
    Properties::constructing_for_clap = false;
    Properties::constructing_host = nullptr;

    if (processor == nullptr)
        return nullptr;

    // The wrapper takes the processor and the held reports; afterwards it is reached only through
    // the returned clap_plugin pointer.
    auto* wrapper = new ClapJuceWrapper (host, std::move (processor), std::move (failedStartReports));
    return wrapper->clapPlugin();
}

const clap_plugin_factory_t pluginFactory {
    clapFactoryGetPluginCount,
    clapFactoryGetPluginDescriptor,
    clapFactoryCreatePlugin,
};

const void* clapEntryGetFactory (const char* factoryId)
{
    // Only the plug-in factory id is answered; a null or any other id gives null.
    return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &pluginFactory : nullptr;
}
} // namespace

const clap_plugin_descriptor_t& quirvale::getPluginDescriptor() noexcept
{
    return pluginDescriptor;
}

// This is the symbol the host looks up in the library; extern "C" keeps its name unmangled.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    clapVersion,
    clapEntryInit,
    clapEntryDeinit,
    clapEntryGetFactory,
};
