#include "ComboboxSubmenu.h"

#include "GlobalSettings.h"

#include <filesystem>

namespace torvix
{

namespace
{
const char* const productDisplayName = "Quirvale";
const char* const makerDisplayName = "Orvalis";
const char* const presetPattern = "*.ovp";

// Natural order of file names, extension included, ignoring case: "a9" before "a10".
struct FileNameComparator
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName(), false);
    }
};

juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
{
    auto children = folder.findChildFiles (whatToLookFor, false, pattern, juce::File::FollowSymlinks::yes);
    FileNameComparator comparator;
    children.sort (comparator, true);
    return children;
}

// The folder's path with every link resolved, empty when it cannot be resolved (a dangling link
// or a folder that is gone): two folders are the same folder exactly when these are equal.
std::string realPath (const juce::File& folder)
{
    std::error_code error;
    const auto path = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    return error ? std::string() : path.string();
}

// A preset path as stored in a state or a preset list, made usable here: a Windows path
// ("C:\Presets\Warm.ovp") loses its drive letter and gets forward slashes. A name that already
// names an existing file is kept as it is, since '\' and ':' are legal in Linux file names.
juce::String normalisedPresetPath (const juce::String& name)
{
    if (juce::File::isAbsolutePath (name) && juce::File (name).existsAsFile())
        return name;

    auto path = name.replaceCharacter ('\\', '/');

    if (path.length() >= 3 && path[0] >= 'C' && path[0] <= 'Z' && path[1] == ':' && path[2] == '/')
        path = path.substring (2);

    return path;
}

juce::File folderFromPath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

//==============================================================================
juce::String ComboboxSubmenu::baseName (const juce::String& path)
{
    const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}

ComboboxSubmenu::ComboboxSubmenu()
    : productName (juce::String (productDisplayName).removeCharacters (" "))
{
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (juce::Font (14.0f));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
    addAndMakeVisible (nameLabel);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    menu.setLookAndFeel (&getLookAndFeel());
}

ComboboxSubmenu::~ComboboxSubmenu()
{
    stopTimer();
    nameLabel.setLookAndFeel (nullptr);
    menu.setLookAndFeel (nullptr);
}

void ComboboxSubmenu::setMenuLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    nameLabel.setLookAndFeel (lookAndFeel);
    menu.setLookAndFeel (lookAndFeel);
}

void ComboboxSubmenu::setFont (const juce::Font& font)
{
    nameLabel.setFont (font);
    repaint();
}

void ComboboxSubmenu::setCustomFolder (const juce::String& path)
{
    customFolder = path;
    refreshPresetList (false);
}

void ComboboxSubmenu::setRootFolders (const juce::StringArray& paths)
{
    rootFolders = paths;
    refreshPresetList (false);
}

void ComboboxSubmenu::setExcludedFolders (const juce::StringArray& names)
{
    excludedFolderNames = names;
    refreshPresetList (false);
}

void ComboboxSubmenu::setSkipFoldersWithoutPresets (bool shouldSkip)
{
    skipFoldersWithoutPresets = shouldSkip;
}

juce::File ComboboxSubmenu::getPresetsFolder() const
{
    if (customFolder.isNotEmpty())
        return folderFromPath (customFolder);

    return GlobalSettings (productName, makerDisplayName).getPresetsFolder (productName);
}

//==============================================================================
void ComboboxSubmenu::refreshPresetList (bool deferred)
{
    if (deferred)
        startTimer (deferredRebuildDelayMs);
    else
        rebuild();
}

void ComboboxSubmenu::timerCallback()
{
    stopTimer();
    rebuild();
}

void ComboboxSubmenu::rebuild()
{
    menu.clear();
    presetPaths.clear();
    itemCount = 1;

    // Folders already listed, by real path: a symbolic link back to a parent (or to a folder met
    // before) would otherwise make the scan recurse until the host runs out of stack.
    std::set<std::string> visited;

    juce::Array<juce::File> roots;

    if (rootFolders.isEmpty())
        roots.add (getPresetsFolder());
    else
        for (const auto& path : rootFolders)
            roots.add (folderFromPath (path));

    for (const auto& root : roots)
        visited.insert (realPath (root));

    for (const auto& root : roots)
    {
        addSubFolderMenus (menu, root, 1, visited);
        addPresets (menu, root);
    }

    menu.addSeparator();
    menu.addItem (openFolderItemId, juce::translate ("Open presets folder"));
    listBuilt = true;

    // Ids move when presets come or go: the current preset keeps its own, none when it is gone.
    currentIndex = currentPath.isNotEmpty() ? presetPaths.indexOf (currentPath) + 1 : 0;
}

void ComboboxSubmenu::addSubFolderMenus (juce::PopupMenu& parent, const juce::File& folder, int depth,
                                         std::set<std::string>& visited)
{
    if (depth > maxFolderDepth)
        return;

    for (const auto& child : sortedChildren (folder, juce::File::findDirectories, "*"))
    {
        const auto real = realPath (child);

        if (real.empty() || ! visited.insert (real).second)
            continue;

        const auto subFolder = child.isSymbolicLink() ? juce::File (juce::String (real)) : child;

        if (! subFolder.isDirectory() || excludedFolderNames.contains (subFolder.getFileName()))
            continue;

        if (skipFoldersWithoutPresets
            && subFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, presetPattern) == 0)
            continue;

        juce::PopupMenu subMenu;
        addSubFolderMenus (subMenu, subFolder, depth + 1, visited);
        addPresets (subMenu, subFolder);
        parent.addSubMenu (subFolder.getFileName(), subMenu, true);
    }
}

void ComboboxSubmenu::addPresets (juce::PopupMenu& parent, const juce::File& folder)
{
    for (const auto& file : sortedChildren (folder, juce::File::findFiles, presetPattern))
    {
        if (itemCount > maxPresets)
            return;

        if (! file.existsAsFile())
            continue;

        const auto path = file.getFullPathName();
        parent.addItem (itemCount, file.getFileNameWithoutExtension(), true, currentPath.isNotEmpty() && path == currentPath);
        presetPaths.add (path);
        ++itemCount;
    }
}

//==============================================================================
void ComboboxSubmenu::selectPresetByName (const juce::String& name, bool textOnly, bool rescan)
{
    if (rescan)
        rebuild();

    if (textOnly)
    {
        showText (name);
        return;
    }

    // The box names this preset from now on, also when its file is missing: Delete and Save act
    // on what the box shows.
    currentPath = name == initPresetName ? juce::String() : normalisedPresetPath (name);
    showText (name == initPresetName ? juce::String (initPresetName) : baseName (currentPath));

    if (! listBuilt)
    {
        rebuild();
        return;
    }

    currentIndex = currentPath.isNotEmpty() ? presetPaths.indexOf (currentPath) + 1 : 0;
    tickCurrentPreset();
}

void ComboboxSubmenu::tickCurrentPreset()
{
    // The menu was built before the name was looked up: move the tick to the preset found.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();

        if (item.itemID > 0 && item.itemID < itemCount)
            item.isTicked = item.itemID == currentIndex;
    }
}

void ComboboxSubmenu::selectNextPreset()
{
    auto index = currentIndex + 1;

    if (index >= itemCount)
        index = 1;

    selectIndex (index);
}

void ComboboxSubmenu::selectPreviousPreset()
{
    auto index = currentIndex - 1;

    if (index <= 0)
        index = itemCount - 1;

    selectIndex (index);
}

void ComboboxSubmenu::selectIndex (int index)
{
    if (index == openFolderItemId)
    {
        openFolder (getPresetsFolder());
        return;
    }

    // The index names an entry of the list the menu and the steps were built from; the folder may
    // have changed since, so the choice is looked up again in a fresh scan.
    const auto chosen = index > 0 && index < itemCount ? presetPaths[index - 1] : juce::String();
    rebuild();

    if (chosen.isNotEmpty() && ! presetPaths.contains (chosen))
    {
        // Gone meanwhile: nothing is loaded, so the box stays on the preset that is loaded.
        if (onPresetMissing != nullptr)
            onPresetMissing (chosen);

        return;
    }

    // An empty choice (an empty list) shows an empty name, as the listener loads nothing for it.
    currentPath = chosen;
    currentIndex = chosen.isNotEmpty() ? presetPaths.indexOf (chosen) + 1 : 0;
    showText (baseName (chosen));
    tickCurrentPreset();
    sendChangeMessage();
}

juce::String ComboboxSubmenu::getCurrentPresetName() const
{
    return currentPath;
}

void ComboboxSubmenu::setPresetModified (bool modified)
{
    if (modified == presetModified)
        return;

    presetModified = modified;
    const auto text = nameLabel.getText();

    if (modified && ! text.containsChar ('*'))
        nameLabel.setText (text + " *", juce::dontSendNotification);
    else if (! modified && text.endsWith (" *"))
        nameLabel.setText (text.dropLastCharacters (2), juce::dontSendNotification);
}

void ComboboxSubmenu::showText (const juce::String& text)
{
    // A new name carries no modified mark.
    nameLabel.setText (text, juce::dontSendNotification);
    presetModified = false;
}

//==============================================================================
void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
    {
        onClick();
        return;
    }

    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withMinimumWidth (getWidth())
                            .withMaximumNumColumns (2)
                            .withStandardItemHeight (24),
                        juce::ModalCallbackFunction::forComponent (menuCallback, this));
}

void ComboboxSubmenu::menuCallback (int result, ComboboxSubmenu* component)
{
    if (component != nullptr && result != 0)
        component->handleMenuResult (result);
}

void ComboboxSubmenu::handleMenuResult (int result)
{
    selectIndex (result);
}

void ComboboxSubmenu::openFolder (const juce::File& folder)
{
    folder.startAsProcess();
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    menu.setLookAndFeel (&getLookAndFeel());
}

void ComboboxSubmenu::resized()
{
    nameLabel.setBounds (getLocalBounds());
}

} // namespace torvix
