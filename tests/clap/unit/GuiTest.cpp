/*
 * Checks the CLAP GUI extension the bridge offers on Linux: which window APIs it accepts and how
 * it sizes, scales and resizes the JUCE editor. It also covers how the editor is embedded in a
 * host X11 window and how host context menus become JUCE popup menus. The Gui fixture creates and
 * initialises a plug-in and fetches the extension in SetUp. Most tests then call create with
 * embedded x11 first, because size and hint queries fail without an editor. The editor starts at
 * 1000 by 500, a 2:1 ratio, and the test host collects the resize requests the plug-in sends.
 */
#include "BridgeFixture.h"
#include "MessageLoop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <tuple>

class Gui : public BridgeTest
{
protected:
    using BridgeTest::BridgeTest;

    // A failed ASSERT in SetUp ends SetUp and GoogleTest then skips the test body, so tests may
    // use gui without checking it.
    void SetUp() override
    {
        createAndInit();
        gui = extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; if get_size
    // fails, the zero pair is returned.
    std::pair<uint32_t, uint32_t> size() const
    {
        uint32_t width = 0, height = 0;
        EXPECT_TRUE (gui->get_size (plugin, &width, &height));
        return { width, height };
    }

    const clap_plugin_gui_t* gui = nullptr;
};

// Only embedded x11 is accepted. Other API names, a floating window and a null API name are
// refused by is_api_supported and by create.
TEST_F (Gui, OnlyEmbeddedX11IsSupported)
{
    EXPECT_TRUE (gui->is_api_supported (plugin, "x11", false));
    for (const char* api : { "win32", "cocoa", "wayland" })
    {
        EXPECT_FALSE (gui->is_api_supported (plugin, api, false)) << api;
        EXPECT_FALSE (gui->create (plugin, api, false)) << api;
    }
    EXPECT_FALSE (gui->is_api_supported (plugin, "x11", true));
    EXPECT_FALSE (gui->create (plugin, "x11", true));
    EXPECT_FALSE (gui->create (plugin, nullptr, false));

    uint32_t width = 0, height = 0;
    // With no GUI created, get_size fails and the plug-in reports the misuse to the host's log.
    EXPECT_FALSE (gui->get_size (plugin, &width, &height));
    EXPECT_TRUE (host.logged ("clap_plugin_gui.size() was called without a prior call to clap_plugin_gui.create()"));
}

TEST_F (Gui, AdjustedSizesFitTheHostsAreaAtTwoToOneWithinTheEditorsLimits)
{
    ASSERT_TRUE (gui->create (plugin, "x11", false));
    // The editor's default size at scale 1.
    EXPECT_EQ (size(), std::make_pair (1000u, 500u));

    struct Case
    {
        double scale;
        uint32_t width, height, expectedWidth, expectedHeight;
    };
    // Each case fits the largest 2:1 box in the host's area, then clamps it to the editor's
    // limits. 1200 by 700 gives 1200 by 600, since 600 fits in 700. 800 by 1000 is bound by its
    // width to 800 by 400. 3000 square is capped at 2000 by 1000, and 100 square is raised to 500
    // by 250. At scale 1.5 the limits scale too: 700 square gives 500 by 250 times 1.5, which is
    // 750 by 375.
    const Case cases[] = {
        { 1.0, 1200, 700, 1200, 600 },
        { 1.0, 1001, 501, 1000, 500 },
        { 1.0, 800, 1000, 800, 400 },
        { 1.0, 3000, 3000, 2000, 1000 },
        { 1.0, 100, 100, 500, 250 },
        { 1.5, 1200, 700, 1200, 600 },
        { 1.5, 700, 700, 750, 375 },
    };
    for (const auto& c : cases)
    {
        // The scale persists from one case to the next, so each case sets its own.
        ASSERT_TRUE (gui->set_scale (plugin, c.scale));
        uint32_t width = c.width, height = c.height;
        ASSERT_TRUE (gui->adjust_size (plugin, &width, &height));
        EXPECT_EQ (std::make_pair (width, height), std::make_pair (c.expectedWidth, c.expectedHeight)) << c.width << "x" << c.height << " at " << c.scale;
    }
}

TEST_F (Gui, ResizeHintsOfferBothDirectionsAtTheEditorsRatio)
{
    clap_gui_resize_hints_t hints {};
    // Before create there is no editor, so there are no hints.
    EXPECT_FALSE (gui->get_resize_hints (plugin, &hints));

    ASSERT_TRUE (gui->create (plugin, "x11", false));
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally);
    EXPECT_TRUE (hints.can_resize_vertically);
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    EXPECT_EQ (std::make_pair (hints.aspect_ratio_width, hints.aspect_ratio_height), std::make_pair (2u, 1u));

    // Other fixed ratios become the smallest pair of whole numbers; none, no ratio.
    auto* constrainer = mock->getActiveEditor()->getConstrainer();
    // Fixed ratios are reduced to whole numbers: 16/9 gives 16:9 and 0.75 gives 3:4. A ratio of 0
    // then turns aspect preservation off.
    for (const auto& [ratio, width, height] : { std::tuple { 16.0 / 9.0, 16u, 9u }, std::tuple { 0.75, 3u, 4u } })
    {
        constrainer->setFixedAspectRatio (ratio);
        ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
        EXPECT_EQ (std::make_pair (hints.aspect_ratio_width, hints.aspect_ratio_height), std::make_pair (width, height)) << ratio;
    }
    constrainer->setFixedAspectRatio (0.0);
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_FALSE (hints.preserve_aspect_ratio);

    // A non-resizable editor reports neither direction.
    mock->getActiveEditor()->setResizable (false, false);
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_FALSE (hints.can_resize_horizontally || hints.can_resize_vertically);
}

TEST_F (Gui, ScaleChangesResizeTheEditorAndAskTheHostOnce)
{
    ASSERT_TRUE (gui->create (plugin, "x11", false));
    // Zero, negative, NaN and infinite scales are refused and leave the size unchanged.
    for (const double bad : { 0.0, -1.0, std::nan (""), HUGE_VAL })
        EXPECT_FALSE (gui->set_scale (plugin, bad)) << bad;
    EXPECT_EQ (size(), std::make_pair (1000u, 500u));

    host.resizeRequests.clear();
    // 150 gives the same 1500 by 750 that 1.5 would, so a value of this size is read as a
    // percentage.
    ASSERT_TRUE (gui->set_scale (plugin, 150.0));
    EXPECT_EQ (size(), std::make_pair (1500u, 750u));
    ASSERT_TRUE (gui->set_scale (plugin, 2.0));
    EXPECT_EQ (size(), std::make_pair (2000u, 1000u));
    // Each accepted scale produced exactly one request carrying the new size, in order.
    EXPECT_EQ (host.resizeRequests, (std::vector<std::pair<uint32_t, uint32_t>> { { 1500, 750 }, { 2000, 1000 } }));
}

TEST_F (Gui, AnEditorResizingItselfGivesOneRequestToTheHost)
{
    ASSERT_TRUE (gui->create (plugin, "x11", false));
    host.resizeRequests.clear();
    // A setSize from the editor side becomes one host request, and get_size then reports the new
    // size.
    mock->getActiveEditor()->setSize (1200, 600);
    EXPECT_EQ (host.resizeRequests, (std::vector<std::pair<uint32_t, uint32_t>> { { 1200, 600 } }));
    EXPECT_EQ (size(), std::make_pair (1200u, 600u));

    // set_size from the host resizes the editor and adds no request of its own to the host.
    ASSERT_TRUE (gui->set_size (plugin, 1400, 700));
    EXPECT_EQ (mock->getActiveEditor()->getWidth(), 1400);
    EXPECT_EQ (host.resizeRequests.size(), 1u);
}

TEST_F (Gui, ShowNeedsAParentAndDestroyRemovesTheEditor)
{
    ASSERT_TRUE (gui->create (plugin, "x11", false));
    // show fails while the editor has no parent window.
    EXPECT_FALSE (gui->show (plugin));

    clap_window_t nullWindow { "x11", {} };
    nullWindow.x11 = 0;
    // A zero X11 window and a null window pointer are both refused as parents.
    EXPECT_FALSE (gui->set_parent (plugin, &nullWindow));
    EXPECT_FALSE (gui->set_parent (plugin, nullptr));
    EXPECT_FALSE (gui->show (plugin));

    // destroy removes the editor from the processor, and show fails again afterwards.
    gui->destroy (plugin);
    EXPECT_EQ (mock->getActiveEditor(), nullptr);
    EXPECT_FALSE (gui->show (plugin));
}

TEST_F (Gui, EmbedsTheEditorInTheHostsX11Window)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        // Without a display the parenting fails cleanly.
        ASSERT_TRUE (gui->create (plugin, "x11", false));
        clap_window_t window { "x11", {} };
        window.x11 = 1;
        EXPECT_FALSE (gui->set_parent (plugin, &window));
        GTEST_SKIP() << "no X display";
    }

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    // The parent is 1000 by 500, the editor's default size, so the whole editor lies inside the
    // area read back below.
    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 500, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);

    ASSERT_TRUE (gui->create (plugin, "x11", false));
    clap_window_t window { "x11", {} };
    window.x11 = parent;
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    EXPECT_TRUE (gui->show (plugin));

    // Let JUCE map and paint the editor. Without a compositor XGetImage reads what is on screen,
    // and other tests may map windows on the same display at the same place: raise ours and look
    // again until nothing covers it.
    int red = 0, editor = 0;
    // Samples every fifth pixel of the parent in both directions, counting pure red pixels and
    // pixels in the editor's dark blue. It succeeds once some editor pixels show and none are red.
    const auto look = [&]
    {
        red = editor = 0;
        if (auto* image = XGetImage (display, parent, 0, 0, 1000, 500, AllPlanes, ZPixmap))
        {
            for (int y = 0; y < 500; y += 5)
                for (int x = 0; x < 1000; x += 5)
                {
                    // Keeps only the low 24 bits so the pixel compares with the RGB values below,
                    // without an alpha part.
                    const auto pixel = XGetPixel (image, x, y) & 0xffffff;
                    red += pixel == 0xff0000 ? 1 : 0;
                    editor += pixel == (juce::Colours::darkblue.getARGB() & 0xffffff) ? 1 : 0;
                }
            XDestroyImage (image);
        }
        return editor > 0 && red == 0;
    };
    const auto raiseAndPump = [&]
    {
        XRaiseWindow (display, parent);
        XSync (display, False);
        host.pumpMainThread();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    };
    testsupport::pumpUntil (raiseAndPump, look);
    // The counts from the last look are checked separately, so a failure names the condition that
    // did not hold.
    EXPECT_EQ (red, 0);
    EXPECT_GT (editor, 0) << "the editor was not drawn";

    ::Window root, parentOfParent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree (display, parent, &root, &parentOfParent, &children, &count);
    // The parent has exactly one child, the embedded editor, and its X size equals what get_size
    // reports.
    ASSERT_EQ (count, 1u);
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, children[0], &attributes);
    EXPECT_EQ (std::make_pair ((uint32_t) attributes.width, (uint32_t) attributes.height), size());
    // XQueryTree allocates the children array, which Xlib requires to be released with XFree.
    XFree (children);

    gui->destroy (plugin);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}

TEST_F (Gui, EventsXlibHasAlreadyReadAreHandledAtTheNextTimerTick)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    ASSERT_TRUE (gui->create (plugin, "x11", false));
    // JUCE's own X connection is taken, the one whose descriptor the host polls, not a new
    // connection.
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    // Several pumps first empty what JUCE has queued since the editor was created, so the queue
    // can be counted from zero.
    for (int i = 0; i < 5; ++i)
        host.pumpMainThread();

    // An event Xlib read while waiting for a reply sits in its queue and leaves the connection
    // unreadable, so the host's descriptor poll never reports it.
    XEvent event {};
    // A PropertyNotify for no window is put back into Xlib's queue without touching the socket,
    // leaving exactly one queued event.
    event.type = PropertyNotify;
    event.xproperty.window = None;
    XPutBackEvent (display, &event);
    ASSERT_EQ (XEventsQueued (display, QueuedAlready), 1);

    // One main-thread pump must dispatch the event even though the descriptor never became
    // readable.
    host.pumpMainThread();
    EXPECT_EQ (XEventsQueued (display, QueuedAlready), 0);
}

class ContextMenu : public Gui
{
protected:
    using Gui::Gui;

    // Creates the editor and asks its host context for the menu of the given parameter. The result
    // is null when the host cannot provide a menu.
    std::unique_ptr<juce::HostProvidedContextMenu> menuFor (const juce::AudioProcessorParameter* parameter)
    {
        EXPECT_TRUE (gui->create (plugin, "x11", false));
        return mock->getActiveEditor()->getHostContext()->getContextMenuForParameter (parameter);
    }
};

TEST_F (ContextMenu, HostItemsBecomeAPopupMenuWhoseItemsPerformHostActions)
{
    // The host offers a title, an enabled entry with action 3, a disabled entry with action 4, a
    // separator and a ticked check entry with action 5.
    host.menuItems = { { CLAP_CONTEXT_MENU_ITEM_TITLE, "Wet" },
                       { CLAP_CONTEXT_MENU_ITEM_ENTRY, "Show automation", true, false, 3 },
                       { CLAP_CONTEXT_MENU_ITEM_ENTRY, "Unavailable", false, false, 4 },
                       { CLAP_CONTEXT_MENU_ITEM_SEPARATOR, "" },
                       { CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY, "Locked", true, true, 5 } };
    auto menu = menuFor (mock->wet);
    ASSERT_NE (menu, nullptr);
    const auto popup = menu->getEquivalentPopupMenu();

    std::vector<const juce::PopupMenu::Item*> entries;
    // The title and the separator carry item id 0 and are skipped, leaving the three selectable
    // items.
    for (juce::PopupMenu::MenuItemIterator it (popup); it.next();)
        if (it.getItem().itemID != 0)
            entries.push_back (&it.getItem());
    ASSERT_EQ (entries.size(), 3u);
    // JUCE ids are numbered from 1 in menu order, apart from the host's action ids; each item's
    // action carries the host id.
    EXPECT_EQ (entries[0]->itemID, 1);
    EXPECT_EQ (entries[0]->text, "Show automation");
    EXPECT_EQ (entries[1]->itemID, 2);
    EXPECT_FALSE (entries[1]->isEnabled);
    EXPECT_TRUE (entries[2]->isTicked);

    // Running the first item's action performs host action 3.
    entries[0]->action();
    EXPECT_EQ (host.performedActions, std::vector<clap_id> { 3 });

    // Showing the native menu asks the host to pop up its own menu at that position.
    menu->showNativeMenu ({ 12, 34 });
    EXPECT_EQ (host.popups, (std::vector<std::pair<int, int>> { { 12, 34 } }));
}

TEST_F (ContextMenu, NestedSubmenusKeepTheirLabels)
{
    // The third END_SUBMENU has no matching begin. The menu must still hold Outer with Inner
    // nested inside it, and nothing after Outer.
    host.menuItems = { { CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU, "Outer" },
                       { CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU, "Inner" },
                       { CLAP_CONTEXT_MENU_ITEM_ENTRY, "Deep", true, false, 9 },
                       { CLAP_CONTEXT_MENU_ITEM_END_SUBMENU, "" },
                       { CLAP_CONTEXT_MENU_ITEM_END_SUBMENU, "" },
                       { CLAP_CONTEXT_MENU_ITEM_END_SUBMENU, "" } };
    const auto popup = menuFor (nullptr)->getEquivalentPopupMenu();

    juce::PopupMenu::MenuItemIterator outer (popup);
    ASSERT_TRUE (outer.next());
    EXPECT_EQ (outer.getItem().text, "Outer");
    ASSERT_NE (outer.getItem().subMenu, nullptr);
    juce::PopupMenu::MenuItemIterator inner (*outer.getItem().subMenu);
    ASSERT_TRUE (inner.next());
    EXPECT_EQ (inner.getItem().text, "Inner");
    ASSERT_NE (inner.getItem().subMenu, nullptr);
    // Outer is the only top-level item.
    EXPECT_FALSE (outer.next());
}

class ContextMenuOfPartialHost : public ContextMenu
{
protected:
    // The options pass through the inherited constructors to BridgeTest, so the host is built with
    // a partial context-menu extension.
    ContextMenuOfPartialHost() : ContextMenu (partialMenuHost()) {}

    static HostOptions partialMenuHost()
    {
        HostOptions options;
        options.contextMenu = HostExtension::partial;
        return options;
    }
};

TEST_F (ContextMenuOfPartialHost, GivesNoMenuAndAReport)
{
    // A partial context-menu extension gives no menu at all, and the plug-in logs the reason to
    // the host.
    EXPECT_EQ (menuFor (mock->wet), nullptr);
    EXPECT_TRUE (host.logged ("clap_host_context_menu is partially implemented"));
}
