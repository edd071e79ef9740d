/*
 * Builds one notification row. setContent stores the title and text, rebuilds the attributed
 * string, sets the cursor by whether a link exists, and loads an embedded SVG icon chosen by the
 * kind. paint draws the hover highlight, the text and the separator. The mouse handlers track
 * hovering and open the link through openLink, which by default launches the browser.
 * lookAndFeelChanged rebuilds the text so its fonts follow the new look-and-feel.
 */
#include "NotificationEntry.h"

#include "BinaryData.h"

namespace torvix
{

namespace
{
const juce::Colour textColour (0xff202020);
constexpr float textSize = 14.0f;
constexpr float cornerSize = 9.0f;
} // namespace

NotificationList::NotificationEntry::NotificationEntry()
    : openLink ([] (const juce::URL& url) { url.launchInDefaultBrowser(); })
{
}

NotificationList::NotificationEntry::~NotificationEntry() = default;

void NotificationList::NotificationEntry::setContent (const juce::String& newTitle, const juce::String& newText,
                                                      const juce::String& newLink, const juce::String& kind)
{
    title = newTitle;
    text = newText;
    buildText();

    link = newLink;
    // Only a real link, not empty or "#", gets the pointing-hand cursor.
    setMouseCursor (hasLink() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // The newspaper is the default icon. The download marker is tested first, so a kind holding
    // both "update" and "empty" gets the download icon.
    const void* data = BinaryData::newspaper_svg;
    size_t size = BinaryData::newspaper_svgSize;
    iconKind = Icon::news;

    if (kind.containsIgnoreCase (downloadKindMarker))
    {
        data = BinaryData::download_svg;
        size = BinaryData::download_svgSize;
        iconKind = Icon::download;
    }
    else if (kind.containsIgnoreCase (placeholderKindMarker))
    {
        data = BinaryData::mehblank_svg;
        size = BinaryData::mehblank_svgSize;
        iconKind = Icon::placeholder;
    }

    // If the data fails to parse, icon stays null and the row is shown without an icon.
    icon = juce::Drawable::createFromImageData (data, size);

    if (icon != nullptr)
    {
        addAndMakeVisible (*icon);
        // The icon is fitted into a 15-pixel square at (5, 5), left of the text, which starts at x
        // 26.
        icon->setTransformToFit ({ 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred);
        // Black in the SVG is recoloured to the row's text colour.
        icon->replaceColour (juce::Colours::black, textColour);
    }

    repaint();
}

void NotificationList::NotificationEntry::setLast (bool last)
{
    isLast = last;
    repaint();
}

// The typefaces come from the look-and-feel: a bare juce::Font would take the process default.
void NotificationList::NotificationEntry::buildText()
{
    auto& lookAndFeel = getLookAndFeel();
    const juce::Font bold (textSize, juce::Font::bold), plain (textSize, juce::Font::plain);

    attributedText.clear();
    // The title line is bold and the text line plain, both 14 pixels high and each ending in a
    // newline.
    attributedText.append (title + "\n", juce::Font (lookAndFeel.getTypefaceForFont (bold)).withHeight (textSize), textColour);
    attributedText.append (text + "\n", juce::Font (lookAndFeel.getTypefaceForFont (plain)).withHeight (textSize), textColour);
    attributedText.setJustification (juce::Justification::left);
    attributedText.setWordWrap (juce::AttributedString::byWord);
    attributedText.setColour (textColour);
}

void NotificationList::NotificationEntry::lookAndFeelChanged()
{
    buildText();
    repaint();
}

bool NotificationList::NotificationEntry::hasLink() const
{
    // "#" counts as no link, the same as an empty string.
    return link.isNotEmpty() && ! link.equalsIgnoreCase ("#");
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (hovered)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).brighter (0.08f).withAlpha (0.95f));
        // The highlight stops 6 pixels above the bottom, clear of the separator drawn at h - 3.
        g.fillRoundedRectangle (0.0f, 0.0f, w, h - 6.0f, cornerSize);
    }

    attributedText.draw (g, { 26.0f, 4.0f, w - 30.0f, h - 6.0f });

    // Only rows other than the last get a separator, so the line falls between rows.
    if (! isLast)
    {
        g.setColour (textColour);
        g.drawLine (0.0f, h - 3.0f, w, h - 3.0f);
    }
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    // A click does nothing without a link or when openLink has been set empty.
    if (hasLink() && openLink)
        openLink (juce::URL (link));
}

} // namespace torvix
