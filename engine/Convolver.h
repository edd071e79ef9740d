// torvix::Convolver: the zero-latency convolver of one channel that the engine holds in pairs.
// It is a DoubleConvolver whose far-tail job runs on its own "ConvolutionBackground" thread,
// created and started by the constructor. The audio thread hands a job over once per tail block
// (notify) and, one tail block later, waits without a time-out on `backgroundDone` before it
// reuses the job's data. If the thread cannot be started, the jobs run inline on the caller.
//
// Threads: construct and destroy on a setup thread (never while process() runs); process() and
// reset() on the audio thread; the background thread only runs the far-tail job.
#pragma once

#include "DoubleConvolver.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace torvix
{

class Convolver;

/** The far-tail worker of one Convolver. */
class ConvolverBackgroundThread : public juce::Thread
{
public:
    explicit ConvolverBackgroundThread (Convolver& ownerToUse);
    /** Signals exit, notifies and waits for the thread to end. */
    ~ConvolverBackgroundThread() override;

    void run() override;

private:
    Convolver* owner;
};

class Convolver : public DoubleConvolver
{
public:
    /** [setup] Creates and starts the background thread at the highest priority. */
    Convolver();
    /** [setup] Stops the background thread, waiting for a running job to end. */
    ~Convolver() override;

    /** True when jobs run on the background thread; false when it could not be started. */
    bool hasBackgroundThread() const noexcept   { return backgroundRunning; }

protected:
    /** [audio] Resets backgroundDone and wakes the thread (inline without a thread). */
    void startBackgroundProcessing() override;
    /** [audio] Waits on backgroundDone with no time-out (returns at once without a thread). */
    void waitForBackgroundProcessing() override;

private:
    friend class ConvolverBackgroundThread;

    std::unique_ptr<ConvolverBackgroundThread> backgroundThread;
    juce::WaitableEvent backgroundDone { true };   // manual reset; set while no job runs
    bool backgroundRunning = false;
};

} // namespace torvix
