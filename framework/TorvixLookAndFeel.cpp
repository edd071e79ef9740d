#include "TorvixLookAndFeel.h"

#include <BinaryData.h>

namespace torvix
{

namespace
{
const juce::Colour darkText (0xff202020);
const juce::Colour lightGrey (0xffd2d2d2);

juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (typeface).withHeight (height);
}

bool isOneOf (const juce::String& name, std::initializer_list<const char*> names)
{
    for (auto* candidate : names)
        if (name == candidate)
            return true;

    return false;
}

// Space between a message box's edges and its icon, title, text and buttons. The height JUCE
// gives the box (40 px above the text, 20 below it, then the buttons) leaves a little more than
// this between the text and the buttons.
constexpr int alertMargin = 20;
constexpr int alertSpaceAboveText = 40, alertSpaceBelowText = 20;
constexpr int alertIconColumnWidth = 80;   // what juce::AlertWindow keeps free left of the text for an icon

// Appends the text with a line break inside every word too wide for a line, so that no line is
// wider than the width: JUCE's text layout breaks lines only between words.
void appendBrokenToWidth (juce::AttributedString& attributed, const juce::String& text, const juce::Font& font,
                          float width)
{
    juce::String broken, word;

    const auto endWord = [&]
    {
        while (word.length() > 1 && font.getStringWidthFloat (word) > width)
        {
            int fits = 1;

            while (fits + 1 < word.length() && font.getStringWidthFloat (word.substring (0, fits + 1)) <= width)
                ++fits;

            broken << word.substring (0, fits) << "\n";
            word = word.substring (fits);
        }

        broken << word;
        word.clear();
    };

    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
    {
        if (juce::CharacterFunctions::isWhitespace (*c))
        {
            endWord();
            broken << juce::String::charToString (*c);
        }
        else
        {
            word << juce::String::charToString (*c);
        }
    }

    endWord();
    attributed.append (broken, font);
}

// JUCE's alert window sizes itself to its text as it lays it out, but a word wider than the box
// runs over its right edge; it sets its buttons at 95 % of its height, a few pixels above the
// bottom edge however much space there is above the text; and it centres them in the width it
// asked for even when the screen then made the box narrower. Its layout is not virtual, so this
// window lays out and draws the text itself, inside the box's margins, takes the height the text
// needs, and puts the buttons back in a centred row on the bottom margin whenever the window
// places one or changes size.
class AlertWindowWithEvenMargins : public juce::AlertWindow
{
public:
    AlertWindowWithEvenMargins (const juce::String& title, const juce::String& messageText,
                                juce::MessageBoxIconType iconType, juce::Component* associatedComponent)
        : juce::AlertWindow (title, messageText, iconType, associatedComponent), message (messageText)
    {
    }

    /** Adds a button as juce::AlertWindow::addButton does, right of those added before it. */
    void addButtonInRow (const juce::String& text, int returnValue, const juce::KeyPress& key1 = {},
                         const juce::KeyPress& key2 = {})
    {
        addButton (text, returnValue, key1, key2);

        for (auto* child : getChildren())
            if (dynamic_cast<juce::TextButton*> (child) != nullptr && ! row.contains (child))
                row.add (child);

        placeButtons();
    }

    // The base would draw its own layout of the text; it draws nothing else for a box that holds
    // only buttons.
    void paint (juce::Graphics& g) override
    {
        getLookAndFeel().drawAlertBox (g, *this, getLocalBounds(), textLayout);
    }

    void resized() override
    {
        fitText();
        placeButtons();
    }

    void lookAndFeelChanged() override
    {
        juce::AlertWindow::lookAndFeelChanged();
        fitText();
    }

    // A button added without a change of size brings no resize, so the text is fitted once more
    // when the box is shown.
    void visibilityChanged() override
    {
        juce::AlertWindow::visibilityChanged();
        fitText();
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (row.contains (child))
            placeButtons();
    }

private:
    // Lays the title and message out as JUCE does, but in the whole width between the margins
    // (the icon's column on the left when there is an icon): JUCE has made the box as wide as its
    // own lines need. Then makes the box as tall as the lines need.
    void fitText()
    {
        auto& lf = getLookAndFeel();
        const bool hasIcon = getAlertType() != juce::MessageBoxIconType::NoIcon;
        const auto width = (float) (getWidth() - (hasIcon ? alertIconColumnWidth : alertMargin) - alertMargin);

        if (width <= 0.0f)
            return;

        juce::AttributedString attributed;
        appendBrokenToWidth (attributed, getName(), lf.getAlertWindowTitleFont(), width);

        if (message.isNotEmpty())
            appendBrokenToWidth (attributed, "\n\n" + message, lf.getAlertWindowMessageFont(), width);

        attributed.setColour (findColour (textColourId));
        attributed.setJustification (hasIcon ? juce::Justification::topLeft : juce::Justification::centredTop);
        textLayout.createLayout (attributed, width);

        int buttonsHeight = 0;

        for (auto* child : getChildren())
            if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                buttonsHeight = juce::jmax (buttonsHeight, alertSpaceBelowText + child->getHeight());

        // Never taller than the screen, as JUCE has it.
        const auto height = juce::jmin (getParentHeight() - 50,
                                        alertSpaceAboveText + (int) textLayout.getHeight() + buttonsHeight);

        if (height != getHeight())
            setBounds (getBounds().withSizeKeepingCentre (getWidth(), height));
        else
            repaint();
    }

    // The buttons in a row centred on the bottom margin, JUCE's gap apart.
    void placeButtons()
    {
        constexpr int gap = 16;
        int rowWidth = -gap;

        for (auto* button : row)
            rowWidth += button->getWidth() + gap;

        auto x = (getWidth() - rowWidth) / 2;

        for (auto* button : row)
        {
            button->setTopLeftPosition (x, getHeight() - alertMargin - button->getHeight());
            x += button->getWidth() + gap;
        }
    }

    const juce::String message;
    juce::TextLayout textLayout;
    juce::Array<juce::Component*> row;   // the buttons, left to right; the window owns them
};
} // namespace

//==============================================================================
juce::Typeface::Ptr TorvixLookAndFeel::getRegularTypeface()
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::OpenSansRegular_ttf, (size_t) BinaryData::OpenSansRegular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr TorvixLookAndFeel::getBoldTypeface()
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::OpenSansBold_ttf, (size_t) BinaryData::OpenSansBold_ttfSize);
    return typeface;
}

TorvixLookAndFeel::TorvixLookAndFeel()
{
    setUsingNativeAlertWindows (true);

    const auto transparent = juce::Colours::transparentBlack;

    setColour (juce::PopupMenu::backgroundColourId, transparent);
    setColour (juce::PopupMenu::textColourId, darkText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, lightGrey);
    setColour (juce::PopupMenu::highlightedTextColourId, darkText.darker (0.5f));
    setColour (juce::PopupMenu::headerTextColourId, darkText);
    setColour (juce::Label::textColourId, darkText);
    setColour (juce::Label::textWhenEditingColourId, darkText);
    setColour (juce::ComboBox::textColourId, lightGrey);
    setColour (juce::ComboBox::arrowColourId, lightGrey);
    setColour (juce::BubbleComponent::backgroundColourId, lightGrey.withAlpha (0.95f));
    setColour (juce::BubbleComponent::outlineColourId, lightGrey.darker (0.4f).withAlpha (0.45f));
    setColour (juce::TooltipWindow::backgroundColourId, lightGrey);
    setColour (juce::TooltipWindow::textColourId, darkText);
    setColour (juce::TextButton::buttonColourId, lightGrey.withAlpha (0.5f));
    setColour (juce::TextButton::buttonOnColourId, darkText.brighter (0.14f));
    setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    setColour (juce::TextButton::textColourOnId, darkText);
    setColour (juce::ToggleButton::textColourId, darkText);
    setColour (juce::ToggleButton::tickColourId, darkText);
    setColour (juce::TextEditor::backgroundColourId, transparent);
    setColour (juce::TextEditor::textColourId, darkText);
    setColour (juce::TextEditor::outlineColourId, transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    setColour (juce::TextEditor::highlightColourId, lightGrey.darker (0.3f));
    setColour (juce::TextEditor::highlightedTextColourId, darkText.darker (0.3f));
    setColour (juce::CaretComponent::caretColourId, darkText.brighter (0.3f));
    setColour (juce::ScrollBar::thumbColourId, lightGrey.darker (0.3f));
    setColour (juce::ListBox::backgroundColourId, transparent);
    setColour (juce::ListBox::textColourId, darkText);
    setColour (juce::Slider::thumbColourId, juce::Colour (0xff35495e).brighter (0.5f));
    setColour (juce::Slider::trackColourId, juce::Colour (0xff35495e));
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xff18191a));

    // Message boxes are light cards with dark text, like the menus and the About window.
    setColour (juce::AlertWindow::backgroundColourId, lightGrey);
    setColour (juce::AlertWindow::textColourId, darkText);
    setColour (juce::AlertWindow::outlineColourId, lightGrey.darker (0.4f));
}

//==============================================================================
int TorvixLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar)
{
    return 2 * juce::jmin (scrollBar.getWidth(), scrollBar.getHeight());
}

juce::Typeface::Ptr TorvixLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();
}

//==============================================================================
void TorvixLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool drawAsHighlighted, bool drawAsDown)
{
    auto baseColour = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    if (drawAsHighlighted)
        baseColour = baseColour.darker (0.15f);

    auto outlineColour = findColour (juce::TextButton::textColourOffId);

    const auto w = (float) button.getWidth() - 1.0f;
    const auto h = (float) button.getHeight() - 1.0f;

    if (w <= 0.0f || h <= 0.0f)
        return;

    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    juce::Path body;
    body.addRoundedRectangle (0.5f, 0.5f, w, h, 6.0f, 6.0f,
                              ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

    g.setColour (baseColour);
    g.fillPath (body);

    if (drawAsDown)
        outlineColour = outlineColour.darker (0.2f);

    g.setColour (outlineColour);
    g.strokePath (body, juce::PathStrokeType (1.0f));
}

juce::Font TorvixLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return fontFrom (getRegularTypeface(), 16.0f);
}

void TorvixLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const int width = button.getWidth(), height = button.getHeight();
    const int yIndent = juce::jmin (4, juce::roundToInt ((float) height * 0.5f));
    const int xIndent = juce::jmin (juce::roundToInt (font.getHeight()), juce::jmin (width, height) / 8 + 2);

    g.drawText (button.getButtonText(), xIndent, yIndent, width - 2 * xIndent, height - 2 * yIndent,
                juce::Justification::centred, true);
}

void TorvixLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool drawAsHighlighted, bool drawAsDown)
{
    const int width = button.getWidth(), height = button.getHeight();

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height);
    }

    const float tickWidth = juce::jmin (15.4f, 1.1f * juce::jmin (14.0f, 0.75f * (float) height));

    drawTickBox (g, button, 4.0f, ((float) height - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), drawAsHighlighted, drawAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontFrom (getRegularTypeface(), 16.0f));

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const int textX = (int) tickWidth + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, width - textX - 2, height,
                      juce::Justification::centredLeft, 10);
}

void TorvixLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    const float diameter = 0.7f * w;
    const juce::Rectangle<float> ring (x - 2.0f, y + 0.5f + (h - diameter) * 0.5f, diameter, diameter);

    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.drawEllipse (ring, 1.0f);

    if (ticked)
    {
        const float dot = juce::jmax (diameter - 6.0f, 0.0f);
        g.setColour (findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (ring.getX() + 3.0f, ring.getY() + 3.0f, dot, dot);
    }
}

//==============================================================================
void TorvixLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Clear rather than blend, so nothing shows outside the rounded panel.
    g.getInternalContext().setFill (juce::Colours::transparentBlack);
    g.getInternalContext().fillRect ({ 0, 0, width, height }, true);

    const juce::Rectangle<float> panel (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (popupOpacity));
    g.fillRoundedRectangle (panel, 2.0f);
    g.setColour (lightGrey.darker (0.4f).withAlpha (0.45f));
    g.drawRoundedRectangle (panel, 2.0f, 1.0f);
}

void TorvixLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                           bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto fx = (float) x, fy = (float) y;
    const float innerW = (float) juce::jmax (w - 2, 0);
    const float innerH = (float) juce::jmax (h - 2, 0);

    const auto font = getPopupMenuFont();
    g.setFont (font);

    if (isSeparator)
    {
        const int itemH = juce::jmax (h, 0);
        const int lineY = juce::jmin (juce::roundToInt (0.5f * (float) itemH - 0.5f), itemH);
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (x + 5, y + lineY, juce::jmax (w - 10, 0), juce::jmin (1, itemH - lineY));
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId)
                         .darker (highlightDarkening)
                         .withAlpha (popupOpacity));
        g.fillRoundedRectangle (fx + 5.0f, fy + 3.0f, juce::jmax (innerW - 8.0f, 0.0f), juce::jmax (innerH - 4.0f, 0.0f), 3.0f);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    if (! isActive)
        g.setOpacity (0.3f);

    const float iconSide = juce::jmin (innerW, innerH);
    float rowWidth = innerW - iconSide;

    if (icon != nullptr)
    {
        icon->drawWithin (g, { fx + 9.0f, fy + 5.0f, juce::jmax (iconSide - 8.0f, 0.0f), juce::jmax (innerH - 8.0f, 0.0f) },
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        g.fillEllipse (fx + 0.5f * juce::jmax (iconSide - 2.0f, 0.0f) + 4.0f,
                       fy + 0.5f * juce::jmax (innerH - 2.0f, 0.0f) - 2.0f + tickOffsetY, 6.0f, 6.0f);
    }

    if (hasSubMenu)
    {
        const float arrowH = 0.65f * font.getAscent();
        const float stripW = juce::jmin (rowWidth, (float) (int) arrowH);
        rowWidth -= stripW;

        const float arrowX = (float) (x + w - 6) - stripW;
        const float centreY = fy + 1.0f + innerH * 0.5f;

        juce::Path arrow;
        arrow.addTriangle (arrowX, centreY - arrowH * 0.5f, arrowX, centreY + arrowH * 0.5f,
                           arrowX + 0.6f * arrowH, centreY);
        g.fillPath (arrow);
    }

    const juce::Rectangle<float> textArea (fx + iconSide + 8.0f, fy, rowWidth - juce::jmin (rowWidth, 9.0f), innerH);
    g.drawFittedText (text, textArea.toNearestInt(), juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (popupOpacity);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void TorvixLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    g.setFont (fontFrom (getBoldTypeface(), 16.0f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font TorvixLookAndFeel::getPopupMenuFont()
{
    return fontFrom (getRegularTypeface(), 16.0f).withExtraKerningFactor (0.01f);
}

void TorvixLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool) {}

int TorvixLookAndFeel::getDefaultMenuBarHeight() { return 24; }

juce::Component* TorvixLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* target = options.getTargetComponent())
    {
        if (auto* parent = target->getParentComponent())
        {
            if (target->getName() != "MaterialSwitch")
                return parent;

            auto* grandparent = parent->getParentComponent();

            if (grandparent == nullptr)
                return parent;

            // Placed in the fourth ancestor; a tree that ends at the grandparent uses it.
            if (auto* third = grandparent->getParentComponent())
                return third->getParentComponent();

            return grandparent;
        }
    }

    return options.getParentComponent();
}

int TorvixLookAndFeel::getPopupMenuBorderSize() { return 2; }

//==============================================================================
void TorvixLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font TorvixLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    const float height = isOneOf (box.getName(), { "SpringType", "NoiseType", "Type", "MaterialSwitch" }) ? 16.0f : 14.0f;
    return fontFrom (getRegularTypeface(), height).withExtraKerningFactor (0.01f);
}

void TorvixLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.repaint();
}

juce::PopupMenu::Options TorvixLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (box.getName() == "NoiseType" ? 2 : 1)
        .withStandardItemHeight (label.getHeight());
}

//==============================================================================
juce::Font TorvixLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto& name = label.getName();

    if (name == "pluginName")
        return fontFrom (getBoldTypeface(), 27.0f).withExtraKerningFactor (0.01f);

    const auto labelFont = label.getFont();

    if (name == "ignoreFont")
        return labelFont;

    return juce::Font (getTypefaceForFont (labelFont)).withPointHeight (labelFont.getHeightInPoints());
}

juce::Font TorvixLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return juce::Font (14.0f, juce::Font::plain).withExtraKerningFactor (0.01f);
}

//==============================================================================
void TorvixLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("corner_svg", size);

    if (data == nullptr)
        return;

    auto corner = juce::Drawable::createFromImageData (data, (size_t) size);

    if (corner == nullptr)
        return;

    corner->setTransformToFit ({ 2.0f, 2.0f, (float) w - 4.0f, (float) h - 4.0f },
                               juce::RectanglePlacement::stretchToFit);
    const juce::Colour grey (0xffd3d3d3);
    corner->replaceColour (juce::Colours::black, isMouseOver ? grey : grey.withAlpha (0.3f));
    corner->draw (g, 1.0f);
}

void TorvixLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

//==============================================================================
juce::AlertWindow* TorvixLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType iconType,
                                                        int numButtons, juce::Component* associatedComponent)
{
    // An alert window is a top-level window: it would be drawn by JUCE's default look-and-feel.
    // It gets this one before its buttons are added, so that buttons and text are measured with
    // the fonts they are drawn with. The window holds the look-and-feel weakly, so a box that
    // outlives the plug-in falls back to JUCE's default.
    auto* alert = new AlertWindowWithEvenMargins (title, message, iconType, associatedComponent);
    alert->setLookAndFeel (this);

    // The buttons and keys of JUCE's own boxes.
    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);
    const auto letterOf = [] (const juce::String& text)
    { return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (text[0]), 0, 0); };
    const auto key1 = letterOf (button1);
    const auto key2 = letterOf (button2) == key1 ? juce::KeyPress() : letterOf (button2);

    if (numButtons == 1)
    {
        alert->addButtonInRow (button1, 0, escape, enter);
    }
    else if (numButtons == 2)
    {
        alert->addButtonInRow (button1, 1, enter, key1);
        alert->addButtonInRow (button2, 0, escape, key2);
    }
    else if (numButtons == 3)
    {
        alert->addButtonInRow (button1, 1, key1);
        alert->addButtonInRow (button2, 2, key2);
        alert->addButtonInRow (button3, 0, escape);
    }

    return alert;
}

void TorvixLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                      juce::TextLayout& textLayout)
{
    // The window is opaque, so the box fills it to the corners. The icon stands in the column
    // that the alert window keeps free for it left of the text.
    constexpr int iconMaxSize = 48;
    // The text's layout box starts above its capitals by the title's internal leading: from here
    // the title's capitals start level with the icon, at the margin.
    constexpr int textTop = alertMargin - 4;

    const auto bounds = alert.getLocalBounds();
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (bounds);

    int iconSpaceUsed = 0;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // Above the buttons, whatever the box's height.
        int buttonsTop = bounds.getBottom();

        for (auto* child : alert.getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr && child->isVisible())
                buttonsTop = juce::jmin (buttonsTop, child->getY());

        const int size = juce::jlimit (0, iconMaxSize, buttonsTop - 2 * alertMargin);
        const juce::Rectangle<float> iconArea ((float) alertMargin, (float) alertMargin, (float) size, (float) size);
        const bool warning = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon;

        juce::Path icon;

        if (warning)
        {
            icon.addTriangle (iconArea.getCentreX(), iconArea.getY(), iconArea.getRight(), iconArea.getBottom(),
                              iconArea.getX(), iconArea.getBottom());
            icon = icon.createPathWithRoundedCorners (3.0f);
        }
        else
        {
            icon.addEllipse (iconArea);
        }

        // The sign is cut out of the shape.
        const auto sign = warning ? '!' : (alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?');
        const auto signArea = warning ? iconArea.withTrimmedTop (size * 0.3f) : iconArea;
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (fontFrom (getBoldTypeface(), size * (warning ? 0.55f : 0.7f)), juce::String::charToString (sign),
                              signArea.getX(), signArea.getY(), signArea.getWidth(), signArea.getHeight(),
                              juce::Justification::centred, 1);
        glyphs.createPath (icon);
        icon.setUsingNonZeroWinding (false);

        g.setColour (warning ? juce::Colour (0xffd9481c) : juce::Colour (0xff1f9aa3));
        g.fillPath (icon);

        iconSpaceUsed = alertIconColumnWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, bounds.withTrimmedLeft (iconSpaceUsed).withTrimmedTop (textTop).toFloat());
}

// As tall as the preset box's frame in the top bar.
int TorvixLookAndFeel::getAlertWindowButtonHeight() { return 30; }

// The fonts carry their typeface: a font that only names a style would be resolved by JUCE's
// default look-and-feel when the alert window lays out and draws its text.
juce::Font TorvixLookAndFeel::getAlertWindowTitleFont() { return fontFrom (getBoldTypeface(), 18.0f); }
juce::Font TorvixLookAndFeel::getAlertWindowMessageFont() { return fontFrom (getRegularTypeface(), 16.0f); }
juce::Font TorvixLookAndFeel::getAlertWindowFont() { return fontFrom (getRegularTypeface(), 14.0f); }

juce::TextLayout TorvixLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centred);
    attributed.append (text, getPopupMenuFont(), colour);

    juce::TextLayout layout;
    layout.createLayout (attributed, 400.0f);
    return layout;
}

juce::Rectangle<int> TorvixLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    const int w = (int) (layout.getWidth() + 18.0f);
    const int h = (int) (layout.getHeight() + 9.0f);

    const int centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const int centreY = parentArea.getY() + parentArea.getHeight() / 2;
    const int x = screenPos.x > centreX ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > centreY ? screenPos.y - (h + 6) : screenPos.y + 6;

    return { juce::jlimit (parentArea.getX(), parentArea.getX() + juce::jmax (parentArea.getWidth() - w, 0), x),
             juce::jlimit (parentArea.getY(), parentArea.getY() + juce::jmax (parentArea.getHeight() - h, 0), y),
             juce::jmin (w, parentArea.getWidth()),
             juce::jmin (h, parentArea.getHeight()) };
}

void TorvixLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 3.0f, 1.0f);

    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { 0.0f, 0.0f, (float) width, (float) height });
}

} // namespace torvix
