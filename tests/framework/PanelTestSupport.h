// Helpers for the panel and menu tests: synthetic mouse events, running the message loop while
// fades finish, and saving component snapshots as PNG files for a visual check.
#pragma once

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
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory().getChildFile ("snapshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);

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
} // namespace panel_test
