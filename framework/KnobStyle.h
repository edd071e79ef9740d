// KnobStyle: the look of a knob drawn in code instead of from a picture strip (render mode 1 of
// TorvixKnob). A plain record copied by value into the knob and into every painting call.
//
// Sizes are fractions of the knob's square size f (see VectorKnobFace) unless said otherwise.
// Angles are radians from three o'clock, growing clockwise on screen. Colours are ARGB.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace torvix
{

struct KnobStyle
{
    int size = 70;                               // pixels before the image scale (the frame size)
    float startAngle = 2.3561945f;               // 3 pi / 4: the minimum, lower left
    float endAngle = 7.0685835f;                 // 9 pi / 4: the maximum, lower right (270 degrees)

    bool showTicks = true;
    int tickCount = 25;
    bool ticksClearOfDots = true;                // with end dots, keep the ticks away from the ends
    float tickEndInset = 0.0f;                   // extra proportion kept clear at each end
    float tickOuterRadius = 0.49f;
    float tickLength = 0.048f;
    float tickThickness = 0.014f;                // at least 1 pixel
    float tickHighlight = 0.0f;                  // > 0: ticks up to the value blend this far to the accent
    juce::Colour tickColour { 0xfff4f0e9 };
    juce::Colour tickShadowColour { 0x28000000 };

    bool showEndDots = true;
    float endDotSize = 0.028f;                   // radius
    float endDotRadius = 0.47f;                  // distance from the centre
    juce::Colour endDotColour { 0xffb9aea0 };
    juce::Colour endDotShadowColour { 0x30000000 };

    float faceSize = 0.78f;                      // diameter
    float rimInset = 0.055f;
    float rimThickness = 0.028f;
    juce::Colour faceShadowColour { 0x66000000 };
    juce::Colour faceTopColour { 0xffd8cfc1 };
    juce::Colour faceMiddleColour { 0xffb0a496 };
    juce::Colour faceBottomColour { 0xff49433d };
    juce::Colour rimDarkColour { 0x82000000 };
    juce::Colour rimLightColour { 0x28ffffff };
    juce::Colour faceOutlineColour { 0xb0000000 };
    juce::Colour faceGlossColour { 0x36ffffff };

    bool showRing = true;
    bool ringAsArc = false;                      // arc track with a value arc, else two full circles
    bool ringBipolar = false;                    // the value arc grows from the middle of the scale
    bool ringRoundEnds = true;
    float ringInset = 0.19f;                     // from the face edge
    float ringThickness = 0.044f;                // at least 1 pixel
    juce::Colour ringTrackColour { 0xff151513 };
    juce::Colour accentColour { 0xff156694 };
    juce::Colour reservedColour1 { 0x99000000 }; // kept in the record, not drawn
    juce::Colour glowColour { 0x60d6eeff };      // kept in the record, not drawn

    float capInset = 0.245f;                     // from the face edge
    juce::Colour capTopColour { 0xffb7ab9c };
    juce::Colour capMiddleColour { 0xff9d9183 };
    juce::Colour capBottomColour { 0xff7c7267 };
    juce::Colour capShadowColour { 0x22000000 };
    juce::Colour capRingColour { 0x52000000 };
    juce::Colour capOutlineColour { 0x70000000 };
    juce::Colour capGlossColour { 0x2bffffff };

    bool showValueText = false;
    float textInset = 0.2f;                      // of the area's width and height
    float textHeight = 0.24f;                    // preferred font height, of the area height
    juce::Colour textColour { 0xfff4f0e9 };
    juce::Colour textShadowColour { 0xaa000000 };

    float pointerStart = 0.12f;                  // inner end, distance from the centre
    float pointerLength = 0.28f;
    float pointerThickness = 0.062f;             // at least 2 pixels
    float pointerTickGap = 0.022f;               // between the pointer's outer end and the ticks
    juce::Colour pointerColour { 0xff156694 };
    juce::Colour pointerShadowColour { 0x99000000 };
    juce::Colour pointerCoreColour { 0xff181816 };

    bool showCentreDot = true;
    float centreDotSize = 0.072f;                // radius
    juce::Colour centreDotColour { 0xff156694 };
    juce::Colour centreDotTopColour { 0xff4c463f };
    juce::Colour centreDotBottomColour { 0xff242320 };
    juce::Colour centreDotShadowColour { 0x80000000 };
    juce::Colour centreDotOutlineColour { 0xaa000000 };
};

/** The default style with the accent, pointer and centre-dot colours set to `accent` and a glow
    colour derived from it. [any] */
KnobStyle makeKnobStyle (juce::Colour accent);

} // namespace torvix
