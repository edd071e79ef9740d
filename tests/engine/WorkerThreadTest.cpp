#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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

        ASSERT_TRUE (w.worker.start());
        w.postAndHold();
        w.release();
        EXPECT_EQ (w.runs, c.expectedRuns + 1);
    }
}

// Posts repeated as the audio thread does, against a thread that cancels as loaders do (run
// under ThreadSanitizer in CI): nothing hangs or runs unasked, and once the cancels stop, the
// next post runs whole.
TEST (WorkerThread, PostsRacingCancelsLeaveItUsable)
{
    std::atomic<int> runs { 0 };
    std::atomic<bool> lastPosted { false }, lastCancelled { false };
    WorkerThread* self = nullptr;
    WorkerThread worker ("WorkerThreadTest", [&]
    {
        ++runs;
        if (lastPosted && self->jobShouldStop())
            lastCancelled = true;
    });
    self = &worker;
    ASSERT_TRUE (worker.start());

    std::atomic<bool> stopCancelling { false };
    std::thread canceller ([&]
    {
        while (! stopCancelling)
        {
            worker.cancel();
            std::this_thread::yield();
        }
    });

    int posted = 0;
    for (int i = 0; i < 2000; ++i)
        if (worker.post())
            ++posted;
        else
            std::this_thread::yield();

    stopCancelling = true;
    canceller.join();
    ASSERT_TRUE (worker.waitUntilIdle (20000));

    // Whatever the cancels did before, the first post after them runs whole.
    lastPosted = true;
    ASSERT_TRUE (worker.post());
    ASSERT_TRUE (worker.waitUntilIdle (20000));
    EXPECT_FALSE (lastCancelled);
    EXPECT_GT (posted, 0);
    EXPECT_LE (runs, posted + 1);
}
