// torvix::WorkerThread: a named thread that is started once, off the audio thread, and then runs
// one job each time it is asked to. Every worker of the engine and the processor (rebuilds,
// environment and gesture loads) is one of these, so the audio thread never creates, starts, stops
// or joins a thread: it only posts a job (an atomic exchange and a notify of the thread's event)
// and looks whether the job has ended.
//
// Threads: start(), stop(), waitUntilIdle() on a thread that may wait (message, loader; the audio
// thread only while the host renders offline); post(), cancel(), isWorking() on any thread; the
// job on the worker. Stopping is cooperative: a job asked to stop leaves at its next check of
// jobShouldStop(), and the thread is waited for, never killed.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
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

    /** Asks the pending or running job to leave early; a job that has not begun does not run.
        [any] */
    void cancel() noexcept;

    /** True from a successful post() until the job has ended (or was dropped). [any] */
    bool isWorking() const noexcept   { return state.load (std::memory_order_acquire) != idle; }

    /** True while the thread is alive, waiting for jobs or running one. [any] */
    bool isStarted() const noexcept   { return thread.isThreadRunning(); }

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
    enum State { idle = 0, pending = 1, running = 2 };

    class Runner : public juce::Thread
    {
    public:
        Runner (const juce::String& name, WorkerThread& ownerToUse) : juce::Thread (name), owner (ownerToUse) {}
        void run() override { owner.runLoop(); }

    private:
        WorkerThread& owner;
    };

    void runLoop();

    std::function<void()> job;
    std::atomic<int> state { idle };
    std::atomic<bool> cancelRequested { false };
    juce::WaitableEvent jobEnded;   // signalled by the worker after each job
    Runner thread;

    JUCE_DECLARE_NON_COPYABLE (WorkerThread)
};
} // namespace torvix
