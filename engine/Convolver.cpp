#include "Convolver.h"

namespace torvix
{

ConvolverBackgroundThread::ConvolverBackgroundThread (Convolver& ownerToUse)
    : juce::Thread ("ConvolutionBackground"), owner (&ownerToUse)
{
}

ConvolverBackgroundThread::~ConvolverBackgroundThread()
{
    // At most one far-tail job is running; it is waited for, never killed.
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

void ConvolverBackgroundThread::run()
{
    while (! threadShouldExit())
    {
        // A notify that arrives while a job runs stays pending until this wait consumes it.
        wait (-1);

        if (threadShouldExit())
            break;

        owner->runFarTailJob();
        owner->backgroundDone.signal();
    }
}

Convolver::Convolver()
{
    backgroundThread = std::make_unique<ConvolverBackgroundThread> (*this);
    backgroundRunning = backgroundThread->startThread (juce::Thread::Priority::highest);
    backgroundDone.signal();
}

Convolver::~Convolver()
{
    // The thread goes first: it signals backgroundDone until it has stopped.
    backgroundThread.reset();
}

void Convolver::startBackgroundProcessing()
{
    if (! backgroundRunning)
    {
        // Without a thread the job runs here, so no hand-over can wait forever.
        DoubleConvolver::startBackgroundProcessing();
        return;
    }

    backgroundDone.reset();
    backgroundThread->notify();
}

void Convolver::waitForBackgroundProcessing()
{
    if (backgroundRunning)
        backgroundDone.wait (-1);
}

} // namespace torvix
