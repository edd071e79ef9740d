#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "TexturedPanel.h"

#include <cstdint>

namespace
{
// The texture's hash and unit value, written out again to check the panel against.
float unit (std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return 2.0f * ((float) x * (1.0f / 4294967296.0f)) - 1.0f;
}

// At a column that is a multiple of both cell sizes on row 0 the value noise is a corner value.
juce::Colour expectedOnRowZero (std::uint32_t column, juce::Colour base, float amount, std::uint32_t seed)
{
    const std::uint32_t p3 = 0x27D4EB2Fu, k = 0xF5B6749Bu;
    const float coarse = 0.7f * unit (((seed + 99) * p3) ^ (column / 36)) + 0.3f * unit (((seed + 199) * p3) ^ (column / 18));
    const float fine = 0.75f * unit ((seed * p3) ^ column) + 0.25f * unit (((seed + 17) * p3) ^ (0 * k) ^ (7 * column));
    const float brightness = base.getBrightness() + (coarse * 8.0f * amount + fine * 14.0f * amount) / 255.0f;
    return base.withBrightness (juce::jlimit (0.0f, 1.0f, brightness));
}
} // namespace

TEST (TexturedPanel, SamePixelsForItsSeedAndTheFormulaAtCellCorners)
{
    TexturedPanel panel;
    panel.setBounds (0, 0, 120, 40);

    const auto first = panel.createComponentSnapshot (panel.getLocalBounds());
    const auto cached = panel.textureCache;
    ASSERT_TRUE (cached.isValid());

    const auto second = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_TRUE (editortest::samePixels (first, second));
    EXPECT_TRUE (cached == panel.textureCache) << "a paint at the same size reuses the texture";

    for (std::uint32_t column : { 0u, 36u, 72u, 108u })
        EXPECT_EQ (panel.textureCache.getPixelAt ((int) column, 0).getARGB(),
                   expectedOnRowZero (column, panel.baseColour, panel.amount, (std::uint32_t) panel.seed).getARGB())
            << column;

    // Another panel with the same seed draws the same; another seed does not.
    TexturedPanel twin;
    twin.setBounds (0, 0, 120, 40);
    EXPECT_TRUE (editortest::samePixels (first, twin.createComponentSnapshot (twin.getLocalBounds())));

    TexturedPanel other;
    other.seed = 42;
    other.setBounds (0, 0, 120, 40);
    EXPECT_FALSE (editortest::samePixels (first, other.createComponentSnapshot (other.getLocalBounds())));
}

TEST (TexturedPanel, ResizeRebuildsTheTextureKeepingThePixelsThatDependOnlyOnTheSeed)
{
    TexturedPanel panel;
    panel.setBounds (0, 0, 50, 20);
    panel.createComponentSnapshot (panel.getLocalBounds());
    const auto origin = panel.textureCache.getPixelAt (0, 0);

    panel.setSize (51, 20);
    EXPECT_FALSE (panel.textureCache.isValid());
    panel.createComponentSnapshot (panel.getLocalBounds());
    ASSERT_EQ (panel.textureCache.getWidth(), 51);
    EXPECT_EQ (panel.textureCache.getPixelAt (0, 0), origin);
}

TEST (TexturedPanel, ClampsTheBrightness)
{
    // A huge amount drives values far outside 0..1; they must saturate, not wrap.
    const auto texture = TexturedPanel::renderTexture (64, 16, juce::Colour (0xff808080), 100.0f, 7);
    bool sawBlack = false, sawWhite = false;

    for (int y = 0; y < texture.getHeight(); ++y)
        for (int x = 0; x < texture.getWidth(); ++x)
        {
            const auto c = texture.getPixelAt (x, y);
            sawBlack = sawBlack || c.getARGB() == 0xff000000;
            sawWhite = sawWhite || c.getARGB() == 0xffffffff;
        }

    EXPECT_TRUE (sawBlack);
    EXPECT_TRUE (sawWhite);
    EXPECT_TRUE (TexturedPanel::renderTexture (1, 1, juce::Colour (0xff808080), 0.1f, 1).isValid());
}

TEST (TexturedPanel, CoversEveryPixelOfItsBufferAtScalesThatPutAnEdgeBetweenPixels)
{
    // The window's panel, opaque and buffered to an image, as the window has it. JUCE makes the
    // buffer of an opaque component the smallest whole size at the drawing scale and does not clear
    // it, so whatever the panel leaves unpainted shows old memory: here, a vivid green.
    TexturedPanel panel;
    panel.setBounds (29, 45, 942, 452);

    for (float scale : { 0.5f, 0.75f, 1.0f, 1.25f, 2.0f })
    {
        const auto size = (panel.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        juce::Image buffer (juce::Image::RGB, size.getWidth(), size.getHeight(), false);
        buffer.clear (buffer.getBounds(), juce::Colours::lime);
        {
            juce::Graphics g (buffer);
            g.addTransform (juce::AffineTransform::scale (scale));
            panel.paintEntireComponent (g, true);
        }

        int greenish = 0;
        for (int y = 0; y < buffer.getHeight(); ++y)
            for (int x = 0; x < buffer.getWidth(); ++x)
                if (buffer.getPixelAt (x, y).getGreen() > buffer.getPixelAt (x, y).getRed() + 8)
                    ++greenish;

        EXPECT_EQ (greenish, 0) << "scale " << scale;
    }
}
