#include "WindowBackgroundPainter.h"
#include "Palette.h"

namespace resgen
{
juce::Image WindowBackgroundPainter::paint (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    auto w = (float) width;
    auto h = (float) height;
    auto scale = h / 500.0f;             // the window's base height is 500
    auto barHeight = 46.0f * scale;

    juce::ColourGradient body (juce::Colour (0xff1c1d1e), 0.0f, barHeight, palette::background, 0.0f, h, false);
    g.setGradientFill (body);
    g.fillAll();

    // A faint warm light from the top centre.
    juce::ColourGradient glow (palette::orange.withAlpha (0.05f), w * 0.5f, barHeight,
                               juce::Colours::transparentBlack, w * 0.5f, h * 0.8f, true);
    g.setGradientFill (glow);
    g.fillRect (0.0f, barHeight, w, h - barHeight);

    juce::ColourGradient bar (juce::Colour (0xff2a2c2d), 0.0f, 0.0f, juce::Colour (0xff1f2021), 0.0f, barHeight, false);
    g.setGradientFill (bar);
    g.fillRect (0.0f, 0.0f, w, barHeight);

    g.setColour (juce::Colour (0xff0b0b0c));
    g.fillRect (0.0f, barHeight - scale, w, scale);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (0.0f, barHeight, w, scale);

    // Darker edges keep the eye on the middle.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, w * 0.5f, h * 0.55f,
                                   juce::Colours::black.withAlpha (0.35f), 0.0f, h * 0.55f, true);
    g.setGradientFill (vignette);
    g.fillAll();
    return picture;
}
}
