// Draws a knob as a vertical picture strip: frame i shows the knob at value i / (frames - 1),
// swept over 270 degrees from lower left to lower right. Dark face, grey track and a value arc
// and pointer in the knob's accent colour. Pure drawing; safe on any thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace resgen
{
class KnobStripPainter
{
public:
    static constexpr int numFrames = 129;

    /** A strip of numFrames square frames of frameSize pixels, stacked top to bottom. */
    static juce::Image paint (int frameSize, juce::Colour accent);

private:
    static void paintFrame (juce::Graphics& g, juce::Rectangle<float> area, float proportion, juce::Colour accent);
};
}
