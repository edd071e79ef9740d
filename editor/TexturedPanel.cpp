#include "TexturedPanel.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr std::uint32_t p3 = 0x27D4EB2Fu;
constexpr std::uint32_t p5 = 0x165667B1u;
constexpr std::uint32_t k = 0xF5B6749Bu;

std::uint32_t hash (std::uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// A hash mapped to [-1, 1).
float unitValue (std::uint32_t x) noexcept
{
    return 2.0f * ((float) hash (x) * 2.3283064365386963e-10f) - 1.0f;
}

// Smoothly interpolated value noise with cells of `cell` pixels; `salt` decorrelates octaves.
float valueNoise (int column, int row, float cell, std::uint32_t seed, std::uint32_t salt) noexcept
{
    const float fx = (float) column / cell;
    const float fy = (float) row / cell;
    const float floorX = std::floor (fx);
    const float floorY = std::floor (fy);
    const float tx = fx - floorX;
    const float ty = fy - floorY;
    const float sx = (3.0f - 2.0f * tx) * tx * tx;
    const float sy = (3.0f - 2.0f * ty) * ty * ty;

    const auto cx = (std::uint32_t) (std::int32_t) floorX;
    const auto cy = (std::uint32_t) (std::int32_t) floorY;
    const std::uint32_t base = (seed + salt) * p3;
    const auto corner = [base] (std::uint32_t a, std::uint32_t b) { return unitValue (base ^ a ^ (b * p5)); };

    const float e00 = corner (cx, cy);
    const float e10 = corner (cx + 1, cy);
    const float e01 = corner (cx, cy + 1);
    const float e11 = corner (cx + 1, cy + 1);
    const float top = e00 + (e10 - e00) * sx;
    const float bottom = e01 + (e11 - e01) * sx;
    return top + (bottom - top) * sy;
}
} // namespace

TexturedPanel::TexturedPanel()
{
    setOpaque (true);
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

juce::Image TexturedPanel::renderTexture (int width, int height, juce::Colour base, float amount, int seed)
{
    juce::Image texture (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (texture, juce::Image::BitmapData::writeOnly);

    const auto s = (std::uint32_t) seed;
    const float baseBrightness = base.getBrightness();

    for (int i = 0; i < height; ++i)
    {
        const auto row = (std::uint32_t) i;

        for (int j = 0; j < width; ++j)
        {
            const auto column = (std::uint32_t) j;
            const float coarse = 0.7f * valueNoise (j, i, 36.0f, s, 99) + 0.3f * valueNoise (j, i, 18.0f, s, 199);
            const float fine = 0.75f * unitValue ((s * p3) ^ (row * p5) ^ column)
                             + 0.25f * unitValue (((s + 17) * p3) ^ (row * k) ^ (7 * column));
            const float brightness = baseBrightness + (coarse * 8.0f * amount + fine * 14.0f * amount) / 255.0f;
            pixels.setPixelColour (j, i, base.withBrightness (juce::jlimit (0.0f, 1.0f, brightness)));
        }
    }

    return texture;
}

void TexturedPanel::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    if (w < 1 || h < 1)
        return;

    if (! textureCache.isValid() || textureCache.getWidth() != w || textureCache.getHeight() != h)
        textureCache = renderTexture (w, h, baseColour, amount, seed);

    // The panel is opaque and buffered to an image, which JUCE does not clear for an opaque
    // component. At a scale that puts an edge between two pixels (942 x 0.75 = 706.5) the buffer
    // has a last column that the texture covers only in part; filled first, it shows the panel's
    // colour rather than whatever the memory held.
    g.fillAll (baseColour);
    g.drawImageAt (textureCache, 0, 0);
}

void TexturedPanel::resized()
{
    textureCache = {};
}
