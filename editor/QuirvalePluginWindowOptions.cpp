// The options menu behind the top bar's options button, rebuilt just before it is shown so its
// ticks show the state of that moment, and the picture refresh that brightness and contrast start.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"
#include "QuirvaleEditor.h"

#include "PluginNotifications.h"

namespace
{
// Keys in the global settings shared by every window.
constexpr const char* leftHandedKey = "OV-LHMouse";
constexpr const char* accelerationKey = "OV-AccelerateGUI";
constexpr const char* webPage = "https://www.orvalis.com/quirvale";

struct PictureStep
{
    const char* label;
    float value;
};

// Thirteen steps from −30% to +30% in 5% steps. The ticks compare floats exactly, which holds
// because only these same constants, or 0 from Reset, are ever stored.
const PictureStep pictureSteps[] = {
    { "-30%", -0.30f }, { "-25%", -0.25f }, { "-20%", -0.20f }, { "-15%", -0.15f }, { "-10%", -0.10f },
    { "-5%", -0.05f },  { "0%", 0.0f },     { "+5%", 0.05f },   { "+10%", 0.10f },  { "+15%", 0.15f },
    { "+20%", 0.20f },  { "+25%", 0.25f },  { "+30%", 0.30f },
};

struct WindowSize
{
    const char* label;
    double scale;
};

const WindowSize windowSizes[] = { { "Small (75%)", 0.75 }, { "Normal (100%)", 1.0 }, { "Large (125%)", 1.25 } };

// Small is ticked for scales from 0.5 up to but not including 0.99. Normal is ticked from 0.99 to
// 1.01, and Large above 1.01 up to 2.0. For example, a stored scale of 0.8 ticks Small. A scale
// outside 0.5–2.0 ticks nothing.
bool sizeIsTicked (int item, double scale)
{
    switch (item)
    {
        case 0:  return scale >= 0.5 && scale < 0.99;
        case 1:  return scale >= 0.99 && scale <= 1.01;
        default: return scale > 1.01 && scale <= 2.0;
    }
}
} // namespace

void QuirvalePluginWindow::initMorePopupMenu()
{
    auto& processor = *quirvaleProcessor;
    // The menu is rebuilt from empty each time, so items do not pile up across showings.
    optionsMenu.clear();

    optionsMenu.addItem ("Inverted Room Pan", true, processor.invertedRoom, [this]
    {
        auto& p = *quirvaleProcessor;
        // The flag is flipped and saved first. The audio thread's copy is then stored atomically.
        p.invertedRoom = ! p.invertedRoom;
        saveProductSettings();
        // The audio thread picks the flag up at its next position update.
        p.roomGeometry.invertedRoom.store (p.invertedRoom);
    });

    optionsMenu.addSeparator();

    juce::PopupMenu clipboard;
    clipboard.addItem ("Copy Settings", [this] { quirvaleProcessor->copyStateToClipboard(); });
    clipboard.addItem ("Paste Settings", [this] { quirvaleProcessor->pasteStateFromClipboard(); });
    optionsMenu.addSubMenu ("Clipboard", clipboard);

    optionsMenu.addSeparator();

    // The settings are reloaded before they are read, so the tick matches the file at the moment
    // the menu is built. Because the menu is rebuilt before each showing, the captured value is
    // current when the item is chosen.
    windowSettings.loadGlobalSettings (true);
    const bool notificationsOn = windowSettings.getGlobalBool (torvix::PluginNotifications::enabledSettingKey, true);
    optionsMenu.addItem ("Notifications", true, notificationsOn, [this, notificationsOn]
    {
        windowSettings.loadGlobalSettings (true);
        windowSettings.setGlobalBool (torvix::PluginNotifications::enabledSettingKey, ! notificationsOn, false);
        windowSettings.saveGlobalSettings();
    });

    optionsMenu.addItem ("Left-Handed Mouse", true, processor.leftHandedMouse, [this]
    {
        auto& p = *quirvaleProcessor;
        // The settings are reloaded just before the write, so the saved file starts from its
        // current contents.
        windowSettings.loadGlobalSettings (true);
        p.leftHandedMouse = ! p.leftHandedMouse;
        windowSettings.setGlobalBool (leftHandedKey, p.leftHandedMouse, false);
        windowSettings.saveGlobalSettings();

        for (auto* knob : knobList)
            knob->setLeftHandedMouse (p.leftHandedMouse);

        for (auto* button : buttonList)
            button->leftHandedMouse = p.leftHandedMouse;
    });

    optionsMenu.addSeparator();

    // The processor's flag is refreshed from the global settings on each rebuild, so the tick
    // follows the file.
    processor.accelerateGUI = windowSettings.getGlobalBool (accelerationKey, false);
    optionsMenu.addItem ("GPU Acceleration", true, processor.accelerateGUI, [this]
    {
        auto& p = *quirvaleProcessor;
        p.accelerateGUI = ! p.accelerateGUI;
        windowSettings.loadGlobalSettings (true);
        windowSettings.setGlobalBool (accelerationKey, p.accelerateGUI, false);
        windowSettings.saveGlobalSettings();
        // updateOpenGLAttachment applies the new flag.
        updateOpenGLAttachment();
    });

    juce::PopupMenu brightnessMenu, contrastMenu;

    for (const auto& step : pictureSteps)
    {
        brightnessMenu.addItem (step.label, true, step.value == processor.brightness, [this, value = step.value]
        {
            quirvaleProcessor->brightness = value;
            saveProductSettings();
            updateGraphics();
        });

        contrastMenu.addItem (step.label, true, step.value == processor.contrast, [this, value = step.value]
        {
            quirvaleProcessor->contrast = value;
            saveProductSettings();
            updateGraphics();
        });
    }

    juce::PopupMenu pictures;
    pictures.addSubMenu ("Brightness", brightnessMenu);
    pictures.addSubMenu ("Contrast", contrastMenu);
    pictures.addSeparator();
    pictures.addItem ("Reset", [this]
    {
        quirvaleProcessor->brightness = 0.0f;
        quirvaleProcessor->contrast = 0.0f;
        saveProductSettings();
        updateGraphics();
    });
    optionsMenu.addSubMenu ("Pictures", pictures);

    juce::PopupMenu sizes;

    for (int i = 0; i < (int) std::size (windowSizes); ++i)
    {
        const auto& size = windowSizes[i];
        sizes.addItem (size.label, true, sizeIsTicked (i, processor.windowScale), [this, scale = size.scale]
        {
            quirvaleProcessor->windowScale = scale;
            // The editor's size is the scale times the base size. For example, 1.25 × 1000 x 500
            // gives 1250 x 625.
            quirvaleEditor->setSize (juce::roundToInt (scale * baseWidth), juce::roundToInt (scale * baseHeight));
            saveProductSettings();
        });
    }

    optionsMenu.addSubMenu ("Window Size", sizes);
    optionsMenu.addSeparator();
    optionsMenu.addItem ("Visit the Website", [] { juce::URL (webPage).launchInDefaultBrowser(); });
    optionsMenu.addItem ("About Quirvale", [this] { aboutWindow.showWindow (1); });
}

void QuirvalePluginWindow::saveProductSettings()
{
    auto& p = *quirvaleProcessor;
    auto& settings = p.globalSettings;
    settings.loadSettings (true);
    // The stored scale is clamped to 0.5–2.0, the same range sizeIsTicked covers. The other values
    // are stored as they are.
    settings.setDouble ("WindowSize", juce::jlimit (0.5, 2.0, p.windowScale), false);
    settings.setDouble ("Brightness", p.brightness, false);
    settings.setDouble ("Contrast", p.contrast, false);
    settings.setBool ("LoadIRinAudioThread", p.loadIrInAudioThread, false);
    settings.setBool ("InvertedRoom", p.invertedRoom, false);
    settings.saveSettings();
}

void QuirvalePluginWindow::updateGraphics()
{
    // The overlay is shown at once and its timer starts at 350 ms. The counter tracks requests
    // that have not yet completed.
    loadingOverlay.setVisible (true);
    loadingOverlay.startTimer (350);
    ++pendingPictureRenders;

    // The completion arrives on the message thread and finds this window only while it exists.
    quirvaleProcessor->sharedData->requestRender (quirvaleProcessor->brightness, quirvaleProcessor->contrast,
                                                  [safe = juce::Component::SafePointer<QuirvalePluginWindow> (this)]
                                                  {
                                                      // The safe pointer becomes null if the window is
                                                      // deleted before the render completes. In that case
                                                      // nothing runs.
                                                      if (safe != nullptr)
                                                          safe->picturesRendered();
                                                  });
}

void QuirvalePluginWindow::picturesRendered()
{
    // jmax keeps the count from going below zero.
    pendingPictureRenders = juce::jmax (0, pendingPictureRenders - 1);

    // initTopBar empties the control lists, so it must run before initUI, which fills them again
    // and lays out the refreshed pictures.
    initTopBar();
    initUI();
    ++graphicsUpdates;
    repaint();

    // A later request is still on its way: the overlay stays until it is served too.
    if (pendingPictureRenders == 0)
    {
        loadingOverlay.stopTimer();
        loadingOverlay.setVisible (false);
    }
}
