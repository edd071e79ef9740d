// The built Quirvale.clap, opened once per test program and kept open until it ends (closing
// and reopening a JUCE plug-in library is not something hosts do between tests). Null when the
// module has not been built. Main thread only.
#pragma once

#include "ClapModule.h"

#include <juce_core/juce_core.h>

#include <memory>

inline const char* const sharedModulePath = QUIRVALE_CLAP_MODULE_PATH;

inline std::unique_ptr<ClapModule>& sharedModule()
{
    static std::unique_ptr<ClapModule> module;
    if (module == nullptr && juce::File (sharedModulePath).existsAsFile())
        module = std::make_unique<ClapModule> (sharedModulePath);
    return module;
}
