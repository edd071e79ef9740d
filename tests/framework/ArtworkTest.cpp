#include <gtest/gtest.h>

#include <BinaryData.h>

#include "PanelTestSupport.h"

// The maker's logo and the notification icons are our own SVG drawings in black, so that every
// user can recolour them. Each must parse, fill a fair part of its square and change colour.
TEST (Artwork, IconsParseAndRecolour)
{
    const struct
    {
        const char* name;
        const char* data;
        int size;
    } icons[] = {
        { "orvalis_logo", BinaryData::orvalis_logo_svg, BinaryData::orvalis_logo_svgSize },
        { "download", BinaryData::download_svg, BinaryData::download_svgSize },
        { "meh-blank", BinaryData::mehblank_svg, BinaryData::mehblank_svgSize },
        { "newspaper", BinaryData::newspaper_svg, BinaryData::newspaper_svgSize },
    };

    // Top row: large, dark on the panels' grey; bottom row: at twice the size they are used at
    // (35 px for the logo on the dark top bar, 15 px for the row icons), recoloured.
    constexpr int cell = 160;
    juce::Image sheet (juce::Image::ARGB, cell * (int) std::size (icons), cell + 80, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xffd2d2d2));
    g.setColour (juce::Colour (0xff1e1f21));
    g.fillRect (0, cell, sheet.getWidth(), 80);

    for (int i = 0; i < (int) std::size (icons); ++i)
    {
        auto drawable = juce::Drawable::createFromImageData (icons[i].data, (size_t) icons[i].size);
        ASSERT_NE (drawable, nullptr) << icons[i].name;
        EXPECT_TRUE (drawable->replaceColour (juce::Colours::black, juce::Colour (0xff202020))) << icons[i].name;
        EXPECT_FALSE (drawable->replaceColour (juce::Colours::black, juce::Colours::red)) << icons[i].name;   // no black left

        juce::Image alone (juce::Image::ARGB, 128, 128, true);
        {
            juce::Graphics ig (alone);
            drawable->drawWithin (ig, alone.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }

        int covered = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                covered += alone.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

        EXPECT_GT (covered, 128 * 128 / 8) << icons[i].name;
        EXPECT_LT (covered, 128 * 128 * 9 / 10) << icons[i].name;

        drawable->drawWithin (g, juce::Rectangle<float> ((float) (i * cell + 16), 16.0f, 128.0f, 128.0f),
                              juce::RectanglePlacement::centred, 1.0f);

        const auto small = i == 0 ? 70.0f : 30.0f;
        drawable->replaceColour (juce::Colour (0xff202020), juce::Colour (0xffd2d2d2));
        drawable->drawWithin (g, juce::Rectangle<float> (small, small).withCentre ({ (float) (i * cell + cell / 2), (float) cell + 40.0f }),
                              juce::RectanglePlacement::centred, 1.0f);
    }

    panel_test::saveSnapshot (sheet, "icons");
}
