/*
 * Tests the preset file helpers: the hex transcript of raw bytes, and writing, reading and
 * checking preset files inside a temporary folder. Each test builds the same small settings
 * element through the PresetFolder fixture, writes it with PresetFile::write and then compares the
 * file on disk, the result of PresetFile::read, or both. The failure tests stop a save in several
 * ways: a path blocked by a file, a folder as the target, a read-only folder, and, in a forked
 * child, a tmpfs that is remounted read-only or filled up. In every case the save must report
 * failure and leave the earlier preset byte for byte as it was.
 */
#include <gtest/gtest.h>

#include "PresetFile.h"
#include "TemporaryFolderTest.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Fixture that gets its scratch `folder` from TemporaryFolderTest and adds a builder for one known
// preset element.
struct PresetFolder : TemporaryFolderTest
{
    // Only the Wet attribute changes between calls, so two saves can be told apart by reading back
    // Wet, as in the check after the second save.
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
    // The transcripts of the five bytes are joined with no separator, which is why the expected
    // string has no fixed width. A byte with its top bit set is treated as signed, so 0x80 widens
    // to the eight digits ffffff80.
    EXPECT_EQ (PresetFile::hexTranscript (bytes, sizeof (bytes)), "3ca0ffffff80ffffffff");
}

TEST_F (PresetFolder, WriteCreatesFoldersAndReadsBackTheSameElement)
{
    const auto file = folder.getChildFile ("Rooms/Big/Hall.ovp");
    const auto result = PresetFile::write (state (0.25), file);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    // The file must hold exactly the element's own serialisation, with no extra bytes added by the
    // writer.
    EXPECT_EQ (file.loadFileAsString(), state (0.25).toString());
    EXPECT_TRUE (PresetFile::hasLoadMarker (file));

    const auto element = PresetFile::read (file);
    ASSERT_NE (element, nullptr);
    const auto expected = state (0.25);
    EXPECT_TRUE (element->isEquivalentTo (&expected, false));

    // A second save replaces the first completely and leaves no temporary file behind.
    ASSERT_TRUE (PresetFile::write (state (0.5), file).wasOk());
    EXPECT_EQ (PresetFile::read (file)->getDoubleAttribute ("Wet"), 0.5);
    // The folder must hold only Hall.ovp, so a temporary or backup file left by the replacing save
    // would raise the count above 1.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (PresetFolder, FailedWriteReportsFailureAndKeepsTheOldFile)
{
    // A target below a regular file cannot be created.
    const auto blocker = folder.getChildFile ("not-a-folder");
    // The blocker is a regular file, so the nested target path below cannot be created.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto result = PresetFile::write (state (0.25), blocker.getChildFile ("Hall.ovp"));
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (result.getErrorMessage().isEmpty());

    // A folder as the target.
    EXPECT_TRUE (PresetFile::write (state (0.25), folder).failed());

    // A read-only folder.
    if (::geteuid() != 0)
    {
        // Root ignores folder permissions, so this branch runs only for other users, and the next
        // test covers root.
        const auto file = folder.getChildFile ("Hall.ovp");
        ASSERT_TRUE (PresetFile::write (state (0.25), file).wasOk());
        const auto before = file.loadFileAsString();
        // Mode 0555 removes write permission from the folder, so no new or temporary file can be
        // created in it.
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

        EXPECT_TRUE (PresetFile::write (state (0.75), file).failed());
        EXPECT_EQ (file.loadFileAsString(), before);
    }
}

// Root writes through any permission, so these run in a child process with its own user and
// mount namespaces, on a small tmpfs that is made read-only or filled up.
TEST_F (PresetFolder, FailedWriteOnAReadOnlyOrFullFileSystemKeepsTheOldFile)
{
    // Exit codes of the child process. The values after 77 follow on as 78, 79 and 80, and 77
    // alone makes the parent skip the test.
    enum Outcome { passed = 0, setUpFailed = 77, firstWriteFailed, secondWriteSucceeded, oldFileChanged };

    for (const bool full : { false, true })
    {
        SCOPED_TRACE (full ? "full" : "read-only");
        const auto path = folder.getFullPathName();
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            // The real ids are read before unshare, because the mapping files below must name the
            // ids from outside the new namespace.
            const auto uid = ::getuid(), gid = ::getgid();
            const auto writeProc = [] (const char* name, const juce::String& text)
            {
                const int fd = ::open (name, O_WRONLY);
                // The write succeeds only if the whole text goes out in one write call, which is
                // what the mapping files below expect.
                const bool ok = fd >= 0 && ::write (fd, text.toRawUTF8(), text.getNumBytesAsUTF8()) == (ssize_t) text.getNumBytesAsUTF8();
                if (fd >= 0)
                    ::close (fd);
                return ok;
            };

            // The steps must run in this order. Writing "deny" to setgroups must come before
            // gid_map, or an unprivileged process may not write gid_map. Making "/" private keeps
            // the tmpfs from propagating to the parent's mounts, and the 64 KiB tmpfs over the
            // test folder is then small enough to fill.
            if (::unshare (CLONE_NEWUSER | CLONE_NEWNS) != 0
                || ! writeProc ("/proc/self/setgroups", "deny")
                || ! writeProc ("/proc/self/uid_map", "0 " + juce::String (uid) + " 1")
                || ! writeProc ("/proc/self/gid_map", "0 " + juce::String (gid) + " 1")
                || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount ("tmpfs", path.toRawUTF8(), "tmpfs", 0, "size=64k") != 0)
                ::_exit (setUpFailed);

            const auto file = folder.getChildFile ("Hall.ovp");
            // Any failure in the child ends with _exit, so the forked copy of the test runner runs
            // no exit handlers and flushes no output.
            if (! PresetFile::write (state (0.25), file).wasOk())
                ::_exit (firstWriteFailed);
            const auto before = file.loadFileAsString();

            if (full)
            {
                // Fill every byte left; the old preset stays.
                const auto filler = folder.getChildFile ("filler");
                juce::FileOutputStream out (filler);
                const juce::MemoryBlock chunk (4096, true);
                // The loop ends at the first failed write or bad stream status, which means the
                // tmpfs is out of space.
                while (out.write (chunk.getData(), chunk.getSize()) && out.getStatus().wasOk())
                    out.flush();
            }
            else if (::mount (nullptr, path.toRawUTF8(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            {
                ::_exit (setUpFailed);
            }

            auto bigger = state (0.75);
            // The 8192-byte padding makes the new preset larger than the old one, so it cannot fit
            // into the space left.
            bigger.setAttribute ("Padding", juce::String::repeatedString ("x", 8192));
            if (PresetFile::write (bigger, file).wasOk())
                ::_exit (secondWriteSucceeded);
            if (file.loadFileAsString() != before)
                ::_exit (oldFileChanged);
            ::_exit (passed);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status));
        // Systems that do not allow unprivileged user namespaces end here with a skip, not a
        // failure.
        if (WEXITSTATUS (status) == setUpFailed)
            GTEST_SKIP() << "no user and mount namespaces here";
        EXPECT_EQ (WEXITSTATUS (status), passed);
    }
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
    // A folder holds no file content, so it never carries the marker.
    EXPECT_FALSE (PresetFile::hasLoadMarker (folder));
}
