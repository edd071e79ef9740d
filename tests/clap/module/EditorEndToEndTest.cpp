// The editor end to end: the built Quirvale.clap shows its editor in a host window on the X
// display (Xvfb in CI), real pointer events from the XTest extension click and drag controls,
// and the host sees the changes as parameter gestures, and as dirty marks while it is not
// processing (a parameter lock set in a control's menu too), and gets them back through its state.
// Skips without a display or without the module.
#include <gtest/gtest.h>

#include "ClapMemoryStreams.h"
#include "ClapModule.h"
#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "MessageLoop.h"
#include "SharedModule.h"
#include "TemporaryDataHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "XTestPointer.h"

#include <chrono>
#include <map>
#include <thread>

namespace
{
class EditorEndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        auto& module = sharedModule();
        if (module == nullptr)
            GTEST_SKIP() << sharedModulePath << " is not built";
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";

        XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay (nullptr);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (display == nullptr || ! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
            GTEST_SKIP() << "no XTest on this display";

        // The host window below the area other tests' windows use at the root's origin (tests may
        // share one display), so that neither covers the other; there is no window manager to move it.
        const int screen = DefaultScreen (display);
        if (DisplayHeight (display, screen) >= originY + 500 && DisplayWidth (display, screen) >= 1000)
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
        state = pluginExtension<clap_plugin_state_t> (plugin, CLAP_EXT_STATE);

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
        if (display != nullptr)
        {
            if (window != 0)
                XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    void pump (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            host.pumpMainThread();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // Whether the editor's own X window inside the host window is mapped and viewable.
    bool editorIsViewable()
    {
        ::Window root = 0, parentOfWindow = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree (display, window, &root, &parentOfWindow, &children, &count);
        bool viewable = false;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            XGetWindowAttributes (display, children[i], &attributes);
            viewable = viewable || attributes.map_state == IsViewable;
        }
        if (children != nullptr)
            XFree (children);
        return viewable;
    }

    // x and y in the editor's coordinates.
    void moveTo (int x, int y)
    {
        XTestFakeMotionEvent (display, DefaultScreen (display), origin.x + x, origin.y + y, CurrentTime);
        XFlush (display);
        pump (30);
    }

    void button (bool down, unsigned int which = 1)
    {
        XTestFakeButtonEvent (display, which, down ? True : False, CurrentTime);
        XFlush (display);
        pump (60);
    }

    void click (int x, int y)
    {
        moveTo (x, y);
        button (true);
        button (false);
    }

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
        ASSERT_TRUE (testsupport::pumpUntil ([this] { pump (10); }, [this] { return editorIsViewable(); }));
        pump (300);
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

    std::vector<unsigned char> save (const clap_plugin_t* p)
    {
        ClapMemoryOStream out (4096);
        EXPECT_TRUE (pluginExtension<clap_plugin_state_t> (p, CLAP_EXT_STATE)->save (p, &out.stream));
        return out.bytes;
    }

    static juce::String withoutSaveCounter (const std::vector<unsigned char>& bytes)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
        if (xml == nullptr)
            return "<not a state>";
        xml->removeAttribute ("Parameter");
        return xml->toString();
    }

    static constexpr int originY = 520;
    XTestPointer pointerLock;   // first: no other test program moves the pointer until this test is over
    juce::Point<int> origin;
    TemporaryDataHome dataHome;
    ClapTestHost host;
    ::Display* display = nullptr;
    ::Window window = 0;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    std::map<std::string, clap_id> ids;
};
} // namespace

// One test, as the pointer is shared by whatever runs on the display at the same time.
TEST_F (EditorEndToEnd, ClicksDragsAndLocksReachTheHostAndSurviveItsState)
{
    ASSERT_NO_FATAL_FAILURE (openEditor());
    flush();
    // Opening the editor and its own refreshes are no edits of the session.
    EXPECT_EQ (host.dirtyMarks, 0);

    const auto before = save (plugin);
    const auto softClip = value ("Soft Clip");
    const auto midSide = value ("Mid Side");
    const auto decay = value ("Decay");

    // Two buttons: each click is one gesture of its own.
    std::vector<std::string> events;
    const auto collect = [&] { const auto more = flush(); events.insert (events.end(), more.begin(), more.end()); };

    click (891, 358);   // Soft Clip
    EXPECT_TRUE (testsupport::pumpUntil ([this] { pump (10); }, [&] { return value ("Soft Clip") != softClip; }));
    collect();
    // Not processing, the host hears of the edit through a dirty mark too, once.
    EXPECT_TRUE (testsupport::pumpUntil ([this] { pump (10); }, [&] { return host.dirtyMarks > 0; }));
    pump (100);
    EXPECT_EQ (host.dirtyMarks, 1);
    click (151, 236);   // Mid Side
    EXPECT_TRUE (testsupport::pumpUntil ([this] { pump (10); }, [&] { return value ("Mid Side") != midSide; }));
    collect();
    EXPECT_EQ (events, (std::vector<std::string> { "begin Soft Clip", "value Soft Clip", "end Soft Clip",
                                                   "begin Mid Side", "value Mid Side", "end Mid Side" }));

    // A knob drag: one begin, its values, one end.
    events.clear();
    moveTo (649, 410);   // Decay, at its maximum: dragged down
    button (true);
    for (int y = 414; y <= 450; y += 4)
        moveTo (649, y);
    button (false);
    EXPECT_TRUE (testsupport::pumpUntil ([this] { pump (10); }, [&] { collect(); return ! events.empty() && events.back() == "end Decay"; }));

    std::string dragText;
    for (const auto& event : events)
        dragText += event + ",";
    ASSERT_GE (events.size(), 3u) << dragText;
    EXPECT_EQ (events.front(), "begin Decay");
    EXPECT_EQ (events.back(), "end Decay");
    for (size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ (events[i], "value Decay");
    EXPECT_NE (value ("Decay"), decay);

    // A lock set and cleared in the Morph knob's menu ("Parameter Lock", then its first item,
    // "Lock" or "Unlock"): each marks the session dirty once, and neither is a parameter edit.
    const auto locks = [this]
    {
        const auto bytes = save (plugin);
        auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
        return xml != nullptr ? xml->getStringAttribute ("ParameterLock") : juce::String ("<not a state>");
    };
    // A slow machine may not have opened the sub-menu in time: the click then only closes the
    // menu, and the whole choice is made again.
    const auto setMorphLock = [&] (bool locked)
    {
        for (int attempt = 0; attempt < 3 && locks().contains ("Morph") != locked; ++attempt)
        {
            moveTo (86, 240);
            button (true, 3);
            button (false, 3);
            pump (500);
            moveTo (146, 279);   // Parameter Lock, which opens its sub-menu
            pump (1000);
            for (int x = 156; x <= 266; x += 10)   // into the sub-menu, along the item
                moveTo (x, 279);
            moveTo (266, 228);
            pump (200);
            button (true);
            button (false);
            testsupport::pumpUntil ([this] { pump (10); }, [&] { return locks().contains ("Morph") == locked; },
                                    std::chrono::seconds (10));
        }
    };
    pump (100);
    flush();
    ASSERT_FALSE (locks().contains ("Morph"));
    for (const bool locked : { true, false, true })
    {
        const int marksBefore = host.dirtyMarks;
        setMorphLock (locked);
        EXPECT_EQ (locks().contains ("Morph"), locked);
        EXPECT_EQ (host.dirtyMarks, marksBefore + 1) << (locked ? "locking" : "unlocking");
    }
    EXPECT_EQ (flush(), std::vector<std::string>()) << "a lock change went to the host as a parameter edit";

    // The host saves, closes the editor and restores the state into a new instance.
    const auto after = save (plugin);
    EXPECT_NE (withoutSaveCounter (after), withoutSaveCounter (before));
    EXPECT_TRUE (locks().contains ("Morph"));

    gui->destroy (plugin);
    gui = nullptr;

    ClapTestHost freshHost;
    const auto* fresh = createFirstPlugin (*sharedModule()->getEntry(), freshHost.clapHost());
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (fresh->init (fresh));
    ClapMemoryIStream in (after, 777);
    EXPECT_TRUE (pluginExtension<clap_plugin_state_t> (fresh, CLAP_EXT_STATE)->load (fresh, &in.stream));
    EXPECT_EQ (withoutSaveCounter (save (fresh)), withoutSaveCounter (after));
    fresh->destroy (fresh);
}

