/*
 * Tests for TorvixLookAndFeel check its colour table, font choices, menu parent lookup, combo box
 * menu options and tooltip placement, along with the pixels its drawing methods produce. The
 * drawing tests paint into transparent images and measure which rows, areas or alpha levels were
 * painted. TickBoxRecorder overrides drawTickBox so that drawToggleButton can be checked for the
 * box it asks for, without the tick being drawn. The typeface checks compare against the
 * look-and-feel's static regular and bold typefaces.
 */
#include <gtest/gtest.h>

#include <BinaryData.h>

#include "TorvixLookAndFeel.h"

using torvix::TorvixLookAndFeel;

namespace
{
// Compares typeface pointers, so a font passes only when it holds the very object returned by
// getBoldTypeface; the same holds for getRegularTypeface below.
bool isBold (const juce::Font& font) { return font.getTypefacePtr() == TorvixLookAndFeel::getBoldTypeface(); }
bool isRegular (const juce::Font& font) { return font.getTypefacePtr() == TorvixLookAndFeel::getRegularTypeface(); }

// The true argument clears the pixels to transparent, so every painted pixel has an alpha above
// zero.
juce::Image blankImage (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

// Rows of the image that hold any visible pixel.
juce::Array<int> paintedRows (const juce::Image& image)
{
    juce::Array<int> rows;

    // The break after the first visible pixel in a row lists each row once, in ascending order.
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
        { juce::AlertWindow::backgroundColourId, 0xffd2d2d2 },
        { juce::AlertWindow::textColourId, 0xff202020 },
    };

    // Colours are compared as packed ARGB values; a failing case prints its colour ID in hex.
    for (const auto& c : cases)
        EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    // For the tooltip outline, only full transparency is required.
    EXPECT_TRUE (lnf.findColour (juce::TooltipWindow::outlineColourId).isTransparent());
}

// A label named "pluginName" always gets bold at 27, whatever font it was given; other labels get
// regular unless their style is bold alone, and they keep their point height; a label named
// "ignoreFont" keeps its font unchanged.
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

TEST (TorvixLookAndFeel, FontSizesOfBoxesButtonsMenusAndMessageBoxes)
{
    TorvixLookAndFeel lnf;

    // Names that only resemble "Type", differing in case or by a trailing space, get 14; only the
    // exact names in the next loop get 16.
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
    // The button's height argument, whether 10 or 100, does not change the font height of 16.
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 10).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 100).getHeight(), 16.0f);
    EXPECT_TRUE (isRegular (lnf.getPopupMenuFont()));
    EXPECT_FLOAT_EQ (lnf.getPopupMenuFont().getExtraKerningFactor(), 0.01f);

    // A message box's fonts hold the typeface: one naming only a style would be resolved by
    // JUCE's default look-and-feel.
    EXPECT_TRUE (isBold (lnf.getAlertWindowTitleFont()));
    EXPECT_TRUE (isRegular (lnf.getAlertWindowMessageFont()));
    EXPECT_TRUE (isRegular (lnf.getAlertWindowFont()));

    juce::ScrollBar bar (true);
    bar.setSize (8, 300);
    // An 8 x 300 scrollbar has a minimum thumb size of 16.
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

    // A target with no special name opens its menu in the target's direct parent.
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&e)), &d);

    e.setName ("MaterialSwitch");
    // A target named "MaterialSwitch" opens its menu in the outermost component a, whether it has
    // four ancestors (e) or two (c).
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&e)), &a);

    c.setName ("MaterialSwitch");   // only a grandparent above it
    EXPECT_EQ (lnf.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&c)), &a);

    juce::Component orphan;
    // A target with no parent gives null, an explicit parent component is used as it is, and
    // options that set neither also give null.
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
    // "NoiseType" allows two columns and is at least as wide as the box (120); other boxes get one
    // column, an item height equal to the label's height (20), and the box itself as target.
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

    // The separator is a single row at height / 2, so row 10 for a height of 21 and row 0 for a
    // height of 1; it starts at x 5 and stops before x 95.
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
        // The flags are separator off, active, not highlighted, ticked, and no sub-menu; the item
        // has no text and no icon.
        lnf.drawPopupMenuItem (g, { 0, 0, 100, 21 }, false, true, false, true, false, {}, {}, nullptr, nullptr);
    }
    // More than 10 of the 64 pixels around the dot are painted for a ticked item; an unticked item
    // paints none of them.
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

    // Near the right side of a 1000-wide parent, the tip's right edge sits 12 pixels left of the
    // point and its top 6 pixels below it.
    const auto right = lnf.getTooltipBounds ("Tip", { 700, 100 }, parent);
    EXPECT_EQ (right.getRight(), 700 - 12);
    EXPECT_EQ (right.getY(), 106);

    // Near the bottom of the parent, the tip goes to the right, with its left edge at 124 for a
    // point at x 100, and its bottom 6 pixels above the point.
    const auto left = lnf.getTooltipBounds ("Tip", { 100, 400 }, parent);
    EXPECT_EQ (left.getX(), 124);
    EXPECT_EQ (left.getBottom(), 400 - 6);

    // Near the corner of a small parent, the bounds are pushed inside it.
    const auto clamped = lnf.getTooltipBounds ("Tip", { 2, 2 }, { 0, 0, 60, 40 });
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 60, 40).contains (clamped));

    // 300 characters wrap: the width stays at most 400 plus 18 and the tip grows taller than the
    // one-word tip.
    const auto wrapped = lnf.getTooltipBounds (juce::String::repeatedString ("word ", 60), { 100, 100 }, parent);
    EXPECT_LE (wrapped.getWidth(), 400 + 18);
    EXPECT_GT (wrapped.getHeight(), right.getHeight());
}

TEST (TorvixLookAndFeel, TextButtonOfOnePixelDrawsNothing)
{
    TorvixLookAndFeel lnf;

    // A button only one pixel wide or tall paints nothing at all.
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
    // With ConnectedOnLeft, the left corners are drawn square while the right ones stay rounded.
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

    // The resizer draws an embedded SVG, so without that resource there is nothing to measure.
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

    // At rest, the brightest pixel is about 77; under the mouse it reaches full 255.
    EXPECT_NEAR (maxAlpha (false), 77, 2);
    EXPECT_EQ (maxAlpha (true), 255);
}

namespace
{
// Painted extent of the pixels matching a predicate.
template <typename Predicate>
juce::Rectangle<int> paintedArea (const juce::Image& image, Predicate matches)
{
    // Starts empty and returns an empty rectangle when no pixel matches; the first match replaces
    // the start, and later matches are joined to it.
    juce::Rectangle<int> area;
    bool any = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (matches (image.getPixelAt (x, y)))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                area = any ? area.getUnion (pixel) : pixel;
                any = true;
            }

    return area;
}

juce::Rectangle<int> paintedArea (const juce::Image& image)
{
    return paintedArea (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
}

struct TickBoxRecorder : public TorvixLookAndFeel
{
    // Records only the box and the ticked flag and draws nothing, so the caller's geometry can be
    // read back.
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool, bool, bool) override
    {
        box = { x, y, w, h };
        wasTicked = ticked;
    }

    juce::Rectangle<float> box;
    bool wasTicked = false;
};
} // namespace

TEST (TorvixLookAndFeel, TextButtonTextIndents)
{
    TorvixLookAndFeel lnf;

    const struct
    {
        int w, h, xIndent, yIndent;
    } cases[] = { { 100, 20, 4, 4 }, { 200, 40, 7, 4 }, { 60, 80, 9, 4 } };

    // The x indent needed grows with the button's size: 4 at 100 x 20, 7 at 200 x 40 and 9 at 60 x
    // 80.
    for (const auto& c : cases)
    {
        // Sixty W's are too long for any of these widths, so the ellipsized text reaches the full
        // allowed width on both sides.
        juce::TextButton button (juce::String::repeatedString ("W", 60));
        button.setSize (c.w, c.h);
        auto image = blankImage (c.w, c.h);
        juce::Graphics g (image);
        lnf.drawButtonText (g, button, false, false);

        // The text is shortened with an ellipsis to stay inside the indents.
        const auto text = paintedArea (image);
        EXPECT_GE (text.getX(), c.xIndent) << c.w << "x" << c.h;
        EXPECT_LE (text.getRight(), c.w - c.xIndent) << c.w << "x" << c.h;
    }
}

TEST (TorvixLookAndFeel, DisabledTextButtonIsDrawnAtHalfAlpha)
{
    TorvixLookAndFeel lnf;
    juce::TextButton button ("Save");
    button.setSize (80, 24);

    // Body alpha is read at the centre pixel, and text alpha is the brightest pixel of a separate
    // text-only image.
    auto bodyAndTextAlpha = [&] (bool enabled)
    {
        button.setEnabled (enabled);
        auto image = blankImage (80, 24);
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colours::red, false, false);
        const int body = image.getPixelAt (40, 12).getAlpha();

        auto textOnly = blankImage (80, 24);
        juce::Graphics gt (textOnly);
        lnf.drawButtonText (gt, button, false, false);
        int text = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x)
                text = juce::jmax (text, (int) textOnly.getPixelAt (x, y).getAlpha());
        return std::pair { body, text };
    };

    const auto [enabledBody, enabledText] = bodyAndTextAlpha (true);
    const auto [disabledBody, disabledText] = bodyAndTextAlpha (false);
    // Disabling halves the drawn alpha: the body drops from about 230 to about 128, and the text
    // from 255 to about 128.
    EXPECT_NEAR (enabledBody, 230, 2);
    EXPECT_NEAR (disabledBody, 128, 2);
    EXPECT_EQ (enabledText, 255);
    EXPECT_NEAR (disabledText, 128, 2);
}

TEST (TorvixLookAndFeel, ToggleButtonTickSizeAndTickBoxDot)
{
    TickBoxRecorder recorder;

    // For a height of 30, the tick box is 15.4 wide, at x 4 and y (30 - 15.4) / 2 = 7.3; for a
    // height of 12 it is 9.9 wide.
    for (const auto& [height, tick] : { std::pair { 30, 15.4f }, std::pair { 12, 9.9f } })
    {
        juce::ToggleButton button ("Option");
        button.setSize (120, height);
        button.setToggleState (true, juce::dontSendNotification);
        auto image = blankImage (120, height);
        juce::Graphics g (image);
        recorder.drawToggleButton (g, button, false, false);

        EXPECT_NEAR (recorder.box.getWidth(), tick, 1.0e-4f) << height;
        EXPECT_FLOAT_EQ (recorder.box.getX(), 4.0f);
        EXPECT_NEAR (recorder.box.getY(), ((float) height - tick) * 0.5f, 1.0e-4f);
        EXPECT_TRUE (recorder.wasTicked);
    }

    // A ticked box of width 20: a ring of 14 and a dot of 8, 3 px inside it.
    TorvixLookAndFeel lnf;
    // Distinct colours let the ring, drawn in the text colour, be told apart from the dot, drawn
    // in the tick colour.
    lnf.setColour (juce::ToggleButton::textColourId, juce::Colours::blue);
    lnf.setColour (juce::ToggleButton::tickColourId, juce::Colours::red);
    juce::Component owner;
    auto image = blankImage (40, 40);
    {
        juce::Graphics g (image);
        lnf.drawTickBox (g, owner, 10.0f, 10.0f, 20.0f, 20.0f, true, true, false, false);
    }

    const auto ring = paintedArea (image, [] (juce::Colour c) { return c.getBlue() > 100 && c.getRed() < 50; });
    const auto dot = paintedArea (image, [] (juce::Colour c) { return c.getRed() > 200 && c.getAlpha() > 200; });
    EXPECT_NEAR (ring.getWidth(), 15, 1);   // 14 plus the 1-pixel stroke
    EXPECT_NEAR (dot.getWidth(), 8, 1);
    EXPECT_NEAR (dot.getX() - ring.getX(), 3, 1);
}

TEST (TorvixLookAndFeel, MenuItemHighlightArrowAndTextRectangle)
{
    TorvixLookAndFeel lnf;
    const int w = 200, h = 21;

    // Highlighted but inactive: the highlight at full strength, the text at 30 %.
    auto image = blankImage (w, h);
    {
        juce::Graphics g (image);
        // The flags are not a separator, inactive, and highlighted; the highlight fills the
        // middle, but it leaves x 4 transparent.
        lnf.drawPopupMenuItem (g, { 0, 0, w, h }, false, false, true, false, false, "WWW", {}, nullptr, nullptr);
    }
    EXPECT_EQ (image.getPixelAt (150, 10).getARGB(), 0xffc6c6c6);
    EXPECT_EQ (image.getPixelAt (4, 10).getAlpha(), 0);

    // Sub-menu arrow: its left edge 6 + strip width left of the item's right edge.
    auto arrowImage = blankImage (w, h);
    {
        juce::Graphics g (arrowImage);
        lnf.drawPopupMenuItem (g, { 0, 0, w, h }, false, true, false, false, true, {}, {}, nullptr, nullptr);
    }
    // The arrow's size scales with the menu font: its left edge is at w - 6 - a and its width is
    // about 0.6 a, with a = 0.65 times the ascent, centred within rows 1..h-1.
    const float a = 0.65f * lnf.getPopupMenuFont().getAscent();
    const auto arrow = paintedArea (arrowImage);
    EXPECT_NEAR (arrow.getX(), w - 6 - (int) a, 1);
    EXPECT_NEAR (arrow.getWidth(), 0.6f * a, 1.5f);
    EXPECT_NEAR (arrow.getCentreY(), 1 + (h - 2) / 2, 1);

    // Text rectangle: from s + 8 to 3 pixels inside the right edge.
    auto textImage = blankImage (w, h);
    {
        juce::Graphics g (textImage);
        lnf.drawPopupMenuItem (g, { 0, 0, w, h }, false, true, false, false, false,
                               juce::String::repeatedString ("W", 40), {}, nullptr, nullptr);
    }
    const auto text = paintedArea (textImage);
    // With h = 21, the text's left edge falls between 27 and 29, and its right edge stays at most
    // 197, 3 pixels inside the item.
    EXPECT_GE (text.getX(), 19 + 8);
    EXPECT_LE (text.getX(), 19 + 8 + 2);
    EXPECT_LE (text.getRight(), w - 3);
}
