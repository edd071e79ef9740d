// Real pointer events for tests on an X display (Xvfb in CI) through the XTest extension, on a
// connection of its own. While the object lives it holds a lock on the display's pointer, so that
// test programs run side by side (ctest -j on one display) never move the one pointer at once.
// Without DISPLAY or without XTest, isAvailable() is false and nothing is locked.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

class XTestPointer
{
public:
    XTestPointer()
    {
        const char* name = std::getenv ("DISPLAY");
        if (name == nullptr || *name == 0)
            return;

        display = XOpenDisplay (nullptr);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (display != nullptr && ! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
        {
            XCloseDisplay (display);
            display = nullptr;
        }
        if (display == nullptr)
            return;

        std::string file = "quirvale-pointer-";
        for (const char* c = name; *c != 0; ++c)
            file += std::isalnum ((unsigned char) *c) ? *c : '_';
        const auto path = std::filesystem::temp_directory_path() / (file + ".lock");
        lockFile = ::open (path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lockFile >= 0)
            ::flock (lockFile, LOCK_EX);
    }

    ~XTestPointer()
    {
        if (display != nullptr)
        {
            // Leave no button held for whoever takes the pointer next.
            for (unsigned int button : { 1u, 2u, 3u })
                XTestFakeButtonEvent (display, button, False, CurrentTime);
            XSync (display, False);
            XCloseDisplay (display);
        }
        if (lockFile >= 0)
        {
            ::flock (lockFile, LOCK_UN);
            ::close (lockFile);
        }
    }

    XTestPointer (const XTestPointer&) = delete;
    XTestPointer& operator= (const XTestPointer&) = delete;

    bool isAvailable() const noexcept { return display != nullptr; }
    ::Display* getDisplay() const noexcept { return display; }

    int screenWidth() const { return DisplayWidth (display, DefaultScreen (display)); }
    int screenHeight() const { return DisplayHeight (display, DefaultScreen (display)); }

    void moveTo (int x, int y)
    {
        XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
        XFlush (display);
    }

    void setButton (unsigned int button, bool down)
    {
        XTestFakeButtonEvent (display, button, down ? True : False, CurrentTime);
        XFlush (display);
    }

    /** A click with no hold: press and release sent back to back in one request batch, as
        `xdotool click` and a touchpad's tap send them. By the time the application reads the
        press, the server has released the button already. */
    void clickWithoutHold (unsigned int button)
    {
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XTestFakeButtonEvent (display, button, False, CurrentTime);
        XFlush (display);
    }

    /** The window at the pointer among the root's children (a top-level window when no window
        manager reparents them), 0 for none. */
    ::Window topLevelUnderPointer() const
    {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return child;
    }

    /** The window's ancestor among the root's children (the window itself without a window
        manager, its frame with one). */
    ::Window topLevelOf (::Window window) const
    {
        for (;;)
        {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
                return 0;
            if (children != nullptr)
                XFree (children);
            if (parent == 0 || parent == root)
                return window;
            window = parent;
        }
    }

    /** Whether the window is mapped and viewable. */
    bool isViewable (::Window window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

private:
    ::Display* display = nullptr;
    int lockFile = -1;
};
