// Draws a small map of Italy (mainland, Sicily, Sardinia) with one place marked in orange,
// on a transparent background. Pure drawing; any thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace resgen
{
class MapPainter
{
public:
    enum class Place { naples, livorno };

    /** A square map of the given side in pixels. */
    static juce::Image paint (Place place, int size);
};
}
