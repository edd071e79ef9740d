// ComboboxSubmenu: the preset selector of the top bar. Shows the current preset's name and, on a
// click, a menu of every ".ovp" file of the presets folder (one sub-menu per sub-folder, sub-folders
// first, natural case-insensitive order) followed by "Open presets folder".
//
// The presets form one flat list in menu order; a preset's menu item id is its position in that
// list plus one, so previous and next walk the menu's order. Id 99999 opens the folder, id 0 is no
// choice. The box names one preset by its full path, and what it shows, what getCurrentPresetName()
// returns and what the top bar's Delete and Save act on are always that one: "Init" (an empty
// path) is no preset file, and a named preset whose file has gone stays named until another is
// chosen. Its item id is found again after every rebuild; 0 when it is not listed. A menu choice or
// a step sends a change message; the listener reads getCurrentPresetName() and loads that file. A
// choice whose file has gone since the list was built sends none: the box keeps the loaded preset
// and tells onPresetMissing.
//
// Threads: message thread only; the folder scan runs synchronously inside a rebuild.
// Ownership: owned by the editor window; the look-and-feel it is given must outlive it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <string>

namespace torvix
{

class ComboboxSubmenu : public juce::Component, public juce::ChangeBroadcaster, public juce::Timer
{
public:
    static constexpr int openFolderItemId = 99999;
    static constexpr int maxPresets = openFolderItemId - 1;   // ids 1 .. 99998
    static constexpr int deferredRebuildDelayMs = 1000;
    static constexpr int maxFolderDepth = 16;                  // sub-menu nesting below a root folder
    static constexpr const char* initPresetName = "Init";      // the name of no preset file

    /** The name the box shows for a preset path: its last component without the extension; the
        path need not be absolute. */
    static juce::String baseName (const juce::String& path);

    ComboboxSubmenu();
    ~ComboboxSubmenu() override;

    /** When set, a click calls it instead of opening the menu. */
    std::function<void()> onClick;

    /** Called with the full path of a preset that was chosen (from the menu or by a step) but whose
        file is gone since the list was built; no change message is sent then. */
    std::function<void (const juce::String& path)> onPresetMissing;

    void setMenuLookAndFeel (juce::LookAndFeel* lookAndFeel);
    void setFont (const juce::Font& font);

    /** Each stores its value and rebuilds the menu at once. */
    void setCustomFolder (const juce::String& path);
    void setRootFolders (const juce::StringArray& paths);
    void setExcludedFolders (const juce::StringArray& names);

    /** Applies from the next rebuild. */
    void setSkipFoldersWithoutPresets (bool shouldSkip);

    /** Rebuilds the list and the menu now, or with deferred set, 1000 ms from now. The box keeps
        the preset it names either way. */
    void refreshPresetList (bool deferred);

    /** Names a preset given by its full path (or "Init"), without a change message; a path whose
        file is missing is named all the same. textOnly only sets the shown text; rescan rebuilds
        the menu first. */
    void selectPresetByName (const juce::String& name, bool textOnly, bool rescan);

    /** Step through the list, wrapping at either end, and send a change message. */
    void selectNextPreset();
    void selectPreviousPreset();

    /** The full path of the preset the box names, whose file may have gone since; empty for "Init". */
    juce::String getCurrentPresetName() const;

    /** Marks the shown name as modified (" *") or, with false, removes that mark. */
    void setPresetModified (bool modified);

    static void menuCallback (int result, ComboboxSubmenu* component);
    void handleMenuResult (int result);

    // State, as shown and as used by the selection.
    juce::String getShownName() const { return nameLabel.getText(); }
    int getCurrentIndex() const noexcept { return currentIndex; }
    int getItemCount() const noexcept { return itemCount; }
    bool isPresetModified() const noexcept { return presetModified; }
    bool isListBuilt() const noexcept { return listBuilt; }
    const juce::PopupMenu& getMenu() const noexcept { return menu; }
    const juce::StringArray& getPresetPaths() const noexcept { return presetPaths; }

    /** The folder "Open presets folder" shows: the custom folder when set, else the presets folder. */
    juce::File getPresetsFolder() const;

    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void timerCallback() override;

protected:
    /** Shows the folder in the system's file browser. */
    virtual void openFolder (const juce::File& folder);

private:
    void rebuild();
    void addSubFolderMenus (juce::PopupMenu& parent, const juce::File& folder, int depth,
                            std::set<std::string>& visited);
    void addPresets (juce::PopupMenu& parent, const juce::File& folder);
    void selectIndex (int index);
    void tickCurrentPreset();
    void showText (const juce::String& text);

    bool listBuilt = false;
    bool presetModified = false;
    juce::Label nameLabel;
    juce::PopupMenu menu;
    juce::StringArray presetPaths;             // the preset with item id k is entry k - 1
    juce::String customFolder;                 // scanned instead of the presets folder when set
    juce::StringArray excludedFolderNames;     // exact, case-sensitive sub-folder names
    bool skipFoldersWithoutPresets = false;
    juce::StringArray rootFolders;             // scanned instead of the root folder when set
    int itemCount = 1;                         // next item id: the number of presets + 1
    juce::String currentPath;                  // the preset the box names; empty for "Init"
    int currentIndex = 0;                      // item id of currentPath; 0 when it is not listed
    juce::String productName;                  // names the presets folder

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};

} // namespace torvix
