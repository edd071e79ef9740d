// A test host driving the bridge (linked in, with MockProcessor behind createPluginFilter)
// through its C interface: create, init, activate and process on an audio thread.
#pragma once

// GoogleTest first: JUCE's X11 headers define None, Bool and others as macros.
#include <gtest/gtest.h>

#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "MockProcessor.h"

extern "C" const clap_plugin_entry_t clap_entry;

class BridgeTest : public testing::Test
{
protected:
    explicit BridgeTest (HostOptions options = {}) : host (options) {}

    void TearDown() override
    {
        if (plugin != nullptr)
            destroy();
    }

    const clap_plugin_t* create()
    {
        plugin = createFirstPlugin (clap_entry, host.clapHost());
        host.attach (plugin);
        mock = MockProcessor::lastCreated;
        return plugin;
    }

    // As a host does: init, then its main loop answers the callback that init asked for.
    void createAndInit()
    {
        ASSERT_NE (create(), nullptr);
        ASSERT_TRUE (plugin->init (plugin));
        host.pumpMainThread();
    }

    void activate (double rate = 48000.0, uint32_t maxFrames = 512)
    {
        ASSERT_TRUE (plugin->activate (plugin, rate, 1, maxFrames));
        host.runOnAudioThread ([this] { ASSERT_TRUE (plugin->start_processing (plugin)); });
    }

    void destroy()
    {
        plugin->destroy (plugin);
        plugin = nullptr;
        mock = nullptr;
    }

    // One block on the audio thread with separate stereo buffers holding `inputValue`.
    clap_process_status processBlock (uint32_t frames, const clap_event_transport_t* transport = nullptr, float inputValue = 1.0f)
    {
        for (uint32_t c = 0; c < 2; ++c)
            std::fill (buffers.in (c), buffers.in (c) + frames, inputValue);
        auto process = buffers.makeProcess (frames, inEvents, outEvents, transport);
        clap_process_status status {};
        host.runOnAudioThread ([&] { status = plugin->process (plugin, &process); });
        inEvents.clear();
        return status;
    }

    template <typename Extension>
    const Extension* extension (const char* id) const { return pluginExtension<Extension> (plugin, id); }

    const clap_plugin_params_t& params() const { return *extension<clap_plugin_params_t> (CLAP_EXT_PARAMS); }

    ClapTestHost host;
    const clap_plugin_t* plugin = nullptr;
    MockProcessor* mock = nullptr;
    ClapEventList inEvents, outEvents;
    HostAudioBuffers buffers { 16384, 2, 2, false };
};
