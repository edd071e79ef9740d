#include "Convolver.h"

namespace torvix
{

ConvolverBackgroundThread::ConvolverBackgroundThread()
    : juce::Thread ("ConvolutionBackground")
{
    started = startThread (juce::Thread::Priority::highest);
}

ConvolverBackgroundThread::~ConvolverBackgroundThread()
{
    // At most one far-tail job is running; it is waited for, never killed.
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

bool ConvolverBackgroundThread::post (Convolver& convolver) noexcept
{
    Convolver* expected = nullptr;

    if (! job.compare_exchange_strong (expected, &convolver, std::memory_order_acq_rel))
        return false;

    notify();
    return true;
}

void ConvolverBackgroundThread::run()
{
    while (! threadShouldExit())
    {
        // A notify that arrives while a job runs stays pending until this wait consumes it.
        if (auto* convolver = job.load (std::memory_order_acquire))
        {
            convolver->runFarTailJob();
            job.store (nullptr, std::memory_order_release);
            convolver->backgroundDone.signal();
            continue;
        }

        wait (-1);
    }

    // A job handed over during the stop still finishes, so no waiter is left hanging.
    if (auto* convolver = job.exchange (nullptr))
    {
        convolver->runFarTailJob();
        convolver->backgroundDone.signal();
    }
}

Convolver::Convolver()
    : ownThread (std::make_unique<ConvolverBackgroundThread>()), backgroundThread (ownThread.get())
{
    backgroundDone.signal();   // no job is out
}

Convolver::Convolver (ConvolverBackgroundThread& sharedThread)
    : backgroundThread (&sharedThread)
{
    backgroundDone.signal();   // no job is out
}

Convolver::~Convolver()
{
    // The thread may be running this convolver's job; its data dies with this object.
    waitForBackgroundProcessing();
    ownThread.reset();
}

void Convolver::startBackgroundProcessing()
{
    backgroundDone.reset();

    // Without a thread, or with the thread holding another convolver's job, the job runs here,
    // so no hand-over can wait forever.
    if (! hasBackgroundThread() || ! backgroundThread->post (*this))
    {
        DoubleConvolver::startBackgroundProcessing();
        backgroundDone.signal();
    }
}

void Convolver::waitForBackgroundProcessing()
{
    backgroundDone.wait (-1);
}

} // namespace torvix
