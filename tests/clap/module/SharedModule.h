// The built Quirvale.clap, opened once per test program and kept open until it ends (closing
// and reopening a JUCE plug-in library is not something hosts do between tests). Null when the
// module has not been built. Main thread only.
#pragma once

#include "ClapModule.h"

#include <gtest/gtest.h>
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

// For a test's set-up: sets entry to the module's entry, or to null after marking the test
// skipped (the module is not built) or failed (it does not load); the caller returns on null.
// An out parameter because GoogleTest's skip and assertion macros return from this function.
inline void openSharedEntry (const clap_plugin_entry_t*& entry)
{
    entry = nullptr;
    auto& module = sharedModule();
    if (module == nullptr)
        GTEST_SKIP() << sharedModulePath << " is not built";
    ASSERT_TRUE (module->isLoaded()) << module->getError();
    entry = module->getEntry();
}
