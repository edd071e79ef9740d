// An X display and a parent window for an embedded editor, when there is a display (DISPLAY
// set); otherwise both stay null and the editor is only created. Main thread only.
#pragma once

#include <X11/Xlib.h>

#include <cstdlib>

struct ParentWindow
{
    ParentWindow()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;
        // Without a window manager JUCE touches atoms that do not exist; hosts install a handler.
        XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 500, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~ParentWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    ParentWindow (const ParentWindow&) = delete;
    ParentWindow& operator= (const ParentWindow&) = delete;

    ::Display* display = nullptr;
    ::Window window = 0;
};
