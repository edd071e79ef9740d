// torvix::TorvixTopBox: the rounded box behind groups of top-bar controls. It draws exactly like
// torvix::RoundedBox but is not buffered, since the top bar repaints around it anyway.
// Decoration only: takes no clicks. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvix
{

class TorvixTopBox : public juce::Component
{
public:
    TorvixTopBox();

    void paint (juce::Graphics&) override;

    int cornerSize = 3;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour innerOutlineColour { 0xff000000 };
    juce::Colour outerOutlineColour { juce::Colour (0xff232526).darker (0.1f) };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvixTopBox)
};

} // namespace torvix
