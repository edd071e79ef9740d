#include <gtest/gtest.h>

#include "ComboboxSubmenu.h"
#include "GlobalSettings.h"
#include "TemporaryDataHome.h"
#include "TemporaryFolderTest.h"

#include <unistd.h>

using torvix::ComboboxSubmenu;

namespace
{
// Records the folders it would open instead of starting a file browser.
struct RecordingSubmenu : ComboboxSubmenu
{
    juce::Array<juce::File> openedFolders;
    void openFolder (const juce::File& folder) override { openedFolders.add (folder); }
};

struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

// The menu as text: "name:id" for items, "Folder(...)" for sub-menus, "|" for separators.
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            parts.add ("|");
        else if (item.subMenu != nullptr)
            parts.add (item.text + "(" + describe (*item.subMenu) + ")");
        else
            parts.add (item.text + ":" + juce::String (item.itemID) + (item.isTicked ? "*" : ""));
    }

    return parts.joinIntoString (" ");
}

bool makeLink (const juce::File& target, const juce::File& link)
{
    return ::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

class ComboboxSubmenuTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        presets = folder.getChildFile ("Presets");

        for (auto name : { "b.ovp", "A.ovp", "a10.ovp", "a9.ovp", "Pads/x.ovp" })
            ASSERT_TRUE (preset (name).create());

        box.addChangeListener (&changes);
        box.setCustomFolder (presets.getFullPathName());
    }

    void TearDown() override
    {
        box.removeChangeListener (&changes);
        TemporaryFolderTest::TearDown();
    }

    juce::File preset (const juce::String& relativePath) const { return presets.getChildFile (relativePath); }

    int changeMessages()
    {
        box.dispatchPendingMessages();
        return changes.count;
    }

    juce::File presets;
    RecordingSubmenu box;
    ChangeCounter changes;
};
} // namespace

TEST_F (ComboboxSubmenuTest, MenuListsSubFoldersFirstThenPresetsInNaturalOrder)
{
    EXPECT_EQ (describe (box.getMenu()), "Pads(x:1) A:2 a9:3 a10:4 b:5 | Open presets folder:99999");
    EXPECT_EQ (box.getItemCount(), 6);
    juce::StringArray expectedPaths;
    for (auto name : { "Pads/x.ovp", "A.ovp", "a9.ovp", "a10.ovp", "b.ovp" })
        expectedPaths.add (preset (name).getFullPathName());
    EXPECT_EQ (box.getPresetPaths(), expectedPaths);

    // Selecting by path shows the base name, ticks the item and gives the path back.
    box.selectPresetByName (preset ("a9.ovp").getFullPathName(), false, true);
    EXPECT_EQ (box.getShownName(), "a9");
    EXPECT_EQ (box.getCurrentIndex(), 3);
    EXPECT_EQ (box.getCurrentPresetName(), preset ("a9.ovp").getFullPathName());
    EXPECT_EQ (describe (box.getMenu()), "Pads(x:1) A:2 a9:3* a10:4 b:5 | Open presets folder:99999");
    box.selectPresetByName (preset ("Pads/x.ovp").getFullPathName(), false, false);
    EXPECT_EQ (describe (box.getMenu()), "Pads(x:1*) A:2 a9:3 a10:4 b:5 | Open presets folder:99999");
    box.selectPresetByName ("Init", false, false);
    EXPECT_EQ (describe (box.getMenu()), "Pads(x:1) A:2 a9:3 a10:4 b:5 | Open presets folder:99999");
    EXPECT_EQ (changeMessages(), 0);
}

TEST_F (ComboboxSubmenuTest, FolderOptionsShapeTheMenu)
{
    ASSERT_TRUE (presets.getChildFile ("Empty").createDirectory());
    ASSERT_TRUE (preset ("Keys/Soft/k.ovp").create());
    ASSERT_TRUE (preset (".hidden.ovp").create());

    box.setExcludedFolders ({ "Pads" });
    box.setSkipFoldersWithoutPresets (true);
    box.refreshPresetList (false);
    // "Keys" holds only a folder, so it is skipped with its sub-folder.
    EXPECT_EQ (describe (box.getMenu()), ".hidden:1 A:2 a9:3 a10:4 b:5 | Open presets folder:99999");

    box.setSkipFoldersWithoutPresets (false);
    box.setExcludedFolders ({ "pads" });   // exact case only
    EXPECT_EQ (describe (box.getMenu()),
               "Empty() Keys(Soft(k:1)) Pads(x:2) .hidden:3 A:4 a9:5 a10:6 b:7 | Open presets folder:99999");

    // Several roots replace the root folder, each with its sub-folders before its own presets.
    box.setRootFolders ({ presets.getChildFile ("Keys").getFullPathName(), presets.getChildFile ("Pads").getFullPathName() });
    EXPECT_EQ (describe (box.getMenu()), "Soft(k:1) x:2 | Open presets folder:99999");
}

TEST_F (ComboboxSubmenuTest, StepsWrapAndAskTheWindowToLoad)
{
    box.selectPresetByName (preset ("b.ovp").getFullPathName(), false, true);
    ASSERT_EQ (box.getCurrentIndex(), 5);

    box.selectNextPreset();
    EXPECT_EQ (box.getCurrentIndex(), 1);
    EXPECT_EQ (box.getShownName(), "x");
    EXPECT_EQ (box.getCurrentPresetName(), preset ("Pads/x.ovp").getFullPathName());
    EXPECT_EQ (changeMessages(), 1);

    box.selectPreviousPreset();
    EXPECT_EQ (box.getCurrentIndex(), 5);
    EXPECT_EQ (box.getShownName(), "b");

    box.selectPreviousPreset();
    EXPECT_EQ (box.getShownName(), "a10");
    EXPECT_EQ (changeMessages(), 2);   // change messages coalesce until dispatched

    box.handleMenuResult (2);
    EXPECT_EQ (box.getShownName(), "A");
    EXPECT_EQ (box.getCurrentPresetName(), preset ("A.ovp").getFullPathName());
    EXPECT_EQ (changeMessages(), 3);

    // A cancelled menu changes nothing.
    ComboboxSubmenu::menuCallback (0, &box);
    ComboboxSubmenu::menuCallback (3, nullptr);
    EXPECT_EQ (box.getShownName(), "A");
    EXPECT_EQ (changeMessages(), 3);
}

TEST_F (ComboboxSubmenuTest, PresetGoneSinceTheListWasBuiltLoadsNothingAndIsReported)
{
    juce::StringArray missing;
    box.onPresetMissing = [&missing] (const juce::String& path) { missing.add (path); };

    // Chosen from a menu built while a9 still existed: no load, the box stays on A.
    box.selectPresetByName (preset ("A.ovp").getFullPathName(), false, true);
    ASSERT_TRUE (preset ("a9.ovp").deleteFile());
    box.handleMenuResult (3);
    EXPECT_EQ (changeMessages(), 0);
    EXPECT_EQ (missing, juce::StringArray (preset ("a9.ovp").getFullPathName()));
    EXPECT_EQ (box.getShownName(), "A");
    EXPECT_EQ (box.getCurrentPresetName(), preset ("A.ovp").getFullPathName());
    EXPECT_EQ (describe (box.getMenu()), "Pads(x:1) A:2* a10:3 b:4 | Open presets folder:99999");

    // Steps from a stale list: the current preset keeps its place in the new list.
    ASSERT_TRUE (preset ("Pads/x.ovp").deleteFile());
    box.selectPreviousPreset();
    EXPECT_EQ (changeMessages(), 0);
    EXPECT_EQ (missing.size(), 2);
    EXPECT_EQ (box.getShownName(), "A");
    EXPECT_EQ (box.getCurrentIndex(), 1);
    EXPECT_EQ (box.getCurrentPresetName(), preset ("A.ovp").getFullPathName());

    ASSERT_TRUE (preset ("a10.ovp").deleteFile());
    box.refreshPresetList (false);
    ASSERT_TRUE (preset ("b.ovp").deleteFile());   // b is id 2 of the list as built
    box.selectNextPreset();
    EXPECT_EQ (changeMessages(), 0);
    EXPECT_EQ (missing[2], preset ("b.ovp").getFullPathName());
    EXPECT_EQ (box.getCurrentPresetName(), preset ("A.ovp").getFullPathName());

    // When the shown preset is gone too, no other file stands in for it (Delete would remove it):
    // the box still names A, which is no longer listed.
    ASSERT_TRUE (preset ("c.ovp").create());
    box.refreshPresetList (false);
    ASSERT_TRUE (preset ("A.ovp").deleteFile());
    ASSERT_TRUE (preset ("c.ovp").deleteFile());
    box.selectNextPreset();
    EXPECT_EQ (missing.size(), 4);
    EXPECT_EQ (box.getShownName(), "A");
    EXPECT_EQ (box.getCurrentPresetName(), preset ("A.ovp").getFullPathName());
    EXPECT_EQ (box.getCurrentIndex(), 0);

    // Without a listener nothing breaks; a preset that still exists loads as before.
    box.onPresetMissing = nullptr;
    ASSERT_TRUE (preset ("d.ovp").create());
    box.refreshPresetList (false);
    ASSERT_TRUE (preset ("d.ovp").deleteFile());
    box.handleMenuResult (1);
    EXPECT_EQ (changeMessages(), 0);
    ASSERT_TRUE (preset ("e.ovp").create());
    box.refreshPresetList (false);
    box.handleMenuResult (1);
    EXPECT_EQ (box.getShownName(), "e");
    EXPECT_EQ (box.getCurrentPresetName(), preset ("e.ovp").getFullPathName());
    EXPECT_EQ (changeMessages(), 1);
}

TEST_F (ComboboxSubmenuTest, InitIsNoPresetFile)
{
    box.selectPresetByName ("Init", false, true);
    EXPECT_EQ (box.getShownName(), "Init");
    EXPECT_EQ (box.getCurrentIndex(), 0);
    EXPECT_EQ (box.getCurrentPresetName(), "");   // never the first preset, which a delete would remove

    box.selectNextPreset();
    EXPECT_EQ (box.getShownName(), "x");

    box.selectPresetByName ("Init", false, false);
    box.selectPreviousPreset();
    EXPECT_EQ (box.getShownName(), "b");

    // A fresh box knows no preset until it is told one.
    ComboboxSubmenu fresh;
    EXPECT_EQ (fresh.getCurrentIndex(), 0);
    EXPECT_EQ (fresh.getCurrentPresetName(), "");
    EXPECT_FALSE (fresh.isListBuilt());
}

TEST_F (ComboboxSubmenuTest, TheNamedPresetKeepsItsIdAcrossRebuilds)
{
    // Presets come and go before b: b's id follows it, so Delete and the tick never land on a
    // neighbour that took its old id.
    box.selectPresetByName (preset ("b.ovp").getFullPathName(), false, true);
    ASSERT_EQ (box.getCurrentIndex(), 5);
    ASSERT_TRUE (preset ("a9.ovp").deleteFile());
    ASSERT_TRUE (preset ("0.ovp").create());
    ASSERT_TRUE (preset ("1.ovp").create());
    box.refreshPresetList (false);
    EXPECT_EQ (describe (box.getMenu()), "Pads(x:1) 0:2 1:3 A:4 a10:5 b:6* | Open presets folder:99999");
    EXPECT_EQ (box.getCurrentIndex(), 6);
    EXPECT_EQ (box.getCurrentPresetName(), preset ("b.ovp").getFullPathName());

    // A deferred rebuild likewise; until it runs the list as built stays true to its ids.
    ASSERT_TRUE (preset ("0.ovp").deleteFile());
    box.refreshPresetList (true);
    EXPECT_TRUE (box.isTimerRunning());
    EXPECT_EQ (box.getTimerInterval(), ComboboxSubmenu::deferredRebuildDelayMs);
    EXPECT_EQ (box.getCurrentIndex(), 6);
    EXPECT_EQ (box.getCurrentPresetName(), preset ("b.ovp").getFullPathName());
    box.timerCallback();
    EXPECT_FALSE (box.isTimerRunning());
    EXPECT_EQ (describe (box.getMenu()), "Pads(x:1) 1:2 A:3 a10:4 b:5* | Open presets folder:99999");
    EXPECT_EQ (box.getCurrentIndex(), 5);

    // The named preset itself gone: still named and shown, listed nowhere, ticked nowhere; a step
    // starts from the top as from "Init".
    ASSERT_TRUE (preset ("b.ovp").deleteFile());
    box.refreshPresetList (false);
    EXPECT_EQ (describe (box.getMenu()), "Pads(x:1) 1:2 A:3 a10:4 | Open presets folder:99999");
    EXPECT_EQ (box.getShownName(), "b");
    EXPECT_EQ (box.getCurrentPresetName(), preset ("b.ovp").getFullPathName());
    EXPECT_EQ (box.getCurrentIndex(), 0);
    box.selectNextPreset();
    EXPECT_EQ (box.getShownName(), "x");
    EXPECT_EQ (changeMessages(), 1);
}

TEST_F (ComboboxSubmenuTest, OpenPresetsFolderLeavesTheSelection)
{
    box.selectPresetByName (preset ("A.ovp").getFullPathName(), false, true);

    ComboboxSubmenu::menuCallback (ComboboxSubmenu::openFolderItemId, &box);
    ASSERT_EQ (box.openedFolders.size(), 1);
    EXPECT_EQ (box.openedFolders[0], presets);
    EXPECT_EQ (box.getShownName(), "A");
    EXPECT_EQ (box.getCurrentIndex(), 2);
    EXPECT_EQ (changeMessages(), 0);

    // Without a custom folder it opens (and scans) the product's presets folder.
    TemporaryDataHome dataHome;
    RecordingSubmenu plain;
    const auto productFolder = torvix::GlobalSettings ("Quirvale", "Orvalis").getPresetsFolder();
    ASSERT_TRUE (productFolder.getChildFile ("Warm.ovp").create());
    plain.selectPresetByName ("Init", false, true);
    EXPECT_EQ (describe (plain.getMenu()), "Warm:1 | Open presets folder:99999");
    plain.handleMenuResult (ComboboxSubmenu::openFolderItemId);
    ASSERT_EQ (plain.openedFolders.size(), 1);
    EXPECT_EQ (plain.openedFolders[0], productFolder);
}

TEST_F (ComboboxSubmenuTest, EmptyFolderGivesOnlyTheFolderCommand)
{
    box.setCustomFolder (folder.getChildFile ("Nothing").getFullPathName());
    EXPECT_EQ (describe (box.getMenu()), "Open presets folder:99999");   // no separator on top

    box.selectNextPreset();
    EXPECT_EQ (box.getShownName(), "");
    EXPECT_EQ (box.getCurrentPresetName(), "");
    box.selectPreviousPreset();
    EXPECT_EQ (box.getCurrentPresetName(), "");
    EXPECT_EQ (changeMessages(), 1);
}

TEST_F (ComboboxSubmenuTest, SymbolicLinksAreFollowedWithoutLooping)
{
    const auto outside = folder.getChildFile ("Shared");
    ASSERT_TRUE (outside.getChildFile ("s.ovp").create());
    ASSERT_TRUE (makeLink (outside, presets.getChildFile ("Linked")));
    ASSERT_TRUE (makeLink (presets, preset ("Pads/Back to root")));
    ASSERT_TRUE (makeLink (presets.getChildFile ("Pads"), preset ("Pads/Itself")));
    ASSERT_TRUE (makeLink (folder.getChildFile ("missing"), presets.getChildFile ("Dangling")));
    ASSERT_TRUE (makeLink (preset ("b.ovp"), preset ("c.ovp")));

    box.refreshPresetList (false);
    // A link sorts by its own name and shows its target's name and contents; links back up the
    // tree and dangling ones are left out.
    EXPECT_EQ (describe (box.getMenu()), "Shared(s:1) Pads(x:2) A:3 a9:4 a10:5 b:6 c:7 | Open presets folder:99999");
    EXPECT_EQ (box.getPresetPaths()[0], outside.getChildFile ("s.ovp").getFullPathName());

    // A deep chain of folders is cut at the depth limit.
    auto deep = presets.getChildFile ("Deep");
    for (int i = 0; i < ComboboxSubmenu::maxFolderDepth + 4; ++i)
        deep = deep.getChildFile ("d");
    ASSERT_TRUE (deep.getChildFile ("bottom.ovp").create());
    box.refreshPresetList (false);
    EXPECT_FALSE (box.getPresetPaths().joinIntoString ("\n").contains ("bottom"));
    EXPECT_EQ (box.getItemCount(), 8);
}

TEST_F (ComboboxSubmenuTest, PathsFromOtherSystemsAndLegalColons)
{
    // ':' is a legal character in Linux file names: nothing in such a path is removed.
    const auto wide = preset ("FX:Wide.ovp");
    ASSERT_TRUE (wide.create());
    box.refreshPresetList (false);
    box.selectPresetByName (wide.getFullPathName(), false, false);
    EXPECT_EQ (box.getShownName(), "FX:Wide");
    EXPECT_EQ (box.getCurrentPresetName(), wide.getFullPathName());

    // A Windows path loses its leading drive letter and its backslashes.
    const auto windowsPath = "C:" + preset ("A.ovp").getFullPathName().replaceCharacter ('/', '\\');
    box.selectPresetByName (windowsPath, false, false);
    EXPECT_EQ (box.getShownName(), "A");
    EXPECT_EQ (box.getCurrentPresetName(), preset ("A.ovp").getFullPathName());

    const struct
    {
        const char* name;
        const char* shown;
        const char* path;
    } missing[] = {
        { "C:\\Users\\me\\Presets\\Warm.ovp", "Warm", "/Users/me/Presets/Warm.ovp" },   // saved on another machine
        { "c:/Presets/Cold.ovp", "Cold", "c:/Presets/Cold.ovp" },                       // a lower-case drive is no drive
        { "Bright", "Bright", "Bright" },
        { "", "", "" },
    };

    // A name without a file is shown and named as it is (Delete then says it is gone, Save
    // proposes its name); no listed preset stands in for it.
    for (const auto& c : missing)
    {
        box.selectPresetByName (preset ("A.ovp").getFullPathName(), false, false);
        box.selectPresetByName (c.name, false, false);
        EXPECT_EQ (box.getShownName(), c.shown) << c.name;
        EXPECT_EQ (box.getCurrentPresetName(), c.path) << c.name;
        EXPECT_EQ (box.getCurrentIndex(), 0) << c.name;
        EXPECT_FALSE (describe (box.getMenu()).contains ("*")) << c.name;
    }

    // A file whose name holds a backslash is found as it is.
    const auto slashed = preset ("Lead\\Mono.ovp");
    ASSERT_TRUE (slashed.create());
    box.selectPresetByName (slashed.getFullPathName(), false, true);
    EXPECT_EQ (box.getCurrentPresetName(), slashed.getFullPathName());

    box.selectPresetByName ("Anything at all", true, false);
    EXPECT_EQ (box.getShownName(), "Anything at all");
    EXPECT_EQ (box.getCurrentPresetName(), slashed.getFullPathName());
}

TEST_F (ComboboxSubmenuTest, ModifiedMark)
{
    box.selectPresetByName (preset ("A.ovp").getFullPathName(), false, true);
    box.setPresetModified (true);
    EXPECT_EQ (box.getShownName(), "A *");
    box.setPresetModified (true);
    EXPECT_EQ (box.getShownName(), "A *");
    box.setPresetModified (false);
    EXPECT_EQ (box.getShownName(), "A");

    // A new selection drops the mark, and the next edit shows it again.
    box.setPresetModified (true);
    box.selectNextPreset();
    EXPECT_EQ (box.getShownName(), "a9");
    EXPECT_FALSE (box.isPresetModified());
    box.setPresetModified (true);
    EXPECT_EQ (box.getShownName(), "a9 *");
}

TEST_F (ComboboxSubmenuTest, ClickCallsOnClickInsteadOfTheMenu)
{
    int clicks = 0;
    box.onClick = [&] { ++clicks; };
    box.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &box, &box, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (changeMessages(), 0);
}
