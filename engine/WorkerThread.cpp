#include "WorkerThread.h"

namespace torvix
{
namespace
{
thread_local const WorkerThread* currentWorker = nullptr;
}

WorkerThread::WorkerThread (const juce::String& threadName, std::function<void()> jobToRun)
    : job (std::move (jobToRun)), thread (threadName, *this)
{
}

WorkerThread::~WorkerThread()
{
    stop();
}

bool WorkerThread::start (juce::Thread::Priority priority)
{
    if (thread.isThreadRunning())
        return true;

    return thread.startThread (priority);
}

void WorkerThread::stop()
{
    cancel();
    thread.stopThread (-1);   // the loop leaves after its job; never killed

    // A job posted but never picked up will not run now.
    state.store (idle, std::memory_order_release);
}

bool WorkerThread::post() noexcept
{
    if (state.load (std::memory_order_acquire) != idle)
        return false;

    // Only the poster leaves `idle`, so the previous job has ended and its cancel can be dropped.
    cancelRequested.store (false, std::memory_order_release);

    int expected = idle;
    if (! state.compare_exchange_strong (expected, pending, std::memory_order_acq_rel))
        return false;

    thread.notify();
    return true;
}

void WorkerThread::cancel() noexcept
{
    if (state.load (std::memory_order_acquire) != idle)
        cancelRequested.store (true, std::memory_order_release);
}

bool WorkerThread::waitUntilIdle (int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (isWorking())
    {
        if (! thread.isThreadRunning())
        {
            int expected = pending;
            state.compare_exchange_strong (expected, idle, std::memory_order_acq_rel);
            continue;
        }

        if (timeoutMs >= 0 && (int) (juce::Time::getMillisecondCounter() - start) >= timeoutMs)
            return false;

        jobEnded.wait (5.0);
    }

    return true;
}

bool WorkerThread::isCallingThread() const noexcept
{
    return currentWorker == this;
}

bool WorkerThread::jobShouldStop() const noexcept
{
    return cancelRequested.load (std::memory_order_acquire) || thread.threadShouldExit();
}

bool WorkerThread::currentJobShouldStop() noexcept
{
    if (currentWorker != nullptr)
        return currentWorker->jobShouldStop();

    return juce::Thread::currentThreadShouldExit();
}

void WorkerThread::runLoop()
{
    currentWorker = this;

    while (! thread.threadShouldExit())
    {
        int expected = pending;

        if (state.compare_exchange_strong (expected, running, std::memory_order_acq_rel))
        {
            if (! cancelRequested.load (std::memory_order_acquire) && job)
                job();

            state.store (idle, std::memory_order_release);
            jobEnded.signal();
            continue;
        }

        thread.wait (-1);
    }

    currentWorker = nullptr;
}
} // namespace torvix
