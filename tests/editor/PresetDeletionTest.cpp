#include <gtest/gtest.h>

#include "PresetDeletion.h"
#include "TemporaryDataHome.h"

TEST (PresetDeletion, RefusesTheInitPresetAndMissingFiles)
{
    TemporaryDataHome temp;
    const auto preset = temp.getFolder().getChildFile ("Warm Hall.ovp");
    preset.replaceWithText ("<QUIRVALE/>");

    EXPECT_FALSE (PresetDeletion::canDelete (""));   // "Init" has no file
    EXPECT_FALSE (PresetDeletion::canDelete ("Init"));
    EXPECT_FALSE (PresetDeletion::canDelete (temp.getFolder().getChildFile ("gone.ovp").getFullPathName()));
    EXPECT_FALSE (PresetDeletion::canDelete (temp.getFolder().getFullPathName()));
    EXPECT_TRUE (PresetDeletion::canDelete (preset.getFullPathName()));

    EXPECT_EQ (PresetDeletion::question (preset.getFullPathName()), "Are you sure you want to delete Warm Hall?");
    EXPECT_EQ (PresetDeletion::question (""), "Are you sure you want to delete ?");
}

TEST (PresetDeletion, ReportsAFailedMoveToTheTrashAndKeepsTheFile)
{
    TemporaryDataHome temp;
    const auto preset = temp.getFolder().getChildFile ("Hall.ovp");
    preset.replaceWithText ("<QUIRVALE/>");

    // No trash folder: the move fails and the file stays.
    const auto refused = PresetDeletion::moveToTrash (preset, [] (const juce::File&) { return false; });
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("Hall"));
    EXPECT_TRUE (preset.existsAsFile());

    // A mover that claims success but leaves the file is not believed.
    EXPECT_TRUE (PresetDeletion::moveToTrash (preset, [] (const juce::File&) { return true; }).failed());

    const auto trash = temp.getFolder().getChildFile ("Trash");
    trash.createDirectory();
    const auto moved = PresetDeletion::moveToTrash (preset, [&trash] (const juce::File& f)
                                                    { return f.moveFileTo (trash.getChildFile (f.getFileName())); });
    EXPECT_TRUE (moved.wasOk());
    EXPECT_FALSE (preset.exists());
    EXPECT_TRUE (trash.getChildFile ("Hall.ovp").existsAsFile());

    // Gone by now: nothing is reported as deleted.
    EXPECT_TRUE (PresetDeletion::moveToTrash (preset, PresetDeletion::desktopTrash()).failed());
}
