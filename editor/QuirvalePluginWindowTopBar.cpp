// The top bar: background, logo and product name, the preset frame and the right-hand frame with
// the notification badge; it also resets the window's control lists before initUI fills them.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

#include "BinaryData.h"

namespace
{
// Embedded icon names in the order of iconImages: (on, off) per command button.
constexpr const char* iconResources[] = {
    "prev_on_2x_png",   "prev_off_2x_png",   "next_on_2x_png",   "next_off_2x_png",
    "save_on_2x_png",   "save_off_2x_png",   "delete_on_2x_png", "delete_off_2x_png",
    "random_on_2x_png", "random_off_2x_png", "bell_on_2x_png",   "bell_off_2x_png",
    "more_on_2x_png",   "more_off_2x_png",   "bypass_on_2x_png", "bypass_off_2x_png",
};

// One light grey shared by the logo's recoloured black and the product name label, so both read in
// the same shade.
const juce::Colour lightText (0xffd2d2d2);

// Both top frames, the preset frame and the right-hand frame, go through this, so they share one
// fill and two outlines; it repaints after setting the fields so the new colours are drawn.
void styleTopFrame (torvix::TorvixTopBox& frame)
{
    frame.fillColour = juce::Colour (0xff232323);
    frame.innerOutlineColour = juce::Colour (0xff0a0a0b);
    frame.outerOutlineColour = juce::Colour (0xff333535).withAlpha (0.7f);
    frame.repaint();
}
} // namespace

void QuirvalePluginWindow::loadIcons()
{
    // Checked at compile time: the icon table can never outgrow iconImages, so every index the
    // loop writes stays inside the array.
    static_assert (std::size (iconResources) <= std::tuple_size<decltype (iconImages)>::value);

    for (size_t i = 0; i < std::size (iconResources); ++i)
    {
        int size = 0;

        // A name with no embedded resource leaves that slot of iconImages as it was; size is only
        // filled in by the lookup.
        if (const auto* data = BinaryData::getNamedResource (iconResources[i], size))
            iconImages[i] = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }
}

void QuirvalePluginWindow::initTopBar()
{
    auto& processor = *quirvaleProcessor;
    const int w = getWidth();
    const int h = getHeight();

    // The three lists are emptied first, so running initTopBar again does not list a control
    // twice; bypass is then the first entry in buttonList.
    knobList.clear();
    buttonList.clear();
    boxList.clear();

    // Full-window background and the textured panel behind the sections.
    addAndMakeVisible (backgroundImage);
    backgroundImage.setImage (processor.sharedData->backgroundImage);
    backgroundImage.setBounds (0, 0, w, h);
    // The background is added first, so it lies behind everything; with clicks passed through, it
    // never takes a click meant for the window.
    backgroundImage.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (texturedPanel);
    texturedPanel.setBounds (29, 45, 942, 452);

    // Logo and product name.
    if (logoDrawable != nullptr)
        removeChildComponent (logoDrawable.get());

    // The old logo was taken out of the children before this reset, so the window never keeps a
    // child pointer to a deleted drawable when the top bar is built again.
    logoDrawable = juce::Drawable::createFromImageData (BinaryData::orvalis_logo_svg, BinaryData::orvalis_logo_svgSize);

    if (logoDrawable != nullptr)
    {
        addAndMakeVisible (*logoDrawable);
        logoDrawable->setTransformToFit ({ 7.0f, 5.0f, 35.0f, 35.0f }, juce::RectanglePlacement::centred);
        logoDrawable->replaceColour (juce::Colours::black, lightText);
        logoDrawable->setInterceptsMouseClicks (false, false);
    }

    addAndMakeVisible (pluginNameLabel);
    pluginNameLabel.setName ("pluginName");
    pluginNameLabel.setBounds (39, 0, 190, 46);
    pluginNameLabel.setJustificationType (juce::Justification::centredLeft);
    pluginNameLabel.setInterceptsMouseClicks (false, false);
    pluginNameLabel.setText (juce::String ("Quirvale").toUpperCase(), juce::dontSendNotification);
    pluginNameLabel.setColour (juce::Label::textColourId, lightText);

    // The name button over logo and name opens the links menu.
    auto& name = topBarButtons[nameButton];
    addAndMakeVisible (name);
    // 190 + 35 = 225 pixels wide from x 0, so one click area spans the logo and the name.
    name.setBounds (0, 0, pluginNameLabel.getWidth() + 35, 46);
    name.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    name.onClick = [this]
    {
        // The menu is targeted at the name button, so it opens against it rather than at the
        // mouse.
        linksMenu.showMenuAsync (juce::PopupMenu::Options()
                                     .withTargetComponent (&topBarButtons[nameButton])
                                     .withStandardItemHeight (24));
    };

    // The preset frame, centred: previous above next, the preset box, save, delete, randomizer.
    const int x0 = (w - 322) / 2;
    addAndMakeVisible (presetTopBox);
    // For a 1000-pixel-wide window, x0 = (1000 - 322) / 2 = 339, and the frame starts one pixel
    // left of it at 338.
    presetTopBox.setBounds (x0 - 1, 8, 322, 29);
    styleTopFrame (presetTopBox);

    // Icon indices come in pairs: index i is the "on" image and i + 1 the "off" image. Previous
    // uses 0 and 1, and next uses 2 and 3, stacked in one column at y 9 and y 23.
    setUpCommandButton (previousButton, 0, { x0 + 1, 9 }, "Prev Preset");
    topBarButtons[previousButton].onClick = [this] { presetBox.selectPreviousPreset(); };
    setUpCommandButton (nextButton, 2, { x0 + 1, 23 }, "Next Preset");
    topBarButtons[nextButton].onClick = [this] { presetBox.selectNextPreset(); };

    const auto& next = topBarButtons[nextButton];
    addAndMakeVisible (presetBox);
    // The box starts at the next button's right edge, so its x depends on the size that button was
    // given when it was set up.
    presetBox.setBounds (next.getRight(), 9, 202, 25);
    // Every preset choice in the box reaches changeListenerCallback, which loads the preset and
    // syncs the controls.
    presetBox.addChangeListener (this);
    presetBox.selectPresetByName (processor.currentPresetPath, false, true);
    presetBox.setTitle ("Preset Box");
    presetBox.setMenuLookAndFeel (processor.lookAndFeel.get());

    const int xs = presetBox.getRight() + 1;
    // Save, delete and randomizer start one pixel after the box and sit 32 pixels apart.
    setUpCommandButton (saveButton, 4, { xs, 9 }, "Save Preset");
    setUpCommandButton (deleteButton, 6, { xs + 32, 9 }, "Delete Preset");
    setUpCommandButton (randomButton, 8, { xs + 64, 9 }, "Randomizer");

    // The right-hand frame: notifications with the badge, options, bypass.
    addAndMakeVisible (rightTopBox);
    rightTopBox.setBounds (889, 8, 92, 29);
    styleTopFrame (rightTopBox);

    auto& notifications = topBarButtons[notificationsButton];
    setUpCommandButton (notificationsButton, 10, { 894, 12 }, "Notifications");
    // The click toggles the button, but each refresh tick sets the toggle back to whether the
    // notification window is visible.
    notifications.setClickingTogglesState (true);

    addAndMakeVisible (notificationBadge);
    notificationBadge.setBounds (notifications.getX() + 12, notifications.getY() - 3, 11, 16);
    // The badge sits 12 pixels right of and 3 pixels above the bell and starts from the
    // processor's unread count; showNotifications sets it to zero.
    notificationBadge.count = processor.notifications.getUnreadCount();
    notificationBadge.repaint();
    notificationWindow.setAnchor (notifications.getX() + 19, notifications.getY() + 3);

    setUpCommandButton (optionsButton, 12, { 924, 12 }, "Options");
    topBarButtons[optionsButton].onClick = [this]
    {
        // The options menu is rebuilt on every click, just before it is shown.
        initMorePopupMenu();
        optionsMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&topBarButtons[optionsButton]));
    };

    // Bypass is always locked: it has no lock menu and the randomizer never touches it.
    auto& bypass = topBarButtons[bypassButton];
    // Being in buttonList lets syncControls refresh bypass; with parameterLocked set below,
    // Randomizer::isLeftAlone always skips it.
    buttonList.add (&bypass);
    addAndMakeVisible (bypass);
    // As in setUpCommandButton, the "off" image (15) comes before the "on" image (14).
    bypass.setupWithParameter (processor.params.bypass, iconImages[15], iconImages[14], 954, 12);
    bypass.attachParameter (this, nullptr);
    bypass.parameterLockEnabled = false;
    bypass.parameterLocked = true;
    bypass.lockIcon.setVisible (false);
    bypass.setImageScale (2);
    bypass.setTitle ("Bypass");

    buildLinksMenu();
    // Called last, once every top-bar button exists, since it assigns their click handlers.
    connectTopBarActions();
}

void QuirvalePluginWindow::buildLinksMenu()
{
    struct LinkEntry
    {
        const char* text;
        const char* icon;
        int iconSize;
        const char* address;
    };

    const LinkEntry links[] = {
        { "www.orvalis.com", BinaryData::orvalis_logo_svg, BinaryData::orvalis_logo_svgSize, "https://www.orvalis.com" },
        { "Join our Discord server", BinaryData::discord_svg, BinaryData::discord_svgSize, "https://discord.gg/orvalis" },
        { "Follow us on Instagram", BinaryData::instagram_svg, BinaryData::instagram_svgSize, "https://www.instagram.com/orvalis" },
        { "Follow us on Bluesky", BinaryData::twitter_svg, BinaryData::twitter_svgSize, "https://bsky.app/profile/orvalis.com" },
        { "Follow us on Facebook", BinaryData::facebook_svg, BinaryData::facebook_svgSize, "https://www.facebook.com/orvalis" },
        { "Watch us on Youtube", BinaryData::youtube_svg, BinaryData::youtube_svgSize, "https://www.youtube.com/@orvalis" },
    };

    // Cleared first, so building the menu again does not repeat the entries.
    linksMenu.clear();

    for (size_t i = 0; i < std::size (links); ++i)
    {
        juce::PopupMenu::Item item (links[i].text);
        item.image = juce::Drawable::createFromImageData (links[i].icon, (size_t) links[i].iconSize);

        // A drawable that fails to load leaves the item without an icon, and only a loaded one is
        // recoloured.
        if (item.image != nullptr)
            item.image->replaceColour (juce::Colours::black, juce::Colour (0xff202020));

        // Each action captures its own juce::String copy of the address, so it does not depend on
        // the local array after this function returns.
        item.action = [address = juce::String (links[i].address)] { juce::URL (address).launchInDefaultBrowser(); };
        linksMenu.addItem (std::move (item));

        // A separator follows only the first entry, setting it apart from the rest.
        if (i == 0)
            linksMenu.addSeparator();
    }
}

void QuirvalePluginWindow::setUpCommandButton (TopBarButton which, int iconIndex, juce::Point<int> position,
                                               const juce::String& title)
{
    auto& button = topBarButtons[(size_t) which];
    addAndMakeVisible (button);
    // For saveButton, iconIndex 4 passes the "off" image at 5 first, then the "on" image at 4.
    button.setupWithAttachment (iconImages[(size_t) iconIndex + 1], iconImages[(size_t) iconIndex], position.x,
                                position.y, this);
    button.setImageScale (2);
    button.setTitle (title);
}
