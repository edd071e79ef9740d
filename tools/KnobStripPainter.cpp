/*
 * Renders a knob's strip one frame at a time: paint allocates a single transparent image tall
 * enough for numFrames square frames, clips the shared Graphics to each frame in turn and passes
 * that frame's rectangle and value proportion to paintFrame. paintFrame then draws the track, the
 * value arc, the face and the pointer centred in that rectangle. Frame 0 gets proportion 0 and the
 * last frame gets 1, so with 129 frames, frame 64 is 0.5 and points straight up.
 */
#include "KnobStripPainter.h"
#include "Palette.h"

namespace resgen
{
namespace
{
    // With 0 at twelve o'clock, -0.75 pi and 0.75 pi leave a 90 degree gap at the bottom, which
    // gives the 270 degree sweep.
    constexpr float startAngle = -0.75f * juce::MathConstants<float>::pi; // juce::Path arcs: 0 is up, clockwise
    constexpr float endAngle = 0.75f * juce::MathConstants<float>::pi;
}

juce::Image KnobStripPainter::paint (int frameSize, juce::Colour accent)
{
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * numFrames, true, juce::SoftwareImageType());
    juce::Graphics g (strip);
    for (int i = 0; i < numFrames; ++i)
    {
        // Clipping to the frame keeps the renderer's scratch tables frame-sized, not strip-sized.
        auto area = juce::Rectangle<int> (0, i * frameSize, frameSize, frameSize);
        // Restoring the saved state at the end of each iteration means every reduceClipRegion
        // starts from the whole strip, not from the previous frame's clip, which would leave an
        // empty intersection.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        // Dividing by numFrames - 1 makes the last frame exactly 1, so numFrames must stay above
        // 1.
        paintFrame (g, area.toFloat(), (float) i / (float) (numFrames - 1), accent);
    }
    return strip;
}

void KnobStripPainter::paintFrame (juce::Graphics& g, juce::Rectangle<float> area, float proportion, juce::Colour accent)
{
    auto size = area.getWidth();
    auto centre = area.getCentre();
    // Linear map from value to angle. For example, 0.25 gives -0.75 pi + 0.25 x 1.5 pi = -0.375
    // pi, up and to the left.
    auto angle = startAngle + proportion * (endAngle - startAngle);

    // Value track and arc just inside the frame.
    auto arcRadius = size * 0.42f;
    auto arcThickness = size * 0.055f;
    juce::PathStrokeType arcStroke (arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (juce::Colour (0xff0e0f10));
    g.strokePath (track, arcStroke);

    // At 0 the value arc would have no length, but its rounded caps would still draw an accent
    // dot, so only the dark track is drawn.
    if (proportion > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, angle, true);
        // A double-width faint stroke under the solid one gives the arc a glow.
        g.setColour (accent.withAlpha (0.25f));
        g.strokePath (value, juce::PathStrokeType (arcThickness * 2.0f, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
        g.setColour (accent);
        g.strokePath (value, arcStroke);
    }

    // Face: drop shadow, body with a light from above, thin rim.
    auto faceRadius = size * 0.33f;
    auto face = juce::Rectangle<float> (faceRadius * 2.0f, faceRadius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shadow is the face moved down by 2.5% of the frame and grown by 1%. It is drawn first so
    // the body hides all of it but the lower edge.
    g.fillEllipse (face.translated (0.0f, size * 0.025f).expanded (size * 0.01f));

    juce::ColourGradient body (juce::Colour (0xff4a4c4f), centre.x, face.getY(),
                               juce::Colour (0xff1a1b1c), centre.x, face.getBottom(), false);
    body.addColour (0.5, juce::Colour (0xff2c2e30));
    g.setGradientFill (body);
    g.fillEllipse (face);

    auto cap = face.reduced (faceRadius * 0.16f);
    juce::ColourGradient capFill (juce::Colour (0xff303234), centre.x, cap.getY(),
                                  juce::Colour (0xff242627), centre.x, cap.getBottom(), false);
    g.setGradientFill (capFill);
    g.fillEllipse (cap);

    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // Rims are at least 1 pixel wide so small frames keep them.
    g.drawEllipse (face.reduced (0.5f), juce::jmax (1.0f, size * 0.01f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (face, juce::jmax (1.0f, size * 0.012f));

    // Pointer from near the centre towards the rim.
    auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
    auto inner = centre + direction * (faceRadius * 0.35f);
    auto outer = centre + direction * (faceRadius * 0.86f);
    auto pointerWidth = juce::jmax (2.0f, size * 0.045f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The same line, one pixel lower in translucent black, is the pointer's shadow.
    g.drawLine ({ inner.translated (0.0f, 1.0f), outer.translated (0.0f, 1.0f) }, pointerWidth);
    g.setColour (accent.interpolatedWith (palette::lightGrey, 0.25f));
    g.drawLine ({ inner, outer }, pointerWidth);
}
}
