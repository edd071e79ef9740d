// Runs the editor tests with a JUCE message manager on the main thread, as a host's main thread
// is for the plug-in, and with an X error handler, as hosts install one, so that a missing atom
// under Xvfb (no window manager) is not fatal when a test puts the editor on the desktop.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

int main (int argc, char** argv)
{
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
