/*
 * Tests which preset paths Delete accepts, the question and refusal it words, and moving a file to
 * a trash through a mover function. The mover is one that fails, one that claims success without
 * moving, one that moves into a plain folder, or desktopTrash(). Each test uses its own
 * TemporaryDataHome folder, which desktopTrash treats as the data home, so the trash is made at
 * Trash inside it with files and info folders. Each case checks both the returned Result and what
 * is left on disk.
 */
#include <gtest/gtest.h>

#include "PresetDeletion.h"
#include "TemporaryDataHome.h"

TEST (PresetDeletion, RefusesTheInitPresetAndMissingFiles)
{
    TemporaryDataHome temp;
    const auto preset = temp.getFolder().getChildFile ("Warm Hall.ovp");
    preset.replaceWithText ("<QUIRVALE/>");

    // An empty path stands for Init and is refused like the name itself.
    EXPECT_FALSE (PresetDeletion::canDelete (""));   // "Init" has no file
    EXPECT_FALSE (PresetDeletion::canDelete ("Init"));
    EXPECT_FALSE (PresetDeletion::canDelete (temp.getFolder().getChildFile ("gone.ovp").getFullPathName()));
    // An existing folder is refused as well as a missing file.
    EXPECT_FALSE (PresetDeletion::canDelete (temp.getFolder().getFullPathName()));
    EXPECT_TRUE (PresetDeletion::canDelete (preset.getFullPathName()));

    EXPECT_EQ (PresetDeletion::question (preset.getFullPathName()), "Are you sure you want to delete Warm Hall?");
    // question does no checking: an empty path yields an empty name.
    EXPECT_EQ (PresetDeletion::question (""), "Are you sure you want to delete ?");

    // What Delete says instead of asking, for each name it refuses.
    const struct
    {
        // A path Delete refuses and the exact sentence refusal gives for it.
        juce::String path, refusal;
    } refused[] = {
        { "", "\"Init\" is not a preset file and cannot be deleted." },
        { temp.getFolder().getChildFile ("Warm v1.2.ovp").getFullPathName(),
          "The preset \"Warm v1.2\" no longer exists, so there is nothing to delete." },
        { "/Users/me/Presets/Cold.ovp", "The preset \"Cold\" no longer exists, so there is nothing to delete." },
        { temp.getFolder().getChildFile ("Folder.ovp").getFullPathName(),
          "\"Folder\" is not a preset file and cannot be deleted." },
    };

    // Made after the table so Folder.ovp exists as a folder when checked, which draws the "not a
    // preset file" wording instead of the missing-file one.
    ASSERT_TRUE (temp.getFolder().getChildFile ("Folder.ovp").createDirectory());

    for (const auto& c : refused)
    {
        EXPECT_FALSE (PresetDeletion::canDelete (c.path)) << c.path;
        EXPECT_EQ (PresetDeletion::refusal (c.path), c.refusal);
    }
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
    // A mover that really moves the file; the Result is believed only once the file is gone from
    // its place.
    const auto moved = PresetDeletion::moveToTrash (preset, [&trash] (const juce::File& f)
                                                    { return f.moveFileTo (trash.getChildFile (f.getFileName())); });
    EXPECT_TRUE (moved.wasOk());
    EXPECT_FALSE (preset.exists());
    EXPECT_TRUE (trash.getChildFile ("Hall.ovp").existsAsFile());

    // Gone by now: nothing is reported as deleted, and the failure says the file is gone.
    const auto gone = PresetDeletion::moveToTrash (preset, PresetDeletion::desktopTrash());
    // desktopTrash on a file already gone fails with the missing-file wording, not the
    // move-failure one.
    EXPECT_TRUE (gone.failed());
    EXPECT_EQ (gone.getErrorMessage(), "The preset \"Hall\" no longer exists, so there is nothing to delete.");
}

namespace
{
// The record's "Key=value" lines.
juce::StringPairArray readRecord (const juce::File& record)
{
    juce::StringArray lines;
    lines.addLines (record.loadFileAsString());
    juce::StringPairArray values;

    // Each line splits at its first '=', so a value holding '=' keeps it whole.
    for (const auto& line : lines)
        if (line.contains ("="))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    // The first line has no '=', so it is kept under a key of its own.
    values.set ("header", lines[0]);
    return values;
}
} // namespace

TEST (PresetDeletion, DesktopTrashIsMadeWhenMissingAndRecordsWhereEachFileCameFrom)
{
    TemporaryDataHome temp;
    const auto presets = temp.getFolder().getChildFile ("Orvalis/Presets/Quirvale");
    // A space, a percent sign and a non-ASCII character, so the record's Path must be
    // percent-encoded.
    const auto name = juce::String::fromUTF8 ("Warm Hall 100% \xc3\xbc");
    const auto first = presets.getChildFile (name + ".ovp");
    // Same file name in the User subfolder, so the two trashed files collide in Trash/files.
    const auto second = presets.getChildFile ("User").getChildFile (first.getFileName());
    ASSERT_TRUE (second.create());
    ASSERT_TRUE (first.replaceWithText ("<QUIRVALE/>"));
    const auto trash = temp.getFolder().getChildFile ("Trash");
    // The trash is absent, so desktopTrash must create it.
    ASSERT_FALSE (trash.exists());

    // Rounded down to the whole second because DeletionDate keeps only seconds. A start at
    // 10:00:00.700 becomes 10:00:00, so a record of 10:00:00 still counts as after it.
    const auto before = juce::Time ((juce::Time::currentTimeMillis() / 1000) * 1000);
    EXPECT_TRUE (PresetDeletion::moveToTrash (first, PresetDeletion::desktopTrash()).wasOk());
    EXPECT_TRUE (PresetDeletion::moveToTrash (second, PresetDeletion::desktopTrash()).wasOk());
    const auto after = juce::Time::getCurrentTime();

    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.exists());
    EXPECT_EQ (trash.getChildFile ("files").getChildFile (first.getFileName()).loadFileAsString(), "<QUIRVALE/>");

    // The second file of the same name gets a name of its own; each record names its origin.
    const struct
    {
        juce::String trashedName;
        juce::File origin;
    } cases[] = { { first.getFileName(), first }, { name + ".2.ovp", second } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.trashedName);
        ASSERT_TRUE (trash.getChildFile ("files").getChildFile (c.trashedName).existsAsFile());
        const auto record = readRecord (trash.getChildFile ("info").getChildFile (c.trashedName + ".trashinfo"));
        EXPECT_EQ (record["header"], "[Trash Info]");
        // Only the file name is encoded here: space as %20, '%' as %25, and the non-ASCII
        // character as its UTF-8 bytes.
        EXPECT_EQ (record["Path"], c.origin.getParentDirectory().getFullPathName() + "/Warm%20Hall%20100%25%20%C3%BC.ovp");

        // Local time to the second, as "YYYY-MM-DDThh:mm:ss".
        const auto date = record["DeletionDate"];
        ASSERT_EQ (date.length(), 19) << date;
        // juce::Time months start at 0, hence the minus one; the final true reads the fields as
        // local time.
        const juce::Time deleted (date.substring (0, 4).getIntValue(), date.substring (5, 7).getIntValue() - 1,
                                  date.substring (8, 10).getIntValue(), date.substring (11, 13).getIntValue(),
                                  date.substring (14, 16).getIntValue(), date.substring (17, 19).getIntValue(), 0, true);
        EXPECT_EQ (date[10], 'T');
        EXPECT_TRUE (deleted >= before && deleted <= after) << date;
    }

    // Without XDG_DATA_HOME (or with a relative one) the trash is ~/.local/share/Trash.
    const auto home = temp.getFolder().getChildFile ("home");
    // HOME points into the temp folder, and a relative data home is set, which must be ignored in
    // favour of HOME/.local/share/Trash.
    ScopedEnvironmentVariable scopedHome ("HOME", home.getFullPathName());
    TemporaryDataHome::set ("relative/data");
    const auto third = presets.getChildFile ("Third.ovp");
    ASSERT_TRUE (third.create());
    // This form reports only success or failure, as a bool.
    EXPECT_TRUE (PresetDeletion::moveToDesktopTrash (third));
    EXPECT_TRUE (home.getChildFile (".local/share/Trash/files/Third.ovp").existsAsFile());
    EXPECT_TRUE (home.getChildFile (".local/share/Trash/info/Third.ovp.trashinfo").existsAsFile());
}

TEST (PresetDeletion, TrashThatCannotBeMadeIsAFailureAndKeepsTheFile)
{
    TemporaryDataHome temp;
    const auto preset = temp.getFolder().getChildFile ("Hall.ovp");
    ASSERT_TRUE (preset.replaceWithText ("<QUIRVALE/>"));

    // A file where the trash's info folder belongs: no record can be written, nothing is moved.
    ASSERT_TRUE (temp.getFolder().getChildFile ("Trash/files").createDirectory());
    // Trash/files exists, but info is a plain file, so no .trashinfo record can be written.
    ASSERT_TRUE (temp.getFolder().getChildFile ("Trash/info").create());
    const auto result = PresetDeletion::moveToTrash (preset, PresetDeletion::desktopTrash());
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "\"Hall\" could not be moved to the trash.");
    EXPECT_TRUE (preset.existsAsFile());
    // Trash/files stays empty: when the record cannot be written, the file is not moved either.
    EXPECT_EQ (temp.getFolder().getChildFile ("Trash/files").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
