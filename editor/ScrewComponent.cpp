/*
 * Draws a screw head in the centred square of the shorter side d: a dark disc, a top-lit gradient
 * and a dark rim, then a cross slot rotated by angle about the centre, with a faint highlight
 * shifted up. Every size is a fraction of d, so the screw keeps its proportions at any size.
 */
#include "ScrewComponent.h"

void ScrewComponent::paint (juce::Graphics& g)
{
    const auto d = (float) juce::jmin (getWidth(), getHeight());
    const auto cx = (float) getWidth() * 0.5f;
    const auto cy = (float) getHeight() * 0.5f;
    const float inset = 0.04f * d;
    // The disc is inset by 4% of d on each side; with d = 20 the diameter is 20 - 1.6 = 18.4
    // pixels.
    const float diameter = juce::jmax (0.0f, d - 2.0f * inset);
    const juce::Rectangle<float> disc (cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter);

    g.setColour (juce::Colour::fromRGB (35, 35, 35));
    g.fillEllipse (disc);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.1f), cx, cy - 0.35f * diameter,
                                             juce::Colours::transparentBlack, cx, cy + 0.3f * diameter, false));
    g.fillEllipse (disc);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (disc, juce::jmax (1.0f, 0.03f * d));

    const float barLength = 0.62f * d;
    const float barThickness = 0.14f * d;
    juce::Path cross;
    // Each bar is centred on (cx, cy): it starts 0.31·d before the centre and is 0.62·d long, and
    // 0.07·d is half its 0.14·d thickness.
    cross.addRoundedRectangle (cx - 0.31f * d, cy - 0.07f * d, barLength, barThickness, 0.3f * barThickness);
    cross.addRoundedRectangle (cx - 0.07f * d, cy - 0.31f * d, barThickness, barLength, 0.3f * barThickness);
    cross.applyTransform (juce::AffineTransform::rotation (angle, cx, cy));

    g.setColour (juce::Colour::fromRGB (10, 10, 10).withAlpha (0.95f));
    g.fillPath (cross);

    // A faint highlight on the upper edge of the slot.
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillPath (cross, juce::AffineTransform::translation (0.0f, -0.01f * d));
}
