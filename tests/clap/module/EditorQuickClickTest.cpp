// Clicks with no hold (a touchpad's tap, `xdotool click`) on the built Quirvale.clap's editor in
// a host window: real X events from the XTest extension, press and release back to back, for
// either hand (the maker-wide left-handed setting written before the plug-in starts). A plain
// click toggles a button or makes one knob gesture; a menu click changes nothing and opens the
// control's lock menu. Skips without a display, without XTest or without the module.
#include "EditorInHostWindow.h"

#include <X11/Xutil.h>

namespace
{
struct Place
{
    int x, y;
};

class EditorQuickClick : public EditorInHostWindow, public testing::WithParamInterface<bool>
{
protected:
    bool leftHanded() const { return GetParam(); }

    // Read by the plug-in when it starts, as a user's earlier choice in the options menu.
    void beforePluginStarts() override
    {
        if (! leftHanded())
            return;
        const auto settings = dataHome.getFolder().getChildFile ("Orvalis/Settings/Orvalis.ovs");
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.replaceWithText ("<ORVALIS_GLOBAL_SETTINGS OV-LHMouse=\"1\"/>\n"));
    }

    void SetUp() override
    {
        EditorInHostWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE (openEditor());
        flush();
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
