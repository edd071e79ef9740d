// torvix::Convolver: the zero-latency convolver of one channel that the engine holds in pairs.
// It is a DoubleConvolver whose far-tail job runs on a "ConvolutionBackground" thread: one the
// engine owns and shares with every convolver it builds for that channel, or, for a convolver
// made on its own, one it creates itself. The audio thread hands a job over once per tail block
// (it claims the thread's job slot, an atomic, and posts the thread's semaphore: no lock) and,
// one tail block later, waits without a time-out on `backgroundDone`, which the thread posts when
// the job has ended, before it reuses the job's data; tryReset() only looks whether it is posted.
// If the shared thread holds another convolver's job, the job runs inline on the caller. A thread
// that could not be started: see FailedThreadStart.h.
//
// Threads: construct and destroy on a setup thread (never while process() runs); process(),
// reset() and tryReset() on the audio thread; the background thread only runs far-tail jobs. A
// shared thread is created and started by its owner off the audio thread, so building convolvers
// starts no thread.
#pragma once

#include "DoubleConvolver.h"
#include "Semaphore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace torvix
{

class Convolver;

/** The far-tail worker of one channel: started by its constructor (a start that fails is
    reported), it runs the job of whichever convolver hands one over. [setup] construction and
    destruction. */
class ConvolverBackgroundThread : public juce::Thread
{
public:
    ConvolverBackgroundThread();
    /** Signals exit, wakes the thread and waits for it to end (a running job finishes first). */
    ~ConvolverBackgroundThread() override;

    bool isStarted() const noexcept   { return started; }

    /** [audio] Takes the convolver's far-tail job; false when another convolver's job is in hand
        (the caller then runs it itself). */
    bool post (Convolver& convolver) noexcept;

    /** Whether the host renders offline, for every convolver on this thread: without the thread
        their far-tail jobs then run inline. [any] */
    void setNonRealtime (bool isNonRealtime) noexcept   { nonRealtime.store (isNonRealtime); }
    bool isNonRealtime() const noexcept                 { return nonRealtime.load(); }

    void run() override;

private:
    std::atomic<Convolver*> job { nullptr };   // the job slot: the convolver whose job is in hand
    Semaphore wakeUp;
    bool started = false;
    std::atomic<bool> nonRealtime { false };   // the host renders offline
};

class Convolver : public DoubleConvolver
{
public:
    /** [setup] Creates and starts a background thread of its own at the highest priority. */
    Convolver();
    /** [setup] Hands its far-tail jobs to a thread that outlives it. */
    explicit Convolver (ConvolverBackgroundThread& sharedThread);
    /** [setup] Waits for a job it handed over, then stops its own thread if it has one. */
    ~Convolver() override;

    /** True when jobs run on a background thread; false when none could be started. */
    bool hasBackgroundThread() const noexcept   { return backgroundThread != nullptr && backgroundThread->isStarted(); }

protected:
    /** [audio] Hands the job to the thread, lock-free; without the thread, runs it inline while
        the host renders offline and leaves it out in real time. */
    void startBackgroundProcessing() override;
    /** [audio] Waits on backgroundDone with no time-out (returns at once when no job is out). */
    void waitForBackgroundProcessing() override;
    /** [audio] Takes backgroundDone only if it is already posted; false while the job runs. */
    bool finishBackgroundProcessingIfDone() noexcept override;

private:
    friend class ConvolverBackgroundThread;

    std::unique_ptr<ConvolverBackgroundThread> ownThread;
    ConvolverBackgroundThread* backgroundThread = nullptr;
    Semaphore backgroundDone;   // posted once for each job handed over, when it has ended
    bool jobOut = false;        // a job is handed over and not yet waited for [audio, or setup]
};

} // namespace torvix
