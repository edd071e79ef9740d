#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using torvix::WorkerThread;

namespace
{
using namespace std::chrono_literals;

// Polls until the condition holds; the limit is far beyond any scheduling delay on a loaded machine.
bool eventually (const std::function<bool()>& condition)
{
    for (const auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (1ms);
    }
    return condition();
}

// A worker whose job counts its runs, remembers whether it was told to stop as it began, and
// then holds until the gate opens or it is told to stop.
struct GatedWorker
{
    std::atomic<int> runs { 0 }, runsToldToStop { 0 };
    std::atomic<bool> inJob { false }, gateOpen { false };
    WorkerThread worker { "WorkerThreadTest", [this] { job(); } };

    void job()
    {
        ++runs;
        if (worker.jobShouldStop())
            ++runsToldToStop;
        inJob = true;
        while (! gateOpen && ! worker.jobShouldStop())
            std::this_thread::sleep_for (100us);
        inJob = false;
    }

    // Posts and waits until the job has begun.
    void postAndHold()
    {
        ASSERT_TRUE (worker.post());
        ASSERT_TRUE (eventually ([this] { return inJob.load(); }));
    }

    void release()
    {
        gateOpen = true;
        ASSERT_TRUE (worker.waitUntilIdle (20000));
        gateOpen = false;
    }
};

struct Case
{
    const char* name;
    std::function<void (GatedWorker&)> steps;
    int expectedRuns;   // runs of the job by the end of the steps
};
} // namespace

// Every case leaves the worker idle, with the expected number of runs, none of them a job that
// began told to stop, and ready to run the next post.
TEST (WorkerThread, PostCancelAndStopCases)
{
    const Case cases[] = {
        { "a post while a job runs is refused, and accepted once it has ended",
          [] (GatedWorker& w)
          {
              ASSERT_TRUE (w.worker.start());
              w.postAndHold();
              EXPECT_FALSE (w.worker.post());
              EXPECT_TRUE (w.worker.isWorking());
              w.release();
              EXPECT_FALSE (w.worker.isWorking());
              w.postAndHold();
              w.release();
          },
          2 },
        { "a job cancelled before the worker picks it up never runs",
          [] (GatedWorker& w)
          {
              ASSERT_TRUE (w.worker.post());   // not started: the job waits
              w.worker.cancel();
              EXPECT_TRUE (w.worker.isWorking());
              ASSERT_TRUE (w.worker.start());
              EXPECT_TRUE (w.worker.waitUntilIdle (20000));
          },
          0 },
        { "a cancel of a running job stops it",
          [] (GatedWorker& w)
          {
              ASSERT_TRUE (w.worker.start());
              w.postAndHold();
              w.worker.cancel();
              EXPECT_TRUE (w.worker.waitUntilIdle (20000));
          },
          1 },
        { "a cancel meant for a job that has ended leaves the job posted after it alone",
          [] (GatedWorker& w)
          {
              // The canceller saw the first job; it ends and the next is posted before the cancel lands.
              ASSERT_TRUE (w.worker.start());
              w.postAndHold();
              const auto seen = w.worker.currentJob();
              w.release();
              w.postAndHold();
              w.worker.cancel (seen);
              EXPECT_FALSE (w.worker.jobShouldStop());
              w.release();
          },
          2 },
        { "a cancel meant for a pending job still stops it once it runs",
          [] (GatedWorker& w)
          {
              ASSERT_TRUE (w.worker.post());
              const auto seen = w.worker.currentJob();
              ASSERT_TRUE (w.worker.start());
              ASSERT_TRUE (eventually ([&w] { return w.runs == 1; }));
              w.worker.cancel (seen);
              EXPECT_TRUE (w.worker.waitUntilIdle (20000));
          },
          1 },
        { "an idle worker's ticket cancels nothing posted later",
          [] (GatedWorker& w)
          {
              ASSERT_TRUE (w.worker.start());
              const auto seen = w.worker.currentJob();
              w.postAndHold();
              w.worker.cancel (seen);
              EXPECT_FALSE (w.worker.jobShouldStop());
              w.release();
          },
          1 },
        { "a stop drops a job still pending, and a later start does not run it",
          [] (GatedWorker& w)
          {
              ASSERT_TRUE (w.worker.post());
              w.worker.stop();
              EXPECT_FALSE (w.worker.isWorking());
              ASSERT_TRUE (w.worker.start());
          },
          0 },
        { "a stop asks the running job to leave and waits for it",
          [] (GatedWorker& w)
          {
              ASSERT_TRUE (w.worker.start());
              w.postAndHold();
              w.worker.stop();
              EXPECT_FALSE (w.inJob);
              EXPECT_FALSE (w.worker.isWorking());
              EXPECT_FALSE (w.worker.isStarted());
              ASSERT_TRUE (w.worker.start());
          },
          1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GatedWorker w;
        c.steps (w);
        EXPECT_TRUE (w.worker.waitUntilIdle (20000));
        EXPECT_EQ (w.runs, c.expectedRuns);
        EXPECT_EQ (w.runsToldToStop, 0);

        if (! w.worker.start())
        {
            ADD_FAILURE() << "the worker does not start again";
            continue;
        }
        w.postAndHold();
        w.release();
        EXPECT_EQ (w.runs, c.expectedRuns + 1);
    }
}

// Posts repeated as the audio thread does, against a thread that cancels as loaders do (run
// under ThreadSanitizer in CI). Each job knows the number of the post that made it, holds until
// the canceller has dealt with it (or it is told to stop), and records whether it was told to
// stop. The canceller takes each job's ticket in turn and either cancels it at once, or lets it
// run whole and holds the ticket until a newer job is under way, cancels with it then, and only
// then lets the newer job go on: a cancel that stopped whatever runs would stop that job. The
// handshakes make both kinds of cancel happen on any machine, one core included. A job is stopped
// or skipped only by a cancel that saw it; none runs twice, nothing hangs, and the post after the
// cancels runs whole.
TEST (WorkerThread, PostsRacingCancelsLeaveItUsable)
{
    constexpr int posts = 2000;
    constexpr int notRun = 0, ranWhole = 1, toldToStop = 2;   // what became of each post
    std::vector<std::atomic<int>> fates (posts + 2);
    std::vector<std::atomic<bool>> seenByACancel (posts + 2);
    std::atomic<int> posting { 0 };   // the number of the latest post; its job reads it
    std::atomic<int> dealtWith { 0 };   // the newest job the canceller is done with
    std::atomic<int> ranTwice { 0 }, immediateCancels { 0 }, heldCancels { 0 };
    std::atomic<bool> timedOut { false };

    // Waits until the condition holds. The limit is far beyond any scheduling delay on a loaded
    // machine; once one wait has reached it, none waits any more, so a failure cannot hang.
    const auto handshake = [&timedOut] (const std::function<bool()>& condition)
    {
        for (const auto end = std::chrono::steady_clock::now() + 20s; ! condition(); std::this_thread::yield())
        {
            if (timedOut || std::chrono::steady_clock::now() > end)
            {
                timedOut = true;
                return false;
            }
        }
        return true;
    };

    WorkerThread* self = nullptr;
    WorkerThread worker ("WorkerThreadTest", [&]
    {
        const int number = posting.load();

        if (number <= posts)
            handshake ([&] { return dealtWith.load() >= number || self->jobShouldStop(); });

        if (fates[(size_t) number].exchange (self->jobShouldStop() ? toldToStop : ranWhole) != notRun)
            ++ranTwice;
    });
    self = &worker;
    ASSERT_TRUE (worker.start());

    std::thread canceller ([&]
    {
        // Job `number` is posted once the poster has handed out its number and the worker is
        // busy again; it cannot end before this thread has dealt with it, unless cancelled.
        const auto posted = [&] (int number) { return posting.load() >= number && worker.isWorking(); };

        for (int round = 0; dealtWith.load() < posts; ++round)
        {
            const int number = dealtWith.load() + 1;
            if (! handshake ([&] { return posted (number); }))
                return;
            const auto seen = worker.currentJob();

            if (round % 2 == 0 || number == posts)
            {
                seenByACancel[(size_t) number] = true;
                worker.cancel (seen);
                ++immediateCancels;
                dealtWith = number;
                continue;
            }

            // The job seen runs whole; its ticket is used once the next job is under way.
            dealtWith = number;
            if (! handshake ([&] { return posted (number + 1); }))
                return;
            worker.cancel (seen);
            ++heldCancels;
            dealtWith = number + 1;
        }
    });

    for (int number = 1; number <= posts && ! timedOut;)
    {
        if (worker.isWorking())
        {
            std::this_thread::yield();
            continue;
        }

        // Only this thread posts: an idle worker cannot refuse.
        posting = number++;
        EXPECT_TRUE (worker.post());
    }

    canceller.join();
    ASSERT_FALSE (timedOut) << "a handshake between the threads timed out";
    ASSERT_TRUE (worker.waitUntilIdle (20000));

    posting = posts + 1;
    ASSERT_TRUE (worker.post());
    ASSERT_TRUE (worker.waitUntilIdle (20000));
    EXPECT_EQ (fates[posts + 1].load(), ranWhole) << "the post after the cancels did not run whole";

    int cancelled = 0, wronglyCancelled = 0;
    std::string firstWrong;
    for (int number = 1; number <= posts; ++number)
    {
        if (fates[(size_t) number].load() == ranWhole)
            continue;
        if (seenByACancel[(size_t) number])
        {
            ++cancelled;
            continue;
        }
        if (wronglyCancelled++ < 5)
            firstWrong += " " + std::to_string (number) + (fates[(size_t) number].load() == notRun ? " (skipped)" : " (told to stop)");
    }

    EXPECT_EQ (wronglyCancelled, 0) << "jobs posted after the cancel's look were cancelled:" << firstWrong;
    EXPECT_EQ (ranTwice.load(), 0);
    // Every cancel that saw its job stopped or skipped it, and the held ones all came to pass.
    EXPECT_EQ (cancelled, immediateCancels.load());
    EXPECT_GT (immediateCancels.load(), posts / 4);
    EXPECT_GT (heldCancels.load(), posts / 4);
}
