#include "Convolver.h"

#include "FailedThreadStart.h"

namespace torvix
{

ConvolverBackgroundThread::ConvolverBackgroundThread()
    : juce::Thread ("ConvolutionBackground")
{
    started = startThread (juce::Thread::Priority::highest);

    if (! started)
        FailedThreadStart::report (getThreadName(), "far tails are left out in real time");
}

ConvolverBackgroundThread::~ConvolverBackgroundThread()
{
    // At most one far-tail job is running; it is waited for, never killed.
    signalThreadShouldExit();
    wakeUp.post();
    stopThread (-1);
}

bool ConvolverBackgroundThread::post (Convolver& convolver) noexcept
{
    Convolver* expected = nullptr;

    if (! job.compare_exchange_strong (expected, &convolver, std::memory_order_acq_rel))
        return false;

    wakeUp.post();
    return true;
}

void ConvolverBackgroundThread::run()
{
    while (! threadShouldExit())
    {
        // A post that arrives while a job runs stays counted until this wait takes it.
        if (auto* convolver = job.load (std::memory_order_acquire))
        {
            convolver->runFarTailJob();
            job.store (nullptr, std::memory_order_release);
            convolver->backgroundDone.post();   // last: the convolver may be gone right after
            continue;
        }

        wakeUp.wait();
    }

    // A job handed over during the stop still finishes, so no waiter is left hanging.
    if (auto* convolver = job.exchange (nullptr))
    {
        convolver->runFarTailJob();
        convolver->backgroundDone.post();
    }
}

Convolver::Convolver()
    : ownThread (std::make_unique<ConvolverBackgroundThread>()), backgroundThread (ownThread.get())
{
}

Convolver::Convolver (ConvolverBackgroundThread& sharedThread)
    : backgroundThread (&sharedThread)
{
}

Convolver::~Convolver()
{
    // The thread may be running this convolver's job; its data dies with this object.
    waitForBackgroundProcessing();
    ownThread.reset();
}

void Convolver::startBackgroundProcessing()
{
    if (! hasBackgroundThread())
    {
        // The long transforms of the far tail would take the audio thread's time in every tail
        // block: only an offline render can afford them.
        jobOut = false;

        if (backgroundThread != nullptr && backgroundThread->isNonRealtime())
            DoubleConvolver::startBackgroundProcessing();
        else
            leaveOutFarTailJob();

        return;
    }

    // With the thread holding another convolver's job, the job runs here, so no hand-over can
    // wait forever.
    jobOut = backgroundThread->post (*this);

    if (! jobOut)
        DoubleConvolver::startBackgroundProcessing();
}

void Convolver::waitForBackgroundProcessing()
{
    // One post answers each job handed over, so the count never runs ahead of the jobs.
    if (jobOut)
        backgroundDone.wait();

    jobOut = false;
}

bool Convolver::finishBackgroundProcessingIfDone() noexcept
{
    if (jobOut && ! backgroundDone.tryWait())
        return false;

    jobOut = false;
    return true;
}

} // namespace torvix
