// Draws the top-bar command icons at double resolution (normal "off" and pressed "on"
// pictures) and the small lock badges shown on locked controls. Pure drawing; any thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace resgen
{
class IconPainter
{
public:
    enum class Icon { previous, next, save, remove, random, bell, more, bypass };

    /** The icon at its picture size (previous/next 42 x 24, save/delete/random 62 x 50, the others 40 x 40). */
    static juce::Image paint (Icon icon, bool on);

    /** A 26 x 26 padlock, closed or open, shown at 13 x 13. */
    static juce::Image paintLockBadge (bool locked);

    static juce::Rectangle<int> pictureSize (Icon icon);

private:
    static juce::Path shapeOf (Icon icon, juce::Rectangle<float> area);
};
}
