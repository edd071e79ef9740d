/*
 * Tests GestureFileDrop's three steps for files dragged onto the editor. isCandidate decides from
 * the file names alone whether a drop is taken, judging only the first name's extension; canDecode
 * opens a file and accepts it only if its content decodes as audio; copyInto puts a file into a
 * target folder and returns the file used together with a Result. Real WAV files are written into
 * a temporary data folder so that copies can be compared by content.
 */
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "GestureFileDrop.h"
#include "TemporaryDataHome.h"

namespace
{
// Writes 64 mono 16-bit samples at 44.1 kHz, all zero except the first, so files written with
// different levels differ in content; the ASSERT only ends this helper, not the calling test.
void writeWav (const juce::File& file, float level)
{
    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    buffer.setSample (0, 0, level);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace

TEST (GestureFileDrop, TakesOnlyFilesTheLoaderDecodesJudgedByTheFirst)
{
    struct Case
    {
        juce::StringArray files;
        bool taken;
    };

    // Extensions are matched without regard to case, only WAV and AIFF are taken, and only the
    // first file counts: an mp3 first rejects the drop even with a wav behind it, while a wav
    // first accepts it.
    const Case cases[] = {
        { {}, false },
        { { "/d/A.wav" }, true },
        { { "/d/A.WAV" }, true },
        { { "/d/A.aif" }, true },
        { { "/d/A.AIFF" }, true },
        { { "/d/A.flac" }, false },   // listed by the scan, but this build cannot decode it
        { { "/d/A.mp3" }, false },
        { { "/d/A.ogg" }, false },
        { { "/d/A" }, false },
        { { "/d/A.mp3", "/d/B.wav" }, false },
        { { "/d/B.wav", "/d/A.mp3" }, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GestureFileDrop::isCandidate (c.files), c.taken) << c.files.joinIntoString (",");
}

TEST (GestureFileDrop, DecodesOnlyRealAudio)
{
    TemporaryDataHome temp;
    const auto folder = temp.getFolder();

    const auto real = folder.getChildFile ("real.wav");
    writeWav (real, 0.5f);
    EXPECT_TRUE (GestureFileDrop::canDecode (real));

    const auto fake = folder.getChildFile ("fake.wav");
    // The name says WAV but the content is text, so the decision rests on decoding, not on the
    // extension.
    fake.replaceWithText ("ID3 this is an mp3 in disguise");
    EXPECT_FALSE (GestureFileDrop::canDecode (fake));
    EXPECT_FALSE (GestureFileDrop::canDecode (folder.getChildFile ("missing.wav")));
    // A missing file and a directory are both rejected.
    EXPECT_FALSE (GestureFileDrop::canDecode (folder));
}

TEST (GestureFileDrop, CopiesIntoUserKeepingWhatIsThere)
{
    TemporaryDataHome temp;
    const auto desktop = temp.getFolder().getChildFile ("desktop");
    const auto user = temp.getFolder().getChildFile ("samples").getChildFile ("User");
    desktop.createDirectory();

    const auto first = desktop.getChildFile ("A.WAV");
    writeWav (first, 0.25f);

    // The folder is created on the first drop, and the file keeps its name.
    const auto copy1 = GestureFileDrop::copyInto (first, user);
    ASSERT_TRUE (copy1.result.wasOk()) << copy1.result.getErrorMessage();
    EXPECT_EQ (copy1.file, user.getChildFile ("A.WAV"));
    EXPECT_TRUE (copy1.file.hasIdenticalContentTo (first));

    // A second, different "A.WAV" goes under a free name; the first stays as it was.
    const auto second = desktop.getChildFile ("other").getChildFile ("A.WAV");
    second.getParentDirectory().createDirectory();
    // A different level makes this A.WAV differ from the first, so it cannot be taken for the
    // earlier copy.
    writeWav (second, 0.75f);

    const auto copy2 = GestureFileDrop::copyInto (second, user);
    ASSERT_TRUE (copy2.result.wasOk());
    EXPECT_NE (copy2.file, copy1.file);
    EXPECT_EQ (copy2.file.getParentDirectory(), user);
    // The free name keeps the original extension.
    EXPECT_EQ (copy2.file.getFileExtension(), ".WAV");
    EXPECT_TRUE (copy2.file.hasIdenticalContentTo (second));
    EXPECT_TRUE (copy1.file.hasIdenticalContentTo (first));

    // A file that already lies in the folder is taken as it is.
    const auto again = GestureFileDrop::copyInto (copy1.file, user);
    EXPECT_TRUE (again.result.wasOk());
    EXPECT_EQ (again.file, copy1.file);

    // Each dropped again gives back its own earlier copy.
    EXPECT_EQ (GestureFileDrop::copyInto (first, user).file, copy1.file);
    EXPECT_EQ (GestureFileDrop::copyInto (second, user).file, copy2.file);
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST (GestureFileDrop, ReportsAFailedCopy)
{
    TemporaryDataHome temp;
    const auto source = temp.getFolder().getChildFile ("A.wav");
    writeWav (source, 0.5f);

    // "User" cannot be made where a file of that name stands.
    const auto blocked = temp.getFolder().getChildFile ("samples").getChildFile ("User");
    blocked.getParentDirectory().createDirectory();
    // A plain file stands where the User folder should be created, so the copy has to fail.
    blocked.replaceWithText ("not a folder");

    const auto copy = GestureFileDrop::copyInto (source, blocked);
    EXPECT_TRUE (copy.result.failed());
    EXPECT_TRUE (copy.result.getErrorMessage().isNotEmpty());

    // A source that cannot be read.
    const auto missing = GestureFileDrop::copyInto (temp.getFolder().getChildFile ("gone.wav"),
                                                    temp.getFolder().getChildFile ("User2"));
    EXPECT_TRUE (missing.result.failed());
    // A failed copy leaves no file behind in the target.
    EXPECT_FALSE (temp.getFolder().getChildFile ("User2").getChildFile ("gone.wav").exists());
}
