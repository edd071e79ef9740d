/*
 * Builds a knob style from the defaults, tinting the pointer, centre dot and accent with one
 * colour.
 */
#include "KnobStyle.h"

namespace torvix
{

KnobStyle makeKnobStyle (juce::Colour accent)
{
    KnobStyle style;
    style.accentColour = accent;
    style.pointerColour = accent;
    style.centreDotColour = accent;
    style.glowColour = accent.brighter (0.8f).withAlpha (0.4f);
    return style;
}

} // namespace torvix
