// torvix::WorkerThread: a named thread that is started once, off the audio thread, and then runs
// one job each time it is asked to. Every worker of the engine and the processor (rebuilds,
// environment and gesture loads) is one of these, so the audio thread never creates, starts, stops
// or joins a thread: it only posts a job (a compare-and-swap of the state and a semaphore post:
// no lock, no waiting) and looks whether the job has ended.
//
// Threads: start(), stop(), waitUntilIdle() on a thread that may wait (message, loader; the audio
// thread only while the host renders offline); post(), cancel(), isWorking() on any thread; the
// job on the worker. Stopping is cooperative: a job asked to stop leaves at its next check of
// jobShouldStop(), and the thread is waited for, never killed.
//
// The job's state, its cancel flag and the number of the post that made it share one atomic
// word, so a cancel changes only the job it saw: once that job has ended, a job posted after it
// (by the audio thread, say, while a loader cancels) is not touched.
#pragma once

#include "Semaphore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace torvix
{
class WorkerThread
{
public:
    /** The job runs on the worker each time post() succeeds. */
    WorkerThread (const juce::String& threadName, std::function<void()> jobToRun);
    /** Stops the thread: a running job is asked to leave and waited for. */
    ~WorkerThread();

    /** Starts the thread unless it runs already. False when it could not be started; posted jobs
        then wait until a later start. [message] */
    bool start (juce::Thread::Priority priority = juce::Thread::Priority::normal);

    /** Asks a running job to leave, waits for it and ends the thread. A later start() revives it.
        [not audio] */
    void stop();

    /** Asks for one run of the job. False (nothing posted) while a job is pending or running.
        [any] */
    bool post() noexcept;

    /** Asks the pending or running job to leave early; a job that has not begun does not run. A
        job posted after that one ended is left alone. [any] */
    void cancel() noexcept   { cancel (currentJob()); }

    /** One posted job, as seen at some moment. */
    struct JobTicket
    {
        uint32_t word = 0;
    };

    /** The job pending or running now; on an idle worker, a ticket that cancels nothing. [any] */
    JobTicket currentJob() const noexcept   { return { word.load (std::memory_order_acquire) }; }

    /** cancel() for the ticket's job: nothing happens once that job has ended. [any] */
    void cancel (JobTicket ticket) noexcept;

    /** True from a successful post() until the job has ended (or was dropped). [any] */
    bool isWorking() const noexcept   { return stateOf (word.load (std::memory_order_acquire)) != idle; }

    /** True while the thread is alive, waiting for jobs or running one. [any] */
    bool isStarted() const noexcept   { return thread.isThreadRunning(); }

    /** The thread's name, as given at construction. [any] */
    juce::String getName() const   { return thread.getThreadName(); }

    /** Waits until no job is pending or running; a negative time-out waits without limit. False on
        time-out. A job posted to a thread that is not started is dropped here. [not audio] */
    bool waitUntilIdle (int timeoutMs = -1);

    /** True on this worker's own thread. [any] */
    bool isCallingThread() const noexcept;

    /** The job's check: true when it was cancelled or the thread is stopping. [worker] */
    bool jobShouldStop() const noexcept;

    /** On a WorkerThread, its jobShouldStop(); on another juce::Thread, whether that thread is
        asked to exit; false on threads JUCE did not start (message, host audio). [any] */
    static bool currentJobShouldStop() noexcept;

private:
    enum State : uint32_t { idle = 0, pending = 1, running = 2 };

    // The word: bits 0-1 the state, bit 2 the cancel request, the rest the post's number.
    static constexpr uint32_t stateMask = 3, cancelBit = 4, numberMask = ~7u, postStep = 8;
    static State stateOf (uint32_t w) noexcept   { return (State) (w & stateMask); }
    static uint32_t withState (uint32_t w, State s) noexcept   { return (w & numberMask) | s; }

    class Runner : public juce::Thread
    {
    public:
        Runner (const juce::String& name, WorkerThread& ownerToUse) : juce::Thread (name), owner (ownerToUse) {}
        void run() override { owner.runLoop(); }

    private:
        WorkerThread& owner;
    };

    void runLoop();
    bool takePendingJob (bool& cancelled) noexcept;
    void dropPendingJob() noexcept;

    std::function<void()> job;
    std::atomic<uint32_t> word { idle };
    Semaphore wakeUp;                // posted for each job and to make the loop see a stop
    juce::WaitableEvent jobEnded;    // signalled by the worker after each job
    Runner thread;

    JUCE_DECLARE_NON_COPYABLE (WorkerThread)
};
} // namespace torvix
