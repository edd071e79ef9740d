// torvix::RoundedBox: a filled rounded rectangle with a dark inner outline and a lighter outer
// outline that shows as a thin line under the bottom edge; the frame behind a group of controls.
// Decoration only: takes no clicks. Threads: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvix
{

class RoundedBox : public juce::Component
{
public:
    RoundedBox();

    void paint (juce::Graphics&) override;

    /** Paints the box as RoundedBox and TorvixTopBox draw it. [message] */
    static void paintBox (juce::Graphics&, float width, float height, int cornerSize,
                          juce::Colour fill, juce::Colour innerOutline, juce::Colour outerOutline);

    int cornerSize = 3;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour innerOutlineColour { 0xff000000 };
    juce::Colour outerOutlineColour { juce::Colour (0xff232526).darker (0.1f) };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedBox)
};

} // namespace torvix
