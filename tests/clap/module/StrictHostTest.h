// A fixture for tests of the built module under a strict test host (every contract violation is
// recorded): the module's first plug-in, created and initialised, with the callback that init
// asked for already run. Skipped when the module is not built.
#pragma once

#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "SharedModule.h"

class StrictHostTest : public testing::Test
{
protected:
    StrictHostTest() : host (strictOptions()) {}

    static HostOptions strictOptions()
    {
        HostOptions options;
        options.strict = true;
        return options;
    }

    void SetUp() override
    {
        openSharedEntry (entry);
        if (entry == nullptr)
            return;
        plugin = createFirstPlugin (*entry, host.clapHost());
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (host.initPlugin (plugin));
        host.pumpMainThread();
    }

    const clap_plugin_entry_t* entry = nullptr;
    ClapTestHost host;
    const clap_plugin_t* plugin = nullptr;
};
