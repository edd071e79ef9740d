// RoundedBoxWithSeparator: a rounded frame split into an upper area and a lower strip by a dark
// line; the window uses it around a picture (transparent upper area) with a choice box in the
// strip. Decoration only: takes no clicks. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RoundedBoxWithSeparator : public juce::Component
{
public:
    RoundedBoxWithSeparator();

    void paint (juce::Graphics&) override;

    int cornerSize = 3;
    int stripHeight = 30;   // pixels of the lower strip
    juce::Colour topFillColour { 0xff1f2020 };
    juce::Colour innerOutlineColour { 0xff000000 };
    juce::Colour outerOutlineColour { juce::Colour (0xff232526).darker (0.1f) };
    juce::Colour stripFillColour { 0x00000000 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedBoxWithSeparator)
};
