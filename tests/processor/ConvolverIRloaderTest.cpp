#include <gtest/gtest.h>

#include "ConvolverIRloader.h"
#include "TestAudioFiles.h"
#include "TemporaryFolderTest.h"

#include <atomic>
#include <sys/stat.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

struct GestureFiles : TemporaryFolderTest
{
    torvix::Running<torvix::ConvolverIRloader> loader;
    juce::Array<juce::File> files;
    int swaps = 0;

    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        loader.loadJob = [this] (int i)
        {
            if (juce::isPositiveAndBelow (i, files.size()))
                loader.loadFile (files[i]);
        };
        loader.swapJob = [this] { ++swaps; };
    }

    // A gesture that is a single impulse at `delay`, so a full-wet render is the input delayed.
    juce::File impulse (const juce::String& name, int delay, int length = 64)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (testfiles::writeWav (file, 1, length, rate, [delay] (int, int i) { return i == delay ? 0.5f : 0.0f; }));
        return file;
    }

    static juce::AudioBuffer<float> ramp (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample (0, i, 0.001f * (float) (i % 500));
            buffer.setSample (1, i, -0.001f * (float) (i % 300));
        }
        return buffer;
    }

    // Runs blocks until the switch is idle again (or a limit is reached); returns the blocks run.
    int runUntilIdle (LinearRamp& mix, int limit = 400)
    {
        juce::AudioBuffer<float> buffer (2, block);
        int n = 0;
        do
        {
            buffer.clear();
            loader.process (buffer, block, mix);
            ++n;
        } while (loader.getSwitchState() != 0 && n < limit);
        return n;
    }
};
} // namespace

TEST_F (GestureFiles, UnreadableEmptyTruncatedHugeAndSpecialFilesLoadNothing)
{
    loader.prepare (rate, block, -1, true);

    const auto flac = folder.getChildFile ("a.flac");
    flac.replaceWithText ("fLaC\x00\x00\x00\x22 not really a flac stream");
    const auto empty = folder.getChildFile ("b.wav");
    empty.replaceWithText ("");
    const auto headerOnly = folder.getChildFile ("c.wav");
    testfiles::writeWav (headerOnly, 1, 100, rate, [] (int, int) { return 0.1f; });
    juce::MemoryBlock bytes;
    headerOnly.loadFileAsData (bytes);
    headerOnly.replaceWithData (bytes.getData(), 20);

    // A header that claims ~1 GB of samples in a file of a few bytes.
    const auto huge = folder.getChildFile ("d.wav");
    testfiles::writeWav (huge, 1, 16, rate, [] (int, int) { return 0.1f; });
    huge.loadFileAsData (bytes);
    auto* data = static_cast<uint8_t*> (bytes.getData());
    for (size_t i = 0; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            const uint8_t claimed[] = { 0xF0, 0xFF, 0xFF, 0x7F };
            std::memcpy (data + i + 4, claimed, 4);
            break;
        }
    huge.replaceWithData (bytes.getData(), bytes.getSize());

    // Longer than the cap at a valid rate.
    const auto tooLong = folder.getChildFile ("e.wav");
    testfiles::writeWav (tooLong, 1, (int) (31 * 8000), 8000.0, [] (int, int) { return 0.0f; });

    // A FIFO would block the open until a writer comes; a folder is no file either.
    const auto fifo = folder.getChildFile ("f.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    const auto directory = folder.getChildFile ("g.wav");
    ASSERT_TRUE (directory.createDirectory());

    for (const auto& file : { flac, empty, headerOnly, huge, tooLong, folder.getChildFile ("missing.wav"), fifo, directory })
    {
        EXPECT_FALSE (loader.loadFile (file)) << file.getFileName();
        EXPECT_FALSE (loader.engine.isLoaded()) << file.getFileName();
    }
}

TEST_F (GestureFiles, MonoIsDuplicatedAndExtraChannelsAreDropped)
{
    loader.prepare (rate, block, -1, true);

    const auto mono = folder.getChildFile ("mono.wav");
    testfiles::writeWav (mono, 1, 200, rate, [] (int, int i) { return 0.001f * (float) i; });
    ASSERT_TRUE (loader.loadFile (mono));
    EXPECT_TRUE (loader.engine.isLoaded());
    ASSERT_EQ (loader.fileBuffer.getNumChannels(), 2);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (loader.fileBuffer.getSample (0, i), loader.fileBuffer.getSample (1, i));

    const auto quad = folder.getChildFile ("quad.wav");
    testfiles::writeWav (quad, 4, 100, rate, [] (int c, int) { return 0.1f * (float) (c + 1); });
    ASSERT_TRUE (loader.loadFile (quad));
    ASSERT_EQ (loader.fileBuffer.getNumChannels(), 2);
    EXPECT_NEAR (loader.fileBuffer.getSample (0, 50), 0.1f, 1e-3f);
    EXPECT_NEAR (loader.fileBuffer.getSample (1, 50), 0.2f, 1e-3f);
}

TEST_F (GestureFiles, FullWetRenderIsTheInputConvolvedAndMixZeroPassesTheInput)
{
    files.add (impulse ("delay10.wav", 10));
    loader.prepare (rate, block, 0, true);
    ASSERT_TRUE (loader.engine.isLoaded());

    LinearRamp mix;
    mix.jumpTo (1.0f);
    const auto input = ramp (block);
    auto buffer = input;
    loader.process (buffer, block, mix);
    for (int i = 10; i < block; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i - 10), 1e-4f) << i;

    mix.jumpTo (0.0f);
    buffer = input;
    loader.process (buffer, block, mix);
    for (int i = 0; i < block; ++i)
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i));
}

TEST_F (GestureFiles, SwitchFadesOutLoadsTheNewestRequestAndFadesIn)
{
    files.add (impulse ("first.wav", 0));
    files.add (impulse ("second.wav", 5));
    files.add (impulse ("third.wav", 7));
    loader.prepare (rate, block, 0, true);
    ASSERT_EQ (loader.currentIndex.load(), 0);

    LinearRamp mix;
    mix.jumpTo (1.0f);
    juce::AudioBuffer<float> buffer (2, block);

    loader.requestedIndex = 1;
    buffer = ramp (block);
    loader.process (buffer, block, mix);
    EXPECT_EQ (loader.getSwitchState(), 1);

    // Changed again while fading out: the switch loads the newest request.
    loader.requestedIndex = 2;
    const int blocks = runUntilIdle (mix);
    EXPECT_LT (blocks, 400);
    EXPECT_EQ (loader.currentIndex.load(), 2);
    EXPECT_EQ (swaps, 1);
    EXPECT_TRUE (loader.engine.isLoaded());

    // An index beyond the list: fades out, unloads, fades back in, then passes input x (1 - m).
    loader.requestedIndex = 9;
    runUntilIdle (mix);
    EXPECT_FALSE (loader.engine.isLoaded());
    mix.jumpTo (0.25f);
    const auto input = ramp (block);
    buffer = input;
    loader.process (buffer, block, mix);
    for (int i = 0; i < block; ++i)
        ASSERT_FLOAT_EQ (buffer.getSample (0, i), input.getSample (0, i) * 0.75f);
}

TEST_F (GestureFiles, LoaderThreadSwitchWaitsForTheLoad)
{
    files.add (impulse ("first.wav", 0));
    files.add (impulse ("second.wav", 3));
    loader.prepare (rate, block, 0, false);

    LinearRamp mix;
    mix.jumpTo (1.0f);
    loader.requestedIndex = 1;

    juce::AudioBuffer<float> buffer (2, block);
    for (int n = 0; n < 2000 && (loader.getSwitchState() != 0 || loader.currentIndex.load() != 1); ++n)
    {
        buffer.clear();
        loader.process (buffer, block, mix);
        if (loader.getSwitchState() == 3)
            juce::Thread::sleep (1);
    }
    EXPECT_EQ (loader.getSwitchState(), 0);
    EXPECT_EQ (loader.currentIndex.load(), 1);
    EXPECT_TRUE (loader.engine.isLoaded());
}

// A preparation while the loader thread loads waits for that load: both write the file buffer
// and the engine, so the two must never run at once.
TEST_F (GestureFiles, PreparationWaitsForARunningLoad)
{
    files.add (impulse ("first.wav", 0));
    files.add (impulse ("second.wav", 3));
    loader.prepare (rate, block, 0, false);

    std::atomic<int> running { 0 };
    std::atomic<bool> started { false }, overlapped { false };
    loader.loadJob = [&] (int i)
    {
        if (++running > 1)
            overlapped = true;
        started = true;
        juce::Thread::sleep (200);
        if (juce::isPositiveAndBelow (i, files.size()))
            loader.loadFile (files[i]);
        --running;
    };

    LinearRamp mix;
    mix.jumpTo (1.0f);
    loader.requestedIndex = 1;

    juce::AudioBuffer<float> buffer (2, block);
    for (int n = 0; n < 2000 && ! started; ++n)
    {
        buffer.clear();
        loader.process (buffer, block, mix);
        juce::Thread::sleep (1);
    }
    ASSERT_TRUE (started.load());

    loader.prepare (44100.0, block, 0, false);
    EXPECT_FALSE (loader.isLoading());
    EXPECT_FALSE (overlapped.load());
    EXPECT_TRUE (loader.engine.isLoaded());
    loader.loadJob = nullptr;
}

// While the host renders offline a switch loads inside its block: it takes the fades' audio
// and no more, and never leaves the wet path silent while a thread loads.
TEST_F (GestureFiles, OfflineSwitchLoadsInsideTheBlock)
{
    files.add (impulse ("first.wav", 0));
    files.add (impulse ("second.wav", 3));
    loader.prepare (rate, block, 0, false);
    loader.nonRealtime = true;

    LinearRamp mix;
    mix.jumpTo (1.0f);
    loader.requestedIndex = 1;

    juce::AudioBuffer<float> buffer (2, block);
    int blocks = 0, loadingBlocks = 0;
    for (; blocks < 2000 && (loader.getSwitchState() != 0 || loader.currentIndex.load() != 1); ++blocks)
    {
        buffer = ramp (block);
        loader.process (buffer, block, mix);
        EXPECT_FALSE (loader.isLoading());
        loadingBlocks += loader.getSwitchState() == 3 ? 1 : 0;
    }

    // Fade-out 0.1 s and fade-in 0.04 s: 27 blocks of 256 at 48 kHz, and the block that loads.
    EXPECT_LE (blocks, 30);
    EXPECT_LE (loadingBlocks, 1);
    EXPECT_EQ (loader.currentIndex.load(), 1);
    EXPECT_TRUE (loader.engine.isLoaded());
}

// A loader whose thread is not running (one that could not be started) never loads in a
// real-time block: the switch waits with the current gesture sounding until the owner completes
// it while no audio flows. Offline the block loads, as always.
TEST_F (GestureFiles, WithoutItsThreadARealTimeSwitchNeverLoadsInTheBlock)
{
    files.add (impulse ("first.wav", 0));
    files.add (impulse ("second.wav", 3));
    loader.prepare (rate, block, 0, false);
    loader.stopLoader();

    int loads = 0;
    loader.loadJob = [&] (int i)
    {
        ++loads;
        loader.loadFile (files[i]);
    };

    LinearRamp mix;
    mix.jumpTo (1.0f);
    loader.requestedIndex = 1;
    juce::AudioBuffer<float> buffer (2, block);

    for (int n = 0; n < 100; ++n)
    {
        buffer = ramp (block);
        loader.process (buffer, block, mix);
    }
    EXPECT_EQ (loads, 0);
    EXPECT_EQ (loader.getSwitchState(), 0);
    EXPECT_TRUE (loader.engine.isLoaded());

    loader.completeSwitch (1);
    EXPECT_EQ (loads, 1);
    EXPECT_EQ (loader.currentIndex.load(), 1);

    loader.nonRealtime = true;
    loader.requestedIndex = 0;
    runUntilIdle (mix);
    EXPECT_EQ (loads, 2);
    EXPECT_EQ (loader.currentIndex.load(), 0);
    EXPECT_TRUE (loader.engine.isLoaded());
    loader.loadJob = nullptr;
}

TEST_F (GestureFiles, AuditionPlaysThePreparedGestureOnceAtFileLevel)
{
    const auto file = folder.getChildFile ("long.wav");
    testfiles::writeWav (file, 1, 1000, rate, [] (int, int i) { return 0.2f * std::sin (0.05f * (float) i); });
    files.add (file);
    loader.prepare (rate, block, 0, true);
    ASSERT_TRUE (loader.engine.isLoaded());

    LinearRamp mix;
    mix.jumpTo (1.0f);
    loader.previewing = true;
    loader.previewPosition = 0;

    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < 4; ++b)
    {
        buffer = ramp (block);
        loader.process (buffer, block, mix);
        for (int i = 0; i < block; ++i)
        {
            const int position = b * block + i;
            const float expected = position < 1000 ? 1.5f * loader.fileBuffer.getSample (0, position) : 0.0f;
            ASSERT_NEAR (buffer.getSample (0, i), expected, 1e-3f) << position;
            ASSERT_NEAR (buffer.getSample (1, i), expected, 1e-3f) << position;
        }
    }
    EXPECT_FALSE (loader.previewing.load());
    EXPECT_EQ (loader.previewPosition.load(), 1000);

    // With nothing prepared the audition clears the block and ends at once.
    loader.engine.markUnloaded();
    loader.previewing = true;
    loader.previewPosition = 0;
    buffer = ramp (block);
    loader.process (buffer, block, mix);
    EXPECT_EQ (buffer.getMagnitude (0, block), 0.0f);
    EXPECT_FALSE (loader.previewing.load());
}
