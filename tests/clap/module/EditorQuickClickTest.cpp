// Clicks with no hold (a touchpad's tap, `xdotool click`) on the built Quirvale.clap's editor in
// a host window: real X events from the XTest extension, press and release back to back, for
// either hand (the maker-wide left-handed setting written before the plug-in starts). A plain
// click toggles a button or makes one knob gesture; a menu click changes nothing and opens the
// control's lock menu. Skips without a display, without XTest or without the module.
#include <gtest/gtest.h>

#include "ClapMemoryStreams.h"
#include "ClapModule.h"
#include "ClapPluginHandle.h"
#include "ClapTestHost.h"
#include "MessageLoop.h"
#include "SharedModule.h"
#include "TemporaryDataHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "XTestPointer.h"

#include <X11/Xutil.h>

#include <chrono>
#include <map>
#include <thread>

namespace
{
struct Place
{
    int x, y;
};

class EditorQuickClick : public testing::TestWithParam<bool>
{
protected:
    bool leftHanded() const { return GetParam(); }

    void SetUp() override
    {
        auto& module = sharedModule();
        if (module == nullptr)
            GTEST_SKIP() << sharedModulePath << " is not built";
        if (! pointer.isAvailable())
            GTEST_SKIP() << "no X display with the XTest extension";

        // Read by the plug-in when it starts, as a user's earlier choice in the options menu.
        if (leftHanded())
        {
            const auto settings = dataHome.getFolder().getChildFile ("Orvalis/Settings/Orvalis.ovs");
            ASSERT_TRUE (settings.getParentDirectory().createDirectory());
            ASSERT_TRUE (settings.replaceWithText ("<ORVALIS_GLOBAL_SETTINGS OV-LHMouse=\"1\"/>\n"));
        }

        // The same place as the end-to-end test's host window: the pointer lock keeps the two apart.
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

        gui = pluginExtension<clap_plugin_gui_t> (plugin, CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
        ASSERT_TRUE (gui->create (plugin, "x11", false));
        clap_window_t parent { "x11", {} };
        parent.x11 = window;
        ASSERT_TRUE (gui->set_parent (plugin, &parent));
        ASSERT_TRUE (gui->show (plugin));
        ASSERT_TRUE (waitFor ([this] { return editorIsViewable(); }));
        pump (300);
        flush();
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
    bool waitFor (Condition condition)
    {
        return testsupport::pumpUntil ([this] { pump (10); }, condition);
    }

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
    void clickWithoutHold (Place at, unsigned int xButton)
    {
        pointer.moveTo (origin.x + at.x, origin.y + at.y);
        pump (50);
        pointer.clickWithoutHold (xButton);
    }

    // The colour shown at a place of the editor, as the display has it.
    unsigned long pixelAt (Place at)
    {
        auto* image = XGetImage (display, window, at.x, at.y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        return pixel;
    }

    // A click with a hold, as a mouse gives it: for a menu item or an empty place.
    void clickWithHold (Place at)
    {
        pointer.moveTo (origin.x + at.x, origin.y + at.y);
        pump (200);
        pointer.setButton (1, true);
        pump (60);
        pointer.setButton (1, false);
        pump (300);
    }

    // The names of the locked parameters, from the state the host saves.
    juce::String locks()
    {
        ClapMemoryOStream out (4096);
        EXPECT_TRUE (pluginExtension<clap_plugin_state_t> (plugin, CLAP_EXT_STATE)->save (plugin, &out.stream));
        auto xml = juce::AudioProcessor::getXmlFromBinary (out.bytes.data(), (int) out.bytes.size());
        return xml != nullptr ? xml->getStringAttribute ("ParameterLock") : juce::String ("<not a state>");
    }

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

    static constexpr int originY = 520;
    XTestPointer pointer;   // first: holds the display's pointer until the test is over
    TemporaryDataHome dataHome;
    Place origin { 0, 0 };
    ClapTestHost host;
    ::Display* display = nullptr;
    ::Window window = 0;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    std::map<std::string, clap_id> ids;
};

struct Target
{
    const char* name;   // the parameter
    Place centre;
    const char* kind;
    Place lockItem;   // "Lock" in the menu opened at the centre: a menu opens where its section has room
};

const Target bypass { "Bypass", { 964, 22 }, "top-bar button", {} };
const Target lfoEnable { "LFO Enable", { 108, 317 }, "header button", {} };
const Target lfoSync { "LFO Sync", { 192, 317 }, "header button", { 240, 254 } };
const Target gestureEnable { "Gesture Enable", { 797, 62 }, "header button", { 740, 74 } };
const Target midSide { "Mid Side", { 151, 236 }, "switch", { 191, 250 } };
const Target decay { "Decay", { 649, 425 }, "knob", {} };
} // namespace

TEST_P (EditorQuickClick, PlainClicksActAndMenuClicksOpenTheLockMenu)
{
    const unsigned int plainButton = leftHanded() ? 3 : 1, menuButton = leftHanded() ? 1 : 3;
    const std::string hand = leftHanded() ? "left-handed" : "right-handed";

    // Plain clicks: each button toggles, as one gesture of its own.
    for (const auto& target : { bypass, lfoEnable, midSide })
    {
        const auto before = value (target.name);
        clickWithoutHold (target.centre, plainButton);
        EXPECT_TRUE (waitFor ([&] { return value (target.name) != before; })) << target.kind << " " << target.name << ", " << hand;
        const std::string name = target.name;
        EXPECT_EQ (flush(), (std::vector<std::string> { "begin " + name, "value " + name, "end " + name })) << hand;
    }

    // A plain click on a knob grabs it: a gesture that begins and ends without a value.
    std::vector<std::string> events;
    clickWithoutHold (decay.centre, plainButton);
    EXPECT_TRUE (waitFor ([&] {
        const auto more = flush();
        events.insert (events.end(), more.begin(), more.end());
        return ! events.empty() && events.back() == "end Decay";
    })) << hand;
    EXPECT_EQ (events, (std::vector<std::string> { "begin Decay", "end Decay" })) << hand;

    // Menu clicks change nothing and open the lock menu, whose first item, "Lock", locks the control.
    ASSERT_FALSE (locks().contains ("Gesture Enable") || locks().contains ("LFO Sync") || locks().contains ("Mid Side"));
    for (const auto& target : { gestureEnable, lfoSync, midSide })
    {
        const auto before = value (target.name);
        const auto underTheItem = pixelAt (target.lockItem);
        clickWithoutHold (target.centre, menuButton);
        ASSERT_TRUE (waitFor ([&] { return pixelAt (target.lockItem) != underTheItem; }))
            << "no menu on the " << target.kind << " " << target.name << ", " << hand;
        pump (300);
        EXPECT_EQ (value (target.name), before) << target.kind << " " << target.name << ", " << hand;
        EXPECT_EQ (flush(), std::vector<std::string>()) << target.kind << " " << target.name << ", " << hand;

        clickWithHold (target.lockItem);
        EXPECT_TRUE (waitFor ([&] { return locks().contains (target.name); }))
            << "its first item is not \"Lock\": " << target.kind << " " << target.name << ", " << hand;
        EXPECT_EQ (value (target.name), before) << target.kind << " " << target.name << ", " << hand;
    }

    // The knob's menu starts with "Edit Value"; here only its press is checked: nothing moves.
    clickWithoutHold (decay.centre, menuButton);
    pump (500);
    EXPECT_EQ (flush(), std::vector<std::string>()) << "knob, " << hand;
    clickWithHold ({ 760, 22 });   // the empty top bar: closes the menu
}

INSTANTIATE_TEST_SUITE_P (BothHands, EditorQuickClick, testing::Values (false, true),
                          [] (const testing::TestParamInfo<bool>& info) { return info.param ? "LeftHanded" : "RightHanded"; });
