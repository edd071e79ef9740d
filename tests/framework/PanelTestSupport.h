// Helpers for the panel and menu tests: synthetic mouse events, running the message loop while
// fades finish, saving component snapshots as PNG files for a visual check, and a stand-in for
// the editor window that holds an overlay.
#pragma once

#include "MessageLoop.h"
#include "TestAudioFiles.h"
#include "TorvixLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace panel_test
{
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position,
                                      juce::ModifierKeys mods = {}, juce::Component* originator = nullptr)
{
    const auto now = juce::Time::getCurrentTime();
    const auto at = position.toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, originator != nullptr ? originator : &component, now, at, now, 1, false };
}

inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Writes the picture next to the test executable, under "snapshots", and returns the file.
inline juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory().getChildFile ("snapshots").getChildFile (name + ".png");
    testfiles::writeImage (file, image);
    return file;
}

// A stand-in for the editor window: a dark backdrop with a few light shapes, so that overlays
// drawn on top of it can be judged.
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1e1f21));
        g.setColour (juce::Colour (0xff2c2e31));
        g.fillRect (0, 0, getWidth(), 46);
        g.setColour (juce::Colour (0xff6d7378));
        for (int x = 40; x < getWidth(); x += 160)
            g.fillEllipse ((float) x, 200.0f, 90.0f, 90.0f);
    }
};

// The editor window as an overlay sees it: a 1000 x 500 backdrop with the product's
// look-and-feel. Declare it before the overlay, so that the overlay goes first.
struct OverlayStage
{
    ~OverlayStage() { backdrop.setLookAndFeel (nullptr); }

    // Adds the overlay as a hidden child covering the whole window.
    void hold (juce::Component& overlay)
    {
        backdrop.setLookAndFeel (&lookAndFeel);
        backdrop.setSize (1000, 500);
        backdrop.addChildComponent (overlay);
        overlay.setBounds (backdrop.getLocalBounds());
    }

    // The whole window at twice its size.
    juce::Image snapshot() { return backdrop.createComponentSnapshot (backdrop.getLocalBounds(), true, 2.0f); }

    torvix::TorvixLookAndFeel lookAndFeel;
    Backdrop backdrop;
};
} // namespace panel_test
