// VectorKnobFace: draws a knob in code from a KnobStyle (render mode 1 of TorvixKnob): a tick
// scale with two end dots, a shaded face with rim and gloss, a value ring, a cap, a pointer, a
// centre dot and, optionally, the value as text. Stateless; the geometry is exposed so that it
// can be checked without looking at pixels. [message] for drawing, [any] for the geometry.
#pragma once

#include "KnobStyle.h"

#include <optional>
#include <vector>

namespace torvix
{

class VectorKnobFace
{
public:
    struct Geometry
    {
        float f = 0.0f;                          // square size every style fraction refers to
        float cx = 0.0f, cy = 0.0f;              // centre
        juce::Rectangle<float> face, ring, cap;
        float tickOuter = 0.0f, tickInner = 0.0f, tickThickness = 0.0f;
        float pointerThickness = 0.0f;
        std::vector<float> tickPositions;        // proportion along the sweep of each tick
    };

    struct Arc
    {
        float from = 0.0f, to = 0.0f;            // style angles (from three o'clock, clockwise)
    };

    /** The layout of a face in the area (x, y, w, h). */
    static Geometry computeGeometry (const KnobStyle& style, float x, float y, float w, float h);

    /** The value arc of an arc ring at proportion p, or none when nothing is drawn. */
    static std::optional<Arc> valueArc (const KnobStyle& style, float p);

    /** Draws the face at proportion p; a disabled face at half alpha. Nothing for an empty area. */
    static void drawFace (juce::Graphics& g, const KnobStyle& style, bool enabled,
                          float x, float y, float w, float h, float p);

    /** The font height the value text uses in an area of w x h, or 0 when no text fits. */
    static float valueTextHeight (const KnobStyle& style, float w, float h);

    /** Draws the value text centred in the area. `font` and `fontHeight` cache the knob's drawing
        font: the font is re-derived only when the height changes by more than 0.05. */
    static void drawValueText (juce::Graphics& g, const KnobStyle& style, const juce::String& text, bool enabled,
                               float x, float y, float w, float h, juce::Font& font, float& fontHeight);
};

} // namespace torvix
