// The top bar's actions: saving and deleting presets, the notifications panel and the randomizer
// button. initTopBar builds the buttons; connectTopBarActions gives them their click handlers.

// The processor header goes first: it orders the JUCE modules so that X11's macros come last.
#include "QuirvaleProcessor.h"

#include "QuirvalePluginWindow.h"

#include "Dialogs.h"
#include "NotificationEntry.h"
#include "PluginNotifications.h"

namespace
{
constexpr const char* presetExtension = ".ovp";
constexpr const char* userPresetFolder = "User";
constexpr const char* factoryMarker = "factory";   // presets shipped with the product are saved as copies
} // namespace

void QuirvalePluginWindow::connectTopBarActions()
{
    if (reportProblem == nullptr)
        reportProblem = [this] (const juce::String& title, const juce::String& message)
        { torvix::Dialogs::showProblem (this, title, message); };

    if (askToConfirm == nullptr)
        askToConfirm = [this] (const juce::String& title, const juce::String& message, std::function<void()> action)
        { torvix::Dialogs::confirm (this, title, message, std::move (action)); };

    presetBox.onPresetMissing = [this] (const juce::String& path)
    {
        reportProblem ("Preset Not Found", "The preset \"" + juce::File (path).getFileNameWithoutExtension()
                                               + "\" no longer exists: it was moved or deleted outside the editor.");
    };

    topBarButtons[saveButton].onClick = [this] { savePreset(); };
    topBarButtons[deleteButton].onClick = [this] { deletePreset(); };
    topBarButtons[randomButton].onClick = [this] { randomizeParameters(); };
    topBarButtons[notificationsButton].onClick = [this] { showNotifications(); };
}

juce::File QuirvalePluginWindow::proposedPresetFile()
{
    const auto name = presetBox.getCurrentPresetName();
    const bool isFile = juce::File::isAbsolutePath (name) && juce::File (name).existsAsFile();

    // The current preset's own file when it is the user's, else the same name among the user's presets.
    if (isFile && ! name.toLowerCase().contains (factoryMarker))
        return juce::File (name);

    const auto fileName = juce::File::isAbsolutePath (name) ? juce::File (name).getFileName() : juce::String();
    return windowSettings.getPresetsFolder().getChildFile (userPresetFolder).getChildFile (fileName);
}

void QuirvalePluginWindow::savePreset()
{
    presetFileChooser = std::make_unique<juce::FileChooser> ("Save Preset", proposedPresetFile(),
                                                             juce::String ("*") + presetExtension, true, false, nullptr);

    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;

    presetFileChooser->launchAsync (flags, [safe = juce::Component::SafePointer<QuirvalePluginWindow> (this)] (const juce::FileChooser& chooser)
    {
        if (safe != nullptr)
            safe->finishPresetSave (chooser.getResult());
    });
}

void QuirvalePluginWindow::finishPresetSave (juce::File chosen)
{
    if (chosen == juce::File())
        return;

    // The preset menu lists only preset files: a name typed without the extension gets it. The
    // chooser asked before overwriting only the name as typed, so the full name is asked about here.
    if (! chosen.hasFileExtension (presetExtension))
    {
        chosen = chosen.getSiblingFile (chosen.getFileName() + presetExtension);

        if (chosen.exists())
        {
            // The chooser's own question, in the same words.
            askToConfirm (juce::translate ("File already exists"),
                          juce::translate ("There's already a file called: FLNM").replace ("FLNM", chosen.getFullPathName())
                              + "\n\n" + juce::translate ("Are you sure you want to overwrite it?"),
                          [safe = juce::Component::SafePointer<QuirvalePluginWindow> (this), chosen]
                          {
                              if (safe != nullptr)
                                  safe->finishPresetSave (chosen);
                          });
            return;
        }
    }

    const auto result = quirvaleProcessor->savePreset (chosen);

    if (result.failed())
    {
        reportProblem ("Preset Not Saved", result.getErrorMessage());
        return;
    }

    presetBox.selectPresetByName (chosen.getFullPathName(), false, true);
    quirvaleProcessor->currentPresetPath = chosen.getFullPathName();
}

void QuirvalePluginWindow::deletePreset()
{
    // The preset is fixed now: whatever the box shows when OK is pressed does not matter.
    const auto path = presetBox.getCurrentPresetName();

    if (! PresetDeletion::canDelete (path))
    {
        reportProblem ("Delete Preset", PresetDeletion::refusal (path));
        return;
    }

    askToConfirm ("Delete Preset", PresetDeletion::question (path),
                  [safe = juce::Component::SafePointer<QuirvalePluginWindow> (this), path]
                  {
                      if (safe == nullptr)
                          return;

                      const auto result = PresetDeletion::moveToTrash (juce::File (path), safe->trashMover);

                      if (result.failed())
                      {
                          safe->reportProblem ("Preset Not Deleted", result.getErrorMessage());
                          return;
                      }

                      // The list loses the entry at once, so no menu opened from now on offers
                      // it. A box that named the deleted preset names no preset file from now on,
                      // and so does the saved state.
                      auto& box = safe->presetBox;

                      if (box.getCurrentPresetName() == path)
                          box.selectPresetByName (torvix::ComboboxSubmenu::initPresetName, false, true);
                      else
                          box.refreshPresetList (false);

                      if (safe->quirvaleProcessor->currentPresetPath == path)
                          safe->quirvaleProcessor->currentPresetPath = torvix::ComboboxSubmenu::initPresetName;
                  });
}

void QuirvalePluginWindow::showNotifications()
{
    auto& list = notificationWindow.getList();
    auto& service = quirvaleProcessor->notifications;
    list.clear();

    windowSettings.loadGlobalSettings (true);
    const bool on = windowSettings.getGlobalBool (torvix::PluginNotifications::enabledSettingKey, true);

    if (on && service.getNumNotifications() > 0)
    {
        for (const auto& item : service.getItems())
            list.addEntry (item.title, item.text, item.link, item.kind);
    }
    else if (on)
    {
        list.addEntry ("No news", "You are up to date: there are no notifications.", "#",
                       torvix::NotificationList::NotificationEntry::placeholderKindMarker);
    }
    else
    {
        list.addEntry ("Notifications are off", "Switch them on again in the options menu.", "#",
                       torvix::NotificationList::NotificationEntry::placeholderKindMarker);
    }

    notificationWindow.updateHeightForCount (1);

    if (on)
    {
        notificationBadge.setSize (11, 16);
        notificationBadge.count = 0;
        notificationBadge.repaint();
        service.clearUnread();
    }
}
