#include <gtest/gtest.h>

#include "PresetFile.h"
#include "TemporaryFolderTest.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct PresetFolder : TemporaryFolderTest
{
    static juce::XmlElement state (double wet)
    {
        juce::XmlElement element ("Quirvale_SETTINGS");
        element.setAttribute ("Wet", wet);
        element.setAttribute ("Version", "1.0.0");
        return element;
    }
};
} // namespace

TEST (PresetFileTranscript, SignedBytesInLowerCaseHexWithoutLeadingZeros)
{
    const unsigned char bytes[] = { 0x3C, 0x0A, 0x00, 0x80, 0xFF };
    EXPECT_EQ (PresetFile::hexTranscript (bytes, sizeof (bytes)), "3ca0ffffff80ffffffff");
}

TEST_F (PresetFolder, WriteCreatesFoldersAndReadsBackTheSameElement)
{
    const auto file = folder.getChildFile ("Rooms/Big/Hall.ovp");
    const auto result = PresetFile::write (state (0.25), file);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    EXPECT_EQ (file.loadFileAsString(), state (0.25).toString());
    EXPECT_TRUE (PresetFile::hasLoadMarker (file));

    const auto element = PresetFile::read (file);
    ASSERT_NE (element, nullptr);
    const auto expected = state (0.25);
    EXPECT_TRUE (element->isEquivalentTo (&expected, false));

    // A second save replaces the first completely and leaves no temporary file behind.
    ASSERT_TRUE (PresetFile::write (state (0.5), file).wasOk());
    EXPECT_EQ (PresetFile::read (file)->getDoubleAttribute ("Wet"), 0.5);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (PresetFolder, FailedWriteReportsFailureAndKeepsTheOldFile)
{
    // A target below a regular file cannot be created.
    const auto blocker = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto result = PresetFile::write (state (0.25), blocker.getChildFile ("Hall.ovp"));
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (result.getErrorMessage().isEmpty());

    // A folder as the target.
    EXPECT_TRUE (PresetFile::write (state (0.25), folder).failed());

    if (::geteuid() == 0)
        GTEST_SKIP() << "permission checks do not apply to root";

    const auto file = folder.getChildFile ("Hall.ovp");
    ASSERT_TRUE (PresetFile::write (state (0.25), file).wasOk());
    const auto before = file.loadFileAsString();
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    EXPECT_TRUE (PresetFile::write (state (0.75), file).failed());
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (PresetFolder, ReadRefusesFilesWithoutMarkerOrValidXml)
{
    const std::pair<const char*, const char*> cases[] = {
        { "empty.ovp", "" },
        { "no-declaration.ovp", "<Quirvale_SETTINGS Wet=\"0.5\"/>" },
        { "not-xml.ovp", "<?xml version=\"1.0\"?>\nplain text, no element" },
        { "binary.ovp", "\x01\x02\x03\xff" },
    };

    for (const auto& [name, content] : cases)
    {
        const auto file = folder.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText (content));
        EXPECT_EQ (PresetFile::read (file), nullptr) << name;
    }

    EXPECT_EQ (PresetFile::read (folder.getChildFile ("missing.ovp")), nullptr);
    EXPECT_FALSE (PresetFile::hasLoadMarker (folder));
}
