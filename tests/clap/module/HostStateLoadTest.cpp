// A host loading a state into the built Quirvale.clap while it is active, processing and its
// editor is open, as a DAW does when the user reverts a session or applies a stored state: the
// load must look like no edit. The host hears no parameter event, flush request, dirty mark,
// resize or latency change; values the load changed are announced by one values rescan, asked
// for with request_callback and sent from on_main_thread after the load has returned. The tail
// may change with the loaded space: it is told with tail.changed from the audio thread, and only
// when it did change.
#include <gtest/gtest.h>

#include "ClapMemoryStreams.h"
#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "MessageLoop.h"
#include "ParentWindow.h"
#include "SharedModule.h"
#include "StrictHostTest.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{

const clap_id environmentId = (clap_id) juce::String ("Environment").hashCode();

// What the host may hear of the plug-in; compared before and after the load.
struct HostCalls
{
    int flushRequests, dirtyMarks, latencyChanges, restartRequests, tailChanges;
    size_t rescans, resizeRequests;

    explicit HostCalls (const ClapTestHost& host)
        : flushRequests (host.flushRequests), dirtyMarks (host.dirtyMarks), latencyChanges (host.latencyChanges),
          restartRequests (host.restartRequests), tailChanges (host.tailChanges), rescans (host.rescans.size()),
          resizeRequests (host.resizeRequests.size())
    {
    }
};
} // namespace

class HostStateLoad : public StrictHostTest
{
protected:
    void TearDown() override
    {
        stopAudio();
        if (plugin != nullptr)
        {
            if (const auto* gui = pluginExtension<clap_plugin_gui_t> (plugin, CLAP_EXT_GUI); gui != nullptr && editorOpen)
                gui->destroy (plugin);
            plugin->deactivate (plugin);
            plugin->destroy (plugin);
        }
    }

    std::vector<unsigned char> save()
    {
        ClapMemoryOStream out;
        EXPECT_TRUE (pluginExtension<clap_plugin_state_t> (plugin, CLAP_EXT_STATE)->save (plugin, &out.stream));
        return out.bytes;
    }

    bool load (const std::vector<unsigned char>& bytes)
    {
        ClapMemoryIStream in (bytes, 1000);
        return pluginExtension<clap_plugin_state_t> (plugin, CLAP_EXT_STATE)->load (plugin, &in.stream);
    }

    uint32_t tail() const { return pluginExtension<clap_plugin_tail_t> (plugin, CLAP_EXT_TAIL)->get (plugin); }

    void openEditor()
    {
        const auto* gui = pluginExtension<clap_plugin_gui_t> (plugin, CLAP_EXT_GUI);
        ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
        editorOpen = true;
        if (parent.display != nullptr)
        {
            clap_window_t window { CLAP_WINDOW_API_X11, {} };
            window.x11 = parent.window;
            ASSERT_TRUE (gui->set_parent (plugin, &window));
            EXPECT_TRUE (gui->show (plugin));
        }
    }

    // Blocks of noise until stopAudio; parameter events the plug-in sends back are counted.
    void startAudio()
    {
        host.startAudioThread ([this]
        {
            HostAudioBuffers buffers (256, 2, 2, false);
            ClapEventList in, out;
            out.reserve (1024);
            std::minstd_rand random (7);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            plugin->start_processing (plugin);
            while (! stopping)
            {
                for (uint32_t c = 0; c < 2; ++c)
                    for (uint32_t i = 0; i < 256; ++i)
                        buffers.in (c)[i] = noise (random);
                out.clear();
                auto process = buffers.makeProcess (256, in, out);
                plugin->process (plugin, &process);
                parameterEventsSent += (int) out.size();
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            plugin->stop_processing (plugin);
        });
    }

    void stopAudio()
    {
        stopping = true;
        host.joinAudioThread();
    }

    // One turn of the host's main loop.
    void pumpOnce()
    {
        host.pumpMainThread();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    void pumpFor (std::chrono::milliseconds time)
    {
        testsupport::pumpUntil ([this] { pumpOnce(); }, [] { return false; }, time);
    }

    ParentWindow parent;
    bool editorOpen = false;
    std::atomic<bool> stopping { false };
    std::atomic<int> parameterEventsSent { 0 }, blocks { 0 };
};

TEST_F (HostStateLoad, IntoAnActiveProcessingInstanceWithItsEditorOpenIsNoEditAndRescansValuesOnceAfterwards)
{
    // Two states that differ in the space, and with it in the tail.
    const auto first = save();
    const auto* params = pluginExtension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS);
    ClapEventList in, out;
    in.pushParamValue (environmentId, 4.0);
    params->flush (plugin, in.in(), out.out());
    const auto second = save();
    ASSERT_TRUE (load (first));

    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 256));
    openEditor();
    startAudio();
    // The first space is in place and the editor has settled before the loads.
    ASSERT_TRUE (testsupport::pumpUntil ([this] { pumpOnce(); }, [this] { return blocks > 20 && tail() > 0; },
                                         std::chrono::seconds (60)));
    pumpFor (std::chrono::milliseconds (300));
    const auto firstTail = tail();

    const HostCalls before (host);
    parameterEventsSent = 0;
    host.clearCallOrder();
    ASSERT_TRUE (load (second));
    host.note ("load returned");
    // The new space's tail reaches the host once its responses are in place.
    EXPECT_TRUE (testsupport::pumpUntil (
        [this] { pumpOnce(); },
        [&] { return tail() != firstTail && tail() > 0 && host.tailChanges > before.tailChanges; },
        std::chrono::seconds (60)))
        << "tail stayed " << tail() << " samples";
    pumpFor (std::chrono::milliseconds (500));

    const HostCalls after (host);
    EXPECT_EQ (parameterEventsSent, 0) << "the load went back to the host as edits";
    EXPECT_EQ (after.flushRequests, before.flushRequests);
    EXPECT_EQ (after.dirtyMarks, before.dirtyMarks);
    EXPECT_EQ (host.callOrder(), (std::vector<std::string> { "request_callback", "load returned", "rescan values" }));
    EXPECT_EQ (after.resizeRequests, before.resizeRequests);
    EXPECT_EQ (after.latencyChanges, before.latencyChanges);
    EXPECT_EQ (after.restartRequests, before.restartRequests);

    // Loading the state in place again changes nothing, the tail included.
    const HostCalls again (host);
    ASSERT_TRUE (load (second));
    pumpFor (std::chrono::milliseconds (500));
    EXPECT_EQ (host.tailChanges, again.tailChanges);
    EXPECT_EQ (parameterEventsSent, 0);
    EXPECT_EQ (host.flushRequests, again.flushRequests);
    EXPECT_EQ (host.rescans.size(), again.rescans) << "values the load left as they were were rescanned";

    stopAudio();
    const auto violations = host.violations();
    for (const auto& violation : violations)
        ADD_FAILURE() << violation;
}
