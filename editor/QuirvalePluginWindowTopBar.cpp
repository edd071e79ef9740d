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

const juce::Colour lightText (0xffd2d2d2);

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
    static_assert (std::size (iconResources) <= std::tuple_size<decltype (iconImages)>::value);

    for (size_t i = 0; i < std::size (iconResources); ++i)
    {
        int size = 0;

        if (const auto* data = BinaryData::getNamedResource (iconResources[i], size))
            iconImages[i] = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }
}

void QuirvalePluginWindow::initTopBar()
{
    auto& processor = *quirvaleProcessor;
    const int w = getWidth();
    const int h = getHeight();

    knobList.clear();

    // Full-window background and the textured panel behind the sections.
    addAndMakeVisible (backgroundImage);
    backgroundImage.setImage (processor.sharedData->backgroundImage);
    backgroundImage.setBounds (0, 0, w, h);
    backgroundImage.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (texturedPanel);
    texturedPanel.setBounds (29, 45, 942, 452);

    // Logo and product name.
    if (logoDrawable != nullptr)
        removeChildComponent (logoDrawable.get());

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

    // The preset frame, centred.
    const int x0 = (w - 322) / 2;
    addAndMakeVisible (presetTopBox);
    presetTopBox.setBounds (x0 - 1, 8, 322, 29);
    styleTopFrame (presetTopBox);

    addAndMakeVisible (presetBox);
    presetBox.setBounds (x0 + 1 + 21, 9, 202, 25);
    presetBox.addChangeListener (this);
    presetBox.selectPresetByName (processor.currentPresetName, false, true);
    presetBox.setTitle ("Preset Box");
    presetBox.setMenuLookAndFeel (processor.lookAndFeel.get());

    // The right-hand frame with the notifications badge.
    addAndMakeVisible (rightTopBox);
    rightTopBox.setBounds (889, 8, 92, 29);
    styleTopFrame (rightTopBox);

    const juce::Point<int> notificationsButton (894, 12);
    addAndMakeVisible (notificationBadge);
    notificationBadge.setBounds (notificationsButton.x + 12, notificationsButton.y - 3, 11, 16);
    notificationBadge.count = processor.notifications.getUnreadCount();
    notificationBadge.repaint();
    notificationWindow.setAnchor (notificationsButton.x + 19, notificationsButton.y + 3);
}
