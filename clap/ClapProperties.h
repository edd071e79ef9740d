// An optional base a processor may derive from to learn that it runs as a CLAP plug-in.
// The statics are written by the factory on the host's main thread while it builds a processor;
// the per-object flags are kept up to date by ClapJuceWrapper ([main] for the activation flags,
// [audio] for the transport and processing flag).
#pragma once

#include "ClapExtensions.h"

#include <cstdint>

namespace clap_juce_extensions
{

struct clap_properties
{
    clap_properties() : is_clap_build (constructing_for_clap) {}
    virtual ~clap_properties() = default;

    // True only while the factory runs createPluginFilter.
    static bool constructing_for_clap;
    // The host of the plug-in being built, for the same span; null otherwise.
    static const clap_host_t* constructing_host;
    // Written on every creation, never cleared.
    static uint32_t clap_api_version[3];

    bool is_clap_build = false;
    const clap_event_transport_t* transport = nullptr;
    bool is_active = false;
    bool is_processing = false;
};

} // namespace clap_juce_extensions
