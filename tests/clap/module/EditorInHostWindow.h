// The built Quirvale.clap with its editor in a host window on the X display (Xvfb in CI), for the
// tests that drive it with real pointer events from the XTest extension. The fixture holds the
// display's pointer for the whole test (test programs run side by side share it), creates, inits
// and activates the plug-in in a test host under a temporary data home, and reads the parameter
// ids by name. Skips without the module, without a display or without XTest.
#pragma once

#include <gtest/gtest.h>

#include "ClapMemoryStreams.h"
#include "ClapModule.h"
#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "MessageLoop.h"
#include "SharedModule.h"
#include "TemporaryDataHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

// After JUCE: Xlib's macros (KeyPress, None) would break its headers.
#include "XTestPointer.h"

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

class EditorInHostWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        auto& module = sharedModule();
        if (module == nullptr)
            GTEST_SKIP() << sharedModulePath << " is not built";
        if (! pointer.isAvailable())
            GTEST_SKIP() << "no X display with the XTest extension";

        ASSERT_NO_FATAL_FAILURE (beforePluginStarts());

        // The host window below the area other tests' windows use at the root's origin (tests may
        // share one display), so that neither covers the other; there is no window manager to move it.
        display = pointer.getDisplay();
        XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
        if (pointer.screenHeight() >= originY + 500 && pointer.screenWidth() >= 1000)
            origin = { 0, originY };
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), origin.x, origin.y, 1000, 500, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);

        plugin = createFirstPlugin (*module->getEntry(), host.clapHost());
        ASSERT_NE (plugin, nullptr);
        host.attach (plugin);
        ASSERT_TRUE (plugin->init (plugin));
        ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 512));
        params = pluginExtension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS);
        for (uint32_t i = 0; i < params->count (plugin); ++i)
        {
            clap_param_info_t info {};
            params->get_info (plugin, i, &info);
            ids[info.name] = info.id;
        }
    }

    void TearDown() override
    {
        if (plugin != nullptr)
        {
            if (gui != nullptr)
                gui->destroy (plugin);
            plugin->deactivate (plugin);
            plugin->destroy (plugin);
        }
        if (window != 0)
            XDestroyWindow (display, window);
    }

    // What the plug-in must find in the data home when it starts (settings written by the user).
    virtual void beforePluginStarts() {}

    // Creates the editor in the host window and waits until it shows and has settled.
    void openEditor()
    {
        gui = pluginExtension<clap_plugin_gui_t> (plugin, CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
        ASSERT_TRUE (gui->create (plugin, "x11", false));
        clap_window_t parent { "x11", {} };
        parent.x11 = window;
        ASSERT_TRUE (gui->set_parent (plugin, &parent));
        ASSERT_TRUE (gui->show (plugin));
        ASSERT_TRUE (waitFor ([this] { return editorIsViewable(); }));
        pump (300);
    }

    // Runs the host's main loop for about that long.
    void pump (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            host.pumpMainThread();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    template <typename Condition>
    bool waitFor (Condition&& condition, std::chrono::milliseconds limit = std::chrono::seconds (30))
    {
        return testsupport::pumpUntil ([this] { pump (10); }, std::forward<Condition> (condition), limit);
    }

    // Whether the editor's own X window inside the host window is mapped and viewable.
    bool editorIsViewable()
    {
        ::Window root = 0, parentOfWindow = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree (display, window, &root, &parentOfWindow, &children, &count);
        bool viewable = false;
        for (unsigned int i = 0; i < count; ++i)
            viewable = viewable || pointer.isViewable (children[i]);
        if (children != nullptr)
            XFree (children);
        return viewable;
    }

    // x and y in the editor's coordinates.
    void moveTo (int x, int y)
    {
        pointer.moveTo (origin.x + x, origin.y + y);
        pump (30);
    }

    void button (bool down, unsigned int which = 1)
    {
        pointer.setButton (which, down);
        pump (60);
    }

    // The host's flush: what the editor queued, in order, as "begin/value/end <name>".
    std::vector<std::string> flush()
    {
        std::map<clap_id, std::string> names;
        for (const auto& [name, id] : ids)
            names[id] = name;

        ClapEventList in, out;
        params->flush (plugin, in.in(), out.out());
        std::vector<std::string> events;
        for (uint32_t i = 0; i < out.size(); ++i)
        {
            const auto* header = out.get (i);
            if (header->type == CLAP_EVENT_PARAM_VALUE)
                events.push_back ("value " + names[out.as<clap_event_param_value_t> (i).param_id]);
            else if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
                events.push_back ("begin " + names[out.as<clap_event_param_gesture_t> (i).param_id]);
            else if (header->type == CLAP_EVENT_PARAM_GESTURE_END)
                events.push_back ("end " + names[out.as<clap_event_param_gesture_t> (i).param_id]);
        }
        return events;
    }

    double value (const std::string& name)
    {
        double v = -1.0;
        params->get_value (plugin, ids.at (name), &v);
        return v;
    }

    static std::vector<unsigned char> save (const clap_plugin_t* p)
    {
        ClapMemoryOStream out (4096);
        EXPECT_TRUE (pluginExtension<clap_plugin_state_t> (p, CLAP_EXT_STATE)->save (p, &out.stream));
        return out.bytes;
    }

    // The names of the locked parameters, from the state the host saves.
    juce::String locks()
    {
        const auto bytes = save (plugin);
        auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
        return xml != nullptr ? xml->getStringAttribute ("ParameterLock") : juce::String ("<not a state>");
    }

    static constexpr int originY = 520;
    XTestPointer pointer;   // first: holds the display's pointer until the test is over
    TemporaryDataHome dataHome;
    juce::Point<int> origin;
    ClapTestHost host;
    ::Display* display = nullptr;
    ::Window window = 0;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    std::map<std::string, clap_id> ids;
};
