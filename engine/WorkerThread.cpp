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
    thread.signalThreadShouldExit();
    wakeUp.post();            // the loop waits on the semaphore, not on the thread's own event
    thread.stopThread (-1);   // the loop leaves after its job; never killed

    // A job posted but never picked up will not run now.
    dropPendingJob();
}

bool WorkerThread::post() noexcept
{
    auto seen = word.load (std::memory_order_acquire);

    // From idle only a competing post changes the word: a failed exchange then finds it pending
    // and gives up, so the loop repeats only on a spurious failure.
    while (stateOf (seen) == idle)
    {
        if (word.compare_exchange_weak (seen, withState (seen + postStep, pending), std::memory_order_acq_rel,
                                        std::memory_order_acquire))
        {
            wakeUp.post();
            return true;
        }
    }

    return false;
}

void WorkerThread::cancel (JobTicket ticket) noexcept
{
    if (stateOf (ticket.word) == idle)
        return;

    // The ticket's job may have been taken up since (it still gets the flag) or have ended (a job
    // posted since has another number and is left alone).
    auto seen = word.load (std::memory_order_acquire);

    while (stateOf (seen) != idle && (seen & cancelBit) == 0 && (seen & numberMask) == (ticket.word & numberMask))
        if (word.compare_exchange_weak (seen, seen | cancelBit, std::memory_order_acq_rel, std::memory_order_acquire))
            return;
}

bool WorkerThread::waitUntilIdle (int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (isWorking())
    {
        if (! thread.isThreadRunning())
        {
            dropPendingJob();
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
    return (word.load (std::memory_order_acquire) & cancelBit) != 0 || thread.threadShouldExit();
}

bool WorkerThread::currentJobShouldStop() noexcept
{
    if (currentWorker != nullptr)
        return currentWorker->jobShouldStop();

    return juce::Thread::currentThreadShouldExit();
}

bool WorkerThread::takePendingJob (bool& cancelled) noexcept
{
    auto seen = word.load (std::memory_order_acquire);

    while (stateOf (seen) == pending)
    {
        // The cancel flag and the post's number go along into `running`.
        if (word.compare_exchange_weak (seen, (seen & ~stateMask) | running, std::memory_order_acq_rel,
                                        std::memory_order_acquire))
        {
            cancelled = (seen & cancelBit) != 0;
            return true;
        }
    }

    return false;
}

void WorkerThread::dropPendingJob() noexcept
{
    auto seen = word.load (std::memory_order_acquire);

    while (stateOf (seen) == pending)
        if (word.compare_exchange_weak (seen, withState (seen, idle), std::memory_order_acq_rel, std::memory_order_acquire))
            return;
}

void WorkerThread::runLoop()
{
    currentWorker = this;

    while (! thread.threadShouldExit())
    {
        bool cancelled = false;

        if (takePendingJob (cancelled))
        {
            if (! cancelled && job)
                job();

            // Back to idle with the job's cancel flag cleared; its number stays.
            word.fetch_and (numberMask, std::memory_order_acq_rel);
            jobEnded.signal();
            continue;
        }

        wakeUp.wait();
    }

    currentWorker = nullptr;
}
} // namespace torvix
