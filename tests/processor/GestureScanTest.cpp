#include <gtest/gtest.h>

#include "GestureScan.h"
#include "TestAudioFiles.h"
#include "TemporaryFolderTest.h"

#include <sys/stat.h>

namespace
{
struct SamplesFolder : TemporaryFolderTest
{
    juce::File touch (const juce::String& relativePath) const
    {
        auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("");
        return file;
    }

    juce::StringArray names (const GestureScanResult& result) const
    {
        juce::StringArray list;
        for (const auto& e : result.entries)
            list.add (e.name);
        return list;
    }
};
} // namespace

TEST_F (SamplesFolder, NaturalOrderIgnoringCaseWithNoneUpToTheMinimum)
{
    touch ("Hit 10.wav");
    touch ("hit 2.WAV");
    touch ("Hit 1.aif");
    touch ("Pad.flac");
    touch ("Vox.AIFF");
    touch ("notes.txt");
    touch ("Hit 3.mp3");
    touch (".hidden.wav");

    const auto result = GestureScan::scan (folder, 200);

    EXPECT_EQ (names (result), (juce::StringArray { ".hidden", "Hit 1", "hit 2", "Hit 10", "Pad", "Vox" }));
    for (int i = 0; i < result.entries.size(); ++i)
        EXPECT_EQ (result.entries[i].index, i + 1);

    ASSERT_EQ (result.names.size(), 200);
    EXPECT_EQ (result.names[3], "Hit 10");
    EXPECT_EQ (result.names[6], "none");
    EXPECT_EQ (result.names[199], "none");
    EXPECT_EQ (result.categories, juce::StringArray { "" });
}

TEST_F (SamplesFolder, CategoriesAreTheHoldingFolderAndEqualNamesSortByPath)
{
    touch ("Kicks/Deep/Boom.wav");
    touch ("kicks/Boom.wav");
    touch ("Snares/Boom.wav");
    touch ("Air.wav");

    const auto result = GestureScan::scan (folder, 0);
    ASSERT_EQ (result.entries.size(), 4);

    EXPECT_EQ (result.entries[0].text, "");
    // Equal file names: ordered by full path, the same on every scan.
    EXPECT_EQ (result.entries[1].file, folder.getChildFile ("Kicks/Deep/Boom.wav"));
    EXPECT_EQ (result.entries[1].text, "Deep");
    EXPECT_EQ (result.entries[2].file, folder.getChildFile ("Snares/Boom.wav"));
    EXPECT_EQ (result.entries[3].file, folder.getChildFile ("kicks/Boom.wav"));
    EXPECT_EQ (result.categories, (juce::StringArray { "", "Deep", "kicks", "Snares" }));
    EXPECT_EQ (result.names.size(), 4);
}

TEST_F (SamplesFolder, PicturesByLongestPrefixThenBlankSharedPerKey)
{
    ASSERT_TRUE (testfiles::writePicture (folder.getChildFile ("A/Snap_Hard.png"), 10, 10));
    ASSERT_TRUE (testfiles::writePicture (folder.getChildFile ("A/Snap.jpg"), 20, 20));
    ASSERT_TRUE (testfiles::writePicture (folder.getChildFile ("blank.jpg"), 30, 30));
    touch ("A/Snap_Hard_01.wav");
    touch ("A/Snap_Soft_02.wav");
    touch ("A/Snap_Soft_03.wav");
    touch ("A/Other.wav");
    touch ("B/Snap_Hard_01b.wav"); // no picture in its own folder

    const auto result = GestureScan::scan (folder, 0);
    ASSERT_EQ (result.entries.size(), 5);

    auto pictureOf = [&] (const juce::String& name)
    {
        for (const auto& e : result.entries)
            if (e.name == name)
                return e.picture;
        return juce::Image();
    };

    EXPECT_EQ (pictureOf ("Snap_Hard_01").getWidth(), 10);
    EXPECT_EQ (pictureOf ("Snap_Soft_02").getWidth(), 20);
    EXPECT_EQ (pictureOf ("Other").getWidth(), 30);
    EXPECT_EQ (pictureOf ("Snap_Hard_01b").getWidth(), 30);

    // One decode per folder and base: the two Snap_Soft files share the pixels.
    EXPECT_EQ (pictureOf ("Snap_Soft_02").getPixelData(), pictureOf ("Snap_Soft_03").getPixelData());
    EXPECT_NE (pictureOf ("Snap_Hard_01b").getPixelData(), pictureOf ("Other").getPixelData());

    // Rounded top corners: the top-left pixel is transparent or black, the centre untouched.
    const auto picture = pictureOf ("Snap_Hard_01");
    EXPECT_EQ (picture.getPixelAt (0, 0).getAlpha() == 0 || picture.getPixelAt (0, 0).getBrightness() == 0.0f, true);
    EXPECT_EQ (picture.getPixelAt (5, 5).getAlpha(), 255);
}

TEST_F (SamplesFolder, MissingBlankGivesNullPictureAndMissingFolderGivesNoEntries)
{
    touch ("Solo.wav");
    const auto result = GestureScan::scan (folder, 3);
    ASSERT_EQ (result.entries.size(), 1);
    EXPECT_TRUE (result.entries[0].picture.isNull());

    const auto none = GestureScan::scan (folder.getChildFile ("does-not-exist"), 200);
    EXPECT_TRUE (none.entries.isEmpty());
    EXPECT_TRUE (none.categories.isEmpty());
    EXPECT_EQ (none.names.size(), 200);
}

TEST_F (SamplesFolder, SymbolicLinkLoopsEndAndEachFolderIsListedOnce)
{
    touch ("Real/Hit.wav");
    ASSERT_TRUE (folder.getChildFile ("Real").createSymbolicLink (folder.getChildFile ("Linked"), true));
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Real/Loop"), true));

    const auto result = GestureScan::scan (folder, 0);

    // The loop back to the root ends, and a folder reached twice is listed once.
    EXPECT_EQ (result.entries.size(), 1);
    for (const auto& e : result.entries)
        EXPECT_EQ (e.name, "Hit");
}

TEST_F (SamplesFolder, OnlyRegularFilesInsideTheFolderAreListed)
{
    touch ("Hit.wav");
    touch ("Kit/Snare.wav");

    // A link to "/" would walk the whole system (and /proc without end); a link to a file
    // outside is outside too. A link to a file inside counts.
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (folder.getChildFile ("Root"), true));
    const juce::TemporaryFile outside (".wav");
    ASSERT_TRUE (outside.getFile().replaceWithText (""));
    ASSERT_TRUE (outside.getFile().createSymbolicLink (folder.getChildFile ("Outside.wav"), true));
    ASSERT_TRUE (folder.getChildFile ("Kit/Snare.wav").createSymbolicLink (folder.getChildFile ("Alias.wav"), true));

    // FIFOs named like a gesture or a picture would block the open of the scan or the load.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.wav").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Hit.png").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::mkfifo (folder.getChildFile ("blank.jpg").getFullPathName().toRawUTF8(), 0644), 0);

    const auto result = GestureScan::scan (folder, 0);
    EXPECT_EQ (names (result), juce::StringArray ({ "Alias", "Hit", "Snare" }));
    for (const auto& e : result.entries)
        EXPECT_TRUE (e.picture.isNull()) << e.name;
}

TEST_F (SamplesFolder, DeepAndWideTreesAreScannedWithinBounds)
{
    // A chain of folders deeper than the walk goes, and more files than the list keeps.
    juce::String deep;
    for (int level = 0; level < 40; ++level)
        deep += "d/";
    touch (deep + "TooDeep.wav");
    touch ("d/Shallow.wav");

    for (int i = 0; i < 2100; ++i)
        touch ("Many/Take " + juce::String (i) + ".wav");

    const auto result = GestureScan::scan (folder, 0);
    EXPECT_EQ (result.entries.size(), 2000);
    EXPECT_EQ (result.entries[0].name, "Shallow");        // natural order: "Shallow" < "Take 0"
    EXPECT_EQ (result.entries[1].name, "Take 0");
    EXPECT_EQ (result.entries[1999].name, "Take 1998");
    EXPECT_FALSE (names (result).contains ("TooDeep"));
}
