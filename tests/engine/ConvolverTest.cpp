#include "Convolver.h"

#include "FailedThreadStart.h"
#include "FailingThreadStarts.h"
#include "ReferenceConvolution.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <thread>

using namespace testing_support;
using torvix::Convolver;
using torvix::DoubleConvolver;

namespace
{

std::function<int()> fixedSize (int n)   { return [n] { return n; }; }

std::function<int()> randomSizes (int maxSize, unsigned seed)
{
    auto rng = std::make_shared<std::mt19937> (seed);
    return [rng, maxSize] { return std::uniform_int_distribution<int> (1, maxSize) (*rng); };
}

std::vector<float> convolve (DoubleConvolver& c, const std::vector<float>& x, std::function<int()> sizes)
{
    return runInPieces (x, sizes, [&c] (const float* in, float* out, int n) { c.process (in, out, n); });
}

// Output samples worth checking: the first ones, both sides of every tail-block boundary, and
// a random spread over the rest.
std::vector<std::size_t> checkedSamples (std::size_t length, std::size_t tailBlock, unsigned seed)
{
    std::vector<std::size_t> samples;
    for (std::size_t t = 0; t < std::min<std::size_t> (length, 64); ++t)
        samples.push_back (t);

    for (std::size_t edge = tailBlock; edge < length; edge += tailBlock)
        for (std::size_t t = edge - 3; t < std::min (length, edge + 3); ++t)
            samples.push_back (t);

    std::mt19937 rng (seed);
    std::uniform_int_distribution<std::size_t> any (0, length - 1);
    for (int i = 0; i < 600; ++i)
        samples.push_back (any (rng));

    return samples;
}

// Slows every far-tail job down so that the audio side meets jobs still running.
class SlowTailConvolver : public Convolver
{
public:
    ~SlowTailConvolver() override   { waitForBackgroundProcessing(); }

    std::atomic<bool> jobRunning { false };

protected:
    void runFarTailJob() noexcept override
    {
        jobRunning = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
        Convolver::runFarTailJob();
        jobRunning = false;
    }
};

// Shares a background thread; its far-tail jobs hold while the gate is shut, and count how many
// ran on another thread than the one that builds it (the test's audio thread).
class GatedTailConvolver : public Convolver
{
public:
    explicit GatedTailConvolver (torvix::ConvolverBackgroundThread& thread) : Convolver (thread) {}
    ~GatedTailConvolver() override   { waitForBackgroundProcessing(); }

    std::atomic<bool> gateOpen { true }, jobHeld { false };
    std::atomic<int> jobsOnBackground { 0 };

protected:
    void runFarTailJob() noexcept override
    {
        if (std::this_thread::get_id() != builder)
            ++jobsOnBackground;
        while (! gateOpen)
        {
            jobHeld = true;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
        Convolver::runFarTailJob();
    }

private:
    const std::thread::id builder = std::this_thread::get_id();
};

// Counts its far-tail jobs; without a thread every one runs on the caller.
class JobCountingConvolver : public Convolver
{
public:
    explicit JobCountingConvolver (torvix::ConvolverBackgroundThread& thread) : Convolver (thread) {}

    int jobs = 0;

protected:
    void runFarTailJob() noexcept override
    {
        ++jobs;
        Convolver::runFarTailJob();
    }
};

bool eventually (const std::function<bool()>& condition)
{
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20); std::chrono::steady_clock::now() < end;)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return condition();
}

} // namespace

TEST (Convolver, LongResponsesMatchDirectConvolutionAtEveryCallSize)
{
    struct Case { double seconds; int head; int callSize; bool randomCalls; };
    const Case cases[] = {
        { 1.0, 64, 1, false },
        { 1.0, 64, 63, false },
        { 3.0, 64, 64, false },
        { 3.0, 1024, 1000, false },
        { 6.0, 4096, 4096, false },
        { 6.0, 256, 3000, true },
    };

    for (const auto& c : cases)
    {
        const auto irLength = static_cast<std::size_t> (c.seconds * 48000.0);
        const int tail = std::max (8192, 2 * c.head);
        const auto h = decayingNoise (irLength, 11);
        const auto x = whiteNoise (irLength + 3 * static_cast<std::size_t> (tail), 12);

        Convolver convolver;
        ASSERT_TRUE (convolver.init (c.head, tail, h.data(), static_cast<int> (irLength)));
        ASSERT_TRUE (convolver.isReady());

        const auto y = convolve (convolver, x, c.randomCalls ? randomSizes (c.callSize, 13) : fixedSize (c.callSize));
        EXPECT_LT (relativeErrorDb (x, h, y, checkedSamples (x.size(), static_cast<std::size_t> (tail), 14)), -100.0)
            << c.seconds << " s, head " << c.head << ", calls of " << c.callSize;
    }
}

TEST (Convolver, StageBoundaryLengthsMatchDirectConvolution)
{
    const int H = 16, T = 64;
    const auto x = whiteNoise (1200, 21);
    std::vector<std::size_t> all (x.size());
    std::iota (all.begin(), all.end(), std::size_t (0));

    for (int length : { 1, H - 1, H, H + 1, T - 1, T, T + 1, 2 * T - 1, 2 * T, 2 * T + 1, 3 * T + 17, 9 * T + 5 })
    {
        const auto h = decayingNoise (static_cast<std::size_t> (length), 22);
        auto ir = h;
        ir.back() = 0.5f;   // keeps the length exact: nothing trailing is trimmed

        for (int call : { 1, 15, 16, 17, 100 })
        {
            Convolver convolver;
            ASSERT_TRUE (convolver.init (H, T, ir.data(), length));
            EXPECT_EQ (convolver.getIrLength(), length);
            const auto y = convolve (convolver, x, fixedSize (call));
            EXPECT_LT (relativeErrorDb (x, ir, y, all), -110.0) << "IR " << length << ", calls of " << call;
        }
    }
}

TEST (Convolver, ImpulseReproducesResponseFromSampleZero)
{
    const int H = 512, T = 8192;
    const auto h = decayingNoise (44100, 31);
    std::vector<float> impulse (44100 + 2 * T, 0.0f);
    impulse[0] = 1.0f;

    for (int call : { 1, 300, 512, 5000 })
    {
        Convolver convolver;
        ASSERT_TRUE (convolver.init (H, T, h.data(), 44100));
        const auto y = convolve (convolver, impulse, fixedSize (call));

        float maxError = 0.0f;
        for (std::size_t i = 0; i < y.size(); ++i)
            maxError = std::max (maxError, std::abs (y[i] - (i < h.size() ? h[i] : 0.0f)));

        EXPECT_NEAR (y[0], h[0], 1e-6f);
        EXPECT_LT (maxError, 1.0e-5f) << "calls of " << call;
    }
}

TEST (Convolver, NotReadyConvolverLeavesOutputUntouched)
{
    const std::vector<float> silent (20000, 1.0e-7f);
    std::vector<float> in (256, 1.0f);

    Convolver neverInitialised, empty, quiet;
    EXPECT_TRUE (empty.init (256, 8192, nullptr, 0));
    EXPECT_TRUE (quiet.init (256, 8192, silent.data(), static_cast<int> (silent.size())));
    EXPECT_FALSE (Convolver().init (256, 8192, nullptr, 100));   // null data with a length

    for (auto* c : { &neverInitialised, &empty, &quiet })
    {
        EXPECT_FALSE (c->isReady());
        std::vector<float> out (256, 3.0f);
        c->process (in.data(), out.data(), 256);
        EXPECT_EQ (out, std::vector<float> (256, 3.0f));
    }
}

TEST (Convolver, ResetWaitsForRunningTailJobAndMatchesFreshConvolver)
{
    const int H = 64, T = 256;
    const auto h = decayingNoise (6 * T, 41);
    const auto x = whiteNoise (40 * T, 42);

    SlowTailConvolver slow;
    DoubleConvolver reference;   // runs the tail inline, so its reset is trivially safe
    ASSERT_TRUE (slow.init (H, T, h.data(), static_cast<int> (h.size())));
    ASSERT_TRUE (reference.init (H, T, h.data(), static_cast<int> (h.size())));

    std::mt19937 rng (43);
    std::vector<float> expected (H), actual (H);

    for (std::size_t block = 0; block * H < x.size(); ++block)
    {
        // Resets land right after hand-overs, while the slowed job is still running.
        if (block % 5 == 4 || (block % 4 == 0 && rng() % 2 == 0))
        {
            slow.reset();
            EXPECT_FALSE (slow.jobRunning.load()) << "reset returned while the tail job ran";
            reference.reset();
        }

        slow.process (x.data() + block * H, actual.data(), H);
        reference.process (x.data() + block * H, expected.data(), H);

        for (int i = 0; i < H; ++i)
            ASSERT_NEAR (actual[static_cast<std::size_t> (i)], expected[static_cast<std::size_t> (i)], 1e-5f)
                << "block " << block << " sample " << i;
    }
}

// tryReset never waits: while the far-tail job it handed over is held, it returns at once and
// leaves the convolver as it is (the job's input included); once the job has ended it clears the
// convolver as reset() does.
TEST (Convolver, TryResetLeavesAConvolverWhoseTailJobRunsAndClearsItOnceTheJobEnded)
{
    const int H = 64, T = 256;
    const auto h = decayingNoise (6 * T, 71);
    const auto x = whiteNoise (40 * T, 72);

    torvix::ConvolverBackgroundThread thread;
    ASSERT_TRUE (thread.isStarted());
    GatedTailConvolver gated (thread);
    DoubleConvolver reference;
    ASSERT_TRUE (gated.init (H, T, h.data(), static_cast<int> (h.size())));
    ASSERT_TRUE (reference.init (H, T, h.data(), static_cast<int> (h.size())));

    std::size_t block = 0;
    auto processAndCompare = [&] (std::size_t blocks)
    {
        std::vector<float> expected (H), actual (H);
        for (const auto end = block + blocks; block < end; ++block)
        {
            gated.process (x.data() + block * H, actual.data(), H);
            reference.process (x.data() + block * H, expected.data(), H);
            for (int i = 0; i < H; ++i)
                ASSERT_NEAR (actual[static_cast<std::size_t> (i)], expected[static_cast<std::size_t> (i)], 1e-5f)
                    << "block " << block << " sample " << i;
        }
    };

    // A whole tail block hands the first job over; the gate holds it.
    gated.gateOpen = false;
    processAndCompare (T / H);
    ASSERT_TRUE (eventually ([&] { return gated.jobHeld.load(); }));

    // The gate opens from another thread later: a tryReset that waited would return only then.
    std::thread opener ([&]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        gated.gateOpen = true;
    });
    EXPECT_FALSE (gated.tryReset());
    EXPECT_FALSE (gated.gateOpen.load()) << "tryReset waited for the job";
    opener.join();

    // Nothing was cleared: the held job's far tail is heard as if no reset had been tried.
    processAndCompare (3 * T / H);

    ASSERT_TRUE (eventually ([&] { return gated.tryReset(); }));
    reference.reset();
    processAndCompare (x.size() / H - block);
}

TEST (Convolver, StartsItsThreadAndRoundsBlockSizesUp)
{
    Convolver convolver;
    EXPECT_TRUE (convolver.hasBackgroundThread());

    // Head 300 is taken as 512.
    const auto h = decayingNoise (44100, 51);
    ASSERT_TRUE (convolver.init (300, 8192, h.data(), 44100));
    EXPECT_EQ (convolver.getHeadBlockSize(), 512);
    EXPECT_EQ (convolver.getTailBlockSize(), 8192);
}

// One thread runs the far tails of both convolvers of a channel. The one destroyed while the thread
// runs its job waits for that job; the other meanwhile runs its own jobs itself and, once the
// thread is free again, hands them over, its output exact throughout.
TEST (ConvolverBackgroundThread, SharedByTwoConvolversOneDestroyedWhileItsJobRuns)
{
    const int H = 64, T = 256;
    const auto h = decayingNoise (6 * T, 61);
    const auto x = whiteNoise (40 * T, 62);

    torvix::ConvolverBackgroundThread shared;
    ASSERT_TRUE (shared.isStarted());
    auto doomed = std::make_unique<GatedTailConvolver> (shared);
    GatedTailConvolver survivor (shared);
    DoubleConvolver reference;
    for (DoubleConvolver* c : { (DoubleConvolver*) doomed.get(), (DoubleConvolver*) &survivor, &reference })
        ASSERT_TRUE (c->init (H, T, h.data(), static_cast<int> (h.size())));

    // A whole tail block hands the doomed convolver's first job over; the gate holds it there.
    std::vector<float> scratch (static_cast<std::size_t> (T)), expected (H), actual (H);
    doomed->gateOpen = false;
    doomed->process (x.data(), scratch.data(), T);
    ASSERT_TRUE (eventually ([&] { return doomed->jobHeld.load(); }));

    std::size_t block = 0;
    auto processSurvivor = [&] (std::size_t blocks)
    {
        for (const auto end = block + blocks; block < end; ++block)
        {
            survivor.process (x.data() + block * H, actual.data(), H);
            reference.process (x.data() + block * H, expected.data(), H);
            for (int i = 0; i < H; ++i)
                ASSERT_NEAR (actual[static_cast<std::size_t> (i)], expected[static_cast<std::size_t> (i)], 1e-5f)
                    << "block " << block << " sample " << i;
        }
    };

    processSurvivor (4 * T / H);
    EXPECT_EQ (survivor.jobsOnBackground, 0) << "the survivor's job was handed to a busy thread";

    // Its destructor waits for the held job, so the gate can still be opened through it.
    auto* held = doomed.get();
    std::atomic<bool> destroyed { false };
    std::thread destroyer ([&]
    {
        doomed.reset();
        destroyed = true;
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (destroyed) << "the convolver was destroyed while its job ran";
    held->gateOpen = true;
    destroyer.join();
    EXPECT_TRUE (destroyed);

    processSurvivor (x.size() / H - block);
    EXPECT_GT (survivor.jobsOnBackground, 0) << "the thread took no job after the convolver left";
}

// A far-tail thread that could not be started is reported once. In real time its convolvers run
// no far-tail job on the audio thread: the far-tail results already made are heard, then the far
// tail falls silent. Offline they run every job themselves and the response is whole again,
// holding nothing of the input from before the real-time stretch.
TEST (ConvolverBackgroundThread, OneThatCouldNotStartIsReportedOnceAndKeepsFarTailsOutOfRealTime)
{
    if (! FailingThreadStarts::available())
        GTEST_SKIP() << "thread starts cannot be made to fail under a sanitizer runtime";

    juce::StringArray reports;
    const torvix::FailedThreadStart::ScopedRoute route ([&reports] (const juce::String& text) { reports.add (text); });
    std::unique_ptr<torvix::ConvolverBackgroundThread> thread;
    {
        const FailingThreadStarts failing;
        thread = std::make_unique<torvix::ConvolverBackgroundThread>();
    }
    ASSERT_FALSE (thread->isStarted());

    const int H = 64, T = 256;
    const auto h = decayingNoise (6 * T, 71);
    JobCountingConvolver convolver (*thread);
    ASSERT_TRUE (convolver.init (H, T, h.data(), 6 * T));
    EXPECT_FALSE (convolver.hasBackgroundThread());

    // Tail blocks of input, an impulse first or silence, in calls of one head block.
    const auto run = [&] (bool offline, bool impulse, int tailBlocks)
    {
        thread->setNonRealtime (offline);
        std::vector<float> x (static_cast<std::size_t> (tailBlocks * T), 0.0f);
        x[0] = impulse ? 1.0f : 0.0f;
        return convolve (convolver, x, fixedSize (H));
    };
    // The largest distance of y from the response read from sample `from` on, silent from `until`.
    const auto errorFromResponse = [&] (const std::vector<float>& y, int from, int until)
    {
        float error = 0.0f;
        for (std::size_t i = 0; i < y.size(); ++i)
        {
            const auto t = static_cast<std::size_t> (from) + i;
            error = std::max (error, std::abs (y[i] - (t < static_cast<std::size_t> (until) ? h[t] : 0.0f)));
        }
        return error;
    };

    // Offline: the impulse's response, its far tail from 2T on included.
    EXPECT_LT (errorFromResponse (run (true, true, 3), 0, 6 * T), 1.0e-5f) << "offline";
    EXPECT_EQ (convolver.jobs, 3);

    // Real time: the two results made offline end at 5T; the rest of the far tail is left out.
    EXPECT_LT (errorFromResponse (run (false, false, 3), 3 * T, 5 * T), 1.0e-5f) << "real time";
    EXPECT_EQ (convolver.jobs, 3) << "far-tail jobs ran on the audio thread";

    // Offline again: a new impulse's whole response and nothing of the first one.
    EXPECT_LT (errorFromResponse (run (true, true, 6), 0, 6 * T), 1.0e-5f) << "offline after real time";
    EXPECT_EQ (convolver.jobs, 9);

    EXPECT_EQ (reports.joinIntoString ("\n"), "The thread ConvolutionBackground could not be started: far tails are left out in real time");
}
