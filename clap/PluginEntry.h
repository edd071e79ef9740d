// The library's exported CLAP entry (`clap_entry`), its one plug-in factory and the plug-in
// descriptor. Constant C data and free functions, called by the host on its main thread.
#pragma once

#include "ClapExtensions.h"

namespace quirvale
{

// The descriptor of the factory's one plug-in; also the `desc` of every created plug-in.
const clap_plugin_descriptor_t& getPluginDescriptor() noexcept;

} // namespace quirvale
