/*
 * Builds the information panel. The constructor sets up the children once, showRecord fills them
 * from an EnvironmentRecord and fades the panel in, and resized places them at fixed offsets. Only
 * a pointer to the shown record is kept, so later resizes lay the photos out by that record's
 * layout. Photos, background and title pass clicks up, so a press on them fades the panel out. The
 * map also forwards its presses to the panel.
 */
#include "InfoComponent.h"

#include "EnvironmentRecord.h"

namespace
{
constexpr int textLeft = 597;
constexpr int textRightMargin = 11;   // the text column's width is the panel's width - 608
constexpr int mapTop = 237;
constexpr int mapSize = 265;
constexpr int bottomMargin = 10;
} // namespace

// Full opacity under the mouse and 0.85 after leaving; the constructor's 0.6 holds only until the
// first hover.
void InfoComponent::HoverImageComponent::mouseEnter (const juce::MouseEvent&)
{
    setAlpha (1.0f);
}

void InfoComponent::HoverImageComponent::mouseExit (const juce::MouseEvent&)
{
    setAlpha (0.85f);
}

void InfoComponent::HoverImageComponent::mouseDown (const juce::MouseEvent&)
{
    // An empty link opens nothing.
    if (! link.isEmpty())
        link.launchInDefaultBrowser();
}

InfoComponent::InfoComponent()
{
    setBufferedToImage (true);
    setAlwaysOnTop (true);

    background.setAlpha (0.25f);
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    for (auto& photo : photos)
    {
        photo.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (photo);
    }

    map.setAlpha (0.6f);
    map.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The panel listens to the map's mouse events too, so a press on the map both opens its link
    // and fades the panel out.
    map.addMouseListener (this, true);
    addAndMakeVisible (map);

    title.setFont (juce::Font (17.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centred);
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    text.setFont (juce::Font (14.0f, juce::Font::plain));
    text.setJustification (juce::Justification::horizontallyJustified);
    text.setMultiLine (true, true);
    text.setReadOnly (true);
    text.setScrollbarsShown (true);
    text.setCaretVisible (false);
    addAndMakeVisible (text);

    place.setFont (juce::Font (15.0f, juce::Font::bold));
    addAndMakeVisible (place);
}

void InfoComponent::showRecord (const EnvironmentRecord& newRecord)
{
    // Only a pointer is kept; resized reads the layout through it later.
    record = &newRecord;

    background.setImage (newRecord.backgroundPicture);
    photos[0].setImage (newRecord.picture1);
    photos[1].setImage (newRecord.picture2);
    photos[2].setImage (newRecord.picture3);
    map.setImage (newRecord.mapPicture);
    map.link = juce::URL (newRecord.mapLink); // JUCE's URL copy-assignment memcpy's from null when it has no post data
    title.setText (newRecord.name, juce::dontSendNotification);
    text.setText (newRecord.description, false);
    place.setText (newRecord.place, juce::dontSendNotification);

    // The photos are placed here as well as in resized, because showing a new record need not
    // change the panel's size.
    layOutPhotos (newRecord.layout);
    animator.fadeIn (this, fadeMs);
}

// Layout 0 puts the tall photo on the left and 1 puts it on the right; any other value leaves the
// photos where they were.
void InfoComponent::layOutPhotos (int layout)
{
    if (layout == 0)   // tall photo on the left
    {
        photos[0].setBounds (10, 11, 286, 430);
        photos[1].setBounds (306, 11, 280, 210);
        photos[2].setBounds (306, 230, 280, 210);
    }
    else if (layout == 1)   // tall photo on the right
    {
        photos[0].setBounds (10, 11, 280, 210);
        photos[1].setBounds (10, 230, 280, 210);
        photos[2].setBounds (300, 11, 286, 430);
    }
}

void InfoComponent::resized()
{
    const int w = getWidth();

    background.setBounds (getLocalBounds());
    // Before any record is shown, layout 0 is used.
    layOutPhotos (record != nullptr ? record->layout : 0);

    // For example, at width 900 the column is 900 - 597 - 11 = 292 pixels wide.
    const int columnWidth = w - textLeft - textRightMargin;
    title.setBounds (textLeft, 10, columnWidth, 24);
    text.setBounds (textLeft, 32, columnWidth, 228);

    // The map stays inside the panel: at the window's panel height a full square would reach
    // below the bottom edge, so it gets what is left (the picture keeps its proportions).
    map.setBounds (630, mapTop, mapSize, juce::jlimit (0, mapSize, getHeight() - mapTop - bottomMargin));
    // The place name sits at a fixed spot inside the map's area.
    place.setBounds (810, 330, 90, 24);
}

void InfoComponent::paint (juce::Graphics& g)
{
    // A near-opaque rounded card, then a grey plate behind title and text reaching from one pixel
    // below the title's top to 4 pixels past their combined heights.
    g.setColour (juce::Colours::white.withAlpha (0.95f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    g.setColour (juce::Colour (0xff808080).withAlpha (0.25f));
    g.fillRoundedRectangle ((float) title.getX(), (float) title.getY() + 1.0f, (float) title.getWidth(),
                            (float) (title.getHeight() + text.getHeight() + 4), 6.0f);
}

void InfoComponent::mouseDown (const juce::MouseEvent&)
{
    // A click while the panel is already fully transparent starts no second fade.
    if (getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs);
}
