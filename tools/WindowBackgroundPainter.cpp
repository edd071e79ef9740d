#include "WindowBackgroundPainter.h"
#include "Palette.h"

#include <cmath>
#include <cstdint>

namespace resgen
{
namespace
{
struct Rgb
{
    float r, g, b;   // 0..255
};

Rgb toRgb (juce::Colour c)
{
    return { (float) c.getRed(), (float) c.getGreen(), (float) c.getBlue() };
}

Rgb mix (Rgb a, Rgb b, float t)
{
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
}

// Deterministic per-pixel noise in [0, 1).
float noise (std::uint32_t x, std::uint32_t y, std::uint32_t channel)
{
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ channel * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return (float) h * 2.3283064365386963e-10f;
}

// Rounds to 8 bits with triangular dither of one step, so that the very dark, very shallow
// gradients show no bands when the picture's brightness or contrast is raised.
juce::uint8 dither (float value, int x, int y, std::uint32_t channel)
{
    const float tpdf = noise ((std::uint32_t) x, (std::uint32_t) y, channel)
                     - noise ((std::uint32_t) x, (std::uint32_t) y, channel + 3);
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (value + tpdf));
}
} // namespace

juce::Image WindowBackgroundPainter::paint (int width, int height)
{
    // Computed in floating point per pixel and quantised once at the end.
    juce::Image picture (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

    const auto w = (float) width;
    const auto h = (float) height;
    const float scale = h / 500.0f;              // the window's base height is 500
    const float barHeight = 46.0f * scale;

    const Rgb bodyTop = toRgb (juce::Colour (0xff1c1d1e));
    const Rgb bodyBottom = toRgb (palette::background);
    const Rgb barTop = toRgb (juce::Colour (0xff2a2c2d));
    const Rgb barBottom = toRgb (juce::Colour (0xff1f2021));
    const Rgb barEdge = toRgb (juce::Colour (0xff0b0b0c));
    const Rgb glowColour = toRgb (palette::orange);
    const Rgb white { 255.0f, 255.0f, 255.0f };

    const float glowRadius = h * 0.8f - barHeight;
    const float vignetteRadius = w * 0.5f;

    for (int py = 0; py < height; ++py)
    {
        const float y = (float) py + 0.5f;

        for (int px = 0; px < width; ++px)
        {
            const float x = (float) px + 0.5f;
            Rgb c;

            if (y < barHeight - scale)
            {
                c = mix (barTop, barBottom, y / barHeight);
            }
            else if (y < barHeight)
            {
                c = barEdge;
            }
            else
            {
                c = mix (bodyTop, bodyBottom, juce::jlimit (0.0f, 1.0f, (y - barHeight) / (h - barHeight)));

                // A faint warm light from the top centre.
                const float glow = 0.05f * juce::jmax (0.0f, 1.0f - std::hypot (x - w * 0.5f, y - barHeight) / glowRadius);
                c = mix (c, glowColour, glow);

                if (y < barHeight + scale)
                    c = mix (c, white, 0.05f);
            }

            // Darker edges keep the eye on the middle.
            const float edge = juce::jlimit (0.0f, 1.0f, std::hypot (x - w * 0.5f, y - h * 0.55f) / vignetteRadius);
            c = mix (c, { 0.0f, 0.0f, 0.0f }, 0.35f * edge);

            pixels.setPixelColour (px, py, juce::Colour (dither (c.r, px, py, 0), dither (c.g, px, py, 1),
                                                         dither (c.b, px, py, 2)));
        }
    }

    return picture;
}
}
