// Keeps JUCE's GUI side alive for the whole run (as a host process with other plug-ins would)
// and installs an X error handler, as hosts do, so a missing atom under Xvfb is not fatal.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

int main (int argc, char** argv)
{
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
