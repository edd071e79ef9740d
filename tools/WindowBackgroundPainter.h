// Draws the editor window's background at double resolution: the dark window body and the
// slightly lighter top bar of 46 base pixels with its lower edge. Pure drawing; any thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace resgen
{
class WindowBackgroundPainter
{
public:
    static juce::Image paint (int width, int height);
};
}
