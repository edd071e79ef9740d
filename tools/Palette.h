// Colours shared by the generated pictures: the product's dark greys and its orange accent.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace resgen::palette
{
    // Opaque colours (alpha ff). Being inline const, each has a single definition across every
    // file that includes this header.
    inline const juce::Colour background { 0xff161718 };
    inline const juce::Colour panel { 0xff1e1f1f };
    inline const juce::Colour stoneDark { 0xff1b1c1d };
    inline const juce::Colour stone { 0xff3a3c3e };
    inline const juce::Colour stoneLight { 0xff6a6c6e };
    inline const juce::Colour lightGrey { 0xffd2d2d2 };
    inline const juce::Colour caption { 0xffacb4b8 };
    // The map marker's colour; lightGrey is blended into the knob pointer.
    inline const juce::Colour orange { 0xffe8832a };
    inline const juce::Colour orangeLight { 0xffffb25e };
    inline const juce::Colour sunlight { 0xfffff0d8 };
    inline const juce::Colour blue { 0xff3d93cc };
    inline const juce::Colour green { 0xff6fba72 };
    inline const juce::Colour water { 0xff1a262b };
}
