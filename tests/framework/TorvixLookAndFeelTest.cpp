#include <gtest/gtest.h>

#include <BinaryData.h>

#include "TorvixLookAndFeel.h"

using torvix::TorvixLookAndFeel;

namespace
{
bool isBold (const juce::Font& font) { return font.getTypefacePtr() == TorvixLookAndFeel::getBoldTypeface(); }
bool isRegular (const juce::Font& font) { return font.getTypefacePtr() == TorvixLookAndFeel::getRegularTypeface(); }

juce::Image blankImage (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

// Rows of the image that hold any visible pixel.
juce::Array<int> paintedRows (const juce::Image& image)
{
    juce::Array<int> rows;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                rows.add (y);
                break;
            }

    return rows;
}

bool isEmpty (const juce::Image& image) { return paintedRows (image).isEmpty(); }
} // namespace

TEST (TorvixLookAndFeel, ColourTableMatchesTheStyle)
{
    TorvixLookAndFeel lnf;

    const struct
    {
        int id;
        juce::uint32 argb;
    } cases[] = {
        { juce::PopupMenu::backgroundColourId, 0x00000000 },
        { juce::PopupMenu::highlightedTextColourId, 0xff151515 },
        { juce::BubbleComponent::backgroundColourId, 0xf2d2d2d2 },
        { juce::BubbleComponent::outlineColourId, 0x73969696 },
        { juce::TextButton::buttonColourId, 0x80d2d2d2 },
        { juce::TextButton::buttonOnColourId, 0xff3b3b3b },
        { juce::TextEditor::highlightColourId, 0xffa1a1a1 },
        { juce::TextEditor::highlightedTextColourId, 0xff181818 },
        { juce::CaretComponent::caretColourId, 0xff535353 },
        { juce::Slider::thumbColourId, 0xff788593 },
        { juce::Slider::backgroundColourId, 0xff18191a },
        { juce::ComboBox::textColourId, 0xffd2d2d2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    EXPECT_TRUE (lnf.findColour (juce::TooltipWindow::outlineColourId).isTransparent());
}

TEST (TorvixLookAndFeel, LabelFontsFollowNameAndStyle)
{
    TorvixLookAndFeel lnf;

    juce::Label plugin ("pluginName");
    plugin.setFont (juce::Font (11.0f, juce::Font::italic));
    const auto pluginFont = lnf.getLabelFont (plugin);
    EXPECT_TRUE (isBold (pluginFont));
    EXPECT_FLOAT_EQ (pluginFont.getHeight(), 27.0f);

    juce::Label label;
    label.setFont (juce::Font (12.0f, juce::Font::bold | juce::Font::italic));
    EXPECT_TRUE (isRegular (lnf.getLabelFont (label)));

    label.setFont (juce::Font (12.0f, juce::Font::bold));
    EXPECT_TRUE (isBold (lnf.getLabelFont (label)));

    label.setFont (juce::Font (12.0f).withPointHeight (20.0f));
    EXPECT_NEAR (lnf.getLabelFont (label).getHeightInPoints(), 20.0f, 1.0e-3f);

    juce::Label ignored ("ignoreFont");
    ignored.setFont (juce::Font (13.0f, juce::Font::italic));
    const auto kept = lnf.getLabelFont (ignored);
    EXPECT_TRUE (kept.isItalic());
    EXPECT_FLOAT_EQ (kept.getHeight(), 13.0f);
}

TEST (TorvixLookAndFeel, FontSizesOfBoxesButtonsAndMenus)
{
    TorvixLookAndFeel lnf;

    for (const auto* name : { "type", "Type ", "Other" })
    {
        juce::ComboBox box (name);
        EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 14.0f) << name;
    }

    for (const auto* name : { "Type", "SpringType", "NoiseType", "MaterialSwitch" })
    {
        juce::ComboBox box (name);
        EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 16.0f) << name;
    }

    juce::TextButton button;
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 10).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 100).getHeight(), 16.0f);
    EXPECT_TRUE (isRegular (lnf.getPopupMenuFont()));
    EXPECT_FLOAT_EQ (lnf.getPopupMenuFont().getExtraKerningFactor(), 0.01f);

    juce::ScrollBar bar (true);
    bar.setSize (8, 300);
    EXPECT_EQ (lnf.getMinimumScrollbarThumbSize (bar), 16);
}

TEST (TorvixLookAndFeel, MenusOpenInsideThePluginTree)
{
    TorvixLookAndFeel lnf;

    juce::Component a, b, c, d, e;   // a is the outermost
    a.addChildComponent (b);
    b.addChildComponent (c);
    c.addChildComponent (d);
    d.addChildComponent (e);

    EXPECT_EQ (lnf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&e)), &d);

    e.setName ("MaterialSwitch");
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&e)), &a);

    c.setName ("MaterialSwitch");   // only a grandparent above it
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&c)), &a);

    juce::Component orphan;
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&orphan)), nullptr);
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withParentComponent (&b)), &b);
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (juce::PopupMenu::Options()), nullptr);
}

TEST (TorvixLookAndFeel, ComboBoxListOptions)
{
    TorvixLookAndFeel lnf;
    juce::ComboBox noise ("NoiseType"), other ("Other");
    juce::Label label;
    noise.setSize (120, 24);
    other.setSize (90, 24);
    label.setSize (90, 20);

    const auto noiseOptions = lnf.getOptionsForComboBoxPopupMenu (noise, label);
    EXPECT_EQ (noiseOptions.getMaximumNumColumns(), 2);
    EXPECT_EQ (noiseOptions.getMinimumWidth(), 120);

    const auto otherOptions = lnf.getOptionsForComboBoxPopupMenu (other, label);
    EXPECT_EQ (otherOptions.getMaximumNumColumns(), 1);
    EXPECT_EQ (otherOptions.getStandardItemHeight(), 20);
    EXPECT_EQ (otherOptions.getTargetComponent(), &other);
}

TEST (TorvixLookAndFeel, MenuSeparatorIsOneLineAcrossTheMiddle)
{
    TorvixLookAndFeel lnf;

    for (const auto& [height, row] : { std::pair { 21, 10 }, std::pair { 1, 0 } })
    {
        auto image = blankImage (100, height);
        juce::Graphics g (image);
        lnf.drawPopupMenuItem (g, { 0, 0, 100, height }, true, true, false, false, false, {}, {}, nullptr, nullptr);

        EXPECT_EQ (paintedRows (image), juce::Array<int> ({ row })) << height;
        EXPECT_EQ (image.getPixelAt (4, row).getAlpha(), 0);
        EXPECT_GT (image.getPixelAt (5, row).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (95, row).getAlpha(), 0);
    }
}

TEST (TorvixLookAndFeel, TickedItemShowsADotOnlyWithoutIcon)
{
    TorvixLookAndFeel lnf;
    const auto dotArea = juce::Rectangle<int> (12, 8, 8, 8);   // around the 6-pixel dot of a 100 x 21 item

    auto countPainted = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };

    auto ticked = blankImage (100, 21);
    {
        juce::Graphics g (ticked);
        lnf.drawPopupMenuItem (g, { 0, 0, 100, 21 }, false, true, false, true, false, {}, {}, nullptr, nullptr);
    }
    EXPECT_GT (countPainted (ticked, dotArea), 10);

    auto plain = blankImage (100, 21);
    {
        juce::Graphics g (plain);
        lnf.drawPopupMenuItem (g, { 0, 0, 100, 21 }, false, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    EXPECT_EQ (countPainted (plain, dotArea), 0);
}

TEST (TorvixLookAndFeel, TooltipIsPlacedAwayFromThePointAndInsideTheParent)
{
    TorvixLookAndFeel lnf;
    const juce::Rectangle<int> parent (0, 0, 1000, 500);

    const auto right = lnf.getTooltipBounds ("Tip", { 700, 100 }, parent);
    EXPECT_EQ (right.getRight(), 700 - 12);
    EXPECT_EQ (right.getY(), 106);

    const auto left = lnf.getTooltipBounds ("Tip", { 100, 400 }, parent);
    EXPECT_EQ (left.getX(), 124);
    EXPECT_EQ (left.getBottom(), 400 - 6);

    const auto clamped = lnf.getTooltipBounds ("Tip", { 2, 2 }, { 0, 0, 60, 40 });
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 60, 40).contains (clamped));

    const auto wrapped = lnf.getTooltipBounds (juce::String::repeatedString ("word ", 60), { 100, 100 }, parent);
    EXPECT_LE (wrapped.getWidth(), 400 + 18);
    EXPECT_GT (wrapped.getHeight(), right.getHeight());
}

TEST (TorvixLookAndFeel, TextButtonOfOnePixelDrawsNothing)
{
    TorvixLookAndFeel lnf;

    for (const auto& [w, h] : { std::pair { 1, 30 }, std::pair { 30, 1 } })
    {
        juce::TextButton button ("x");
        button.setSize (w, h);
        auto image = blankImage (30, 30);
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colours::red, false, false);
        EXPECT_TRUE (isEmpty (image)) << w << "x" << h;
    }
}

TEST (TorvixLookAndFeel, TextButtonCornersFollowConnectedEdges)
{
    TorvixLookAndFeel lnf;
    juce::TextButton button ("x");
    button.setSize (40, 20);
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);

    auto image = blankImage (40, 20);
    juce::Graphics g (image);
    lnf.drawButtonBackground (g, button, juce::Colours::red, false, false);

    EXPECT_GT (image.getPixelAt (0, 0).getAlpha(), 200);    // square top-left corner
    EXPECT_LT (image.getPixelAt (39, 0).getAlpha(), 60);    // rounded top-right corner
}

TEST (TorvixLookAndFeel, ResizeCornerBrightensUnderTheMouse)
{
    int size = 0;

    if (BinaryData::getNamedResource ("corner_svg", size) == nullptr)
        GTEST_SKIP() << "corner_svg is not embedded";

    TorvixLookAndFeel lnf;

    auto maxAlpha = [&lnf] (bool over)
    {
        auto image = blankImage (20, 20);
        juce::Graphics g (image);
        lnf.drawCornerResizer (g, 20, 20, over, false);
        int alpha = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    };

    EXPECT_NEAR (maxAlpha (false), 77, 2);
    EXPECT_EQ (maxAlpha (true), 255);
}
