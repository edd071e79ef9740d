// torvix::DoubleConvolver: zero-latency convolution with a long impulse response at a short block
// size, split over three uniformly partitioned stages: a head stage (block H) for IR samples
// [0, T), a near-tail stage (block H) for [T, 2T) and a far-tail stage (block T) for the rest.
// The far-tail job (one long block every T samples) goes through virtual hooks; this base runs it
// inline, torvix::Convolver on its own background thread.
//
// Threads: init() and clear() run on a setup thread (loader or worker; the audio thread when the
// owner loads there); process(), reset() and tryReset() on the audio thread, allocating nothing.
// The far-tail data (farTailStage, backgroundInput, farTailOutput, farTailJobsLeftOut) belongs to
// whoever runs the job between startBackgroundProcessing() and the return of
// waitForBackgroundProcessing() (or a true finishBackgroundProcessingIfDone()), and to the audio
// thread otherwise. `ready` is atomic: the engine reads it on the audio thread while a
// loader may write it.
#pragma once

#include "Buffer.h"
#include "SingleConvolver.h"

#include <atomic>

namespace torvix
{

class DoubleConvolver
{
public:
    DoubleConvolver();
    virtual ~DoubleConvolver();

    DoubleConvolver (const DoubleConvolver&) = delete;
    DoubleConvolver& operator= (const DoubleConvolver&) = delete;

    /** [setup] Copies the IR into the three stages; H and T are the powers of two not below the
        given sizes (H <= T expected). An empty IR or one silent after trimming trailing samples
        below 1e-6 returns true and leaves the convolver not ready. Returns false, not ready, for
        a null IR with a positive length or when memory cannot be obtained. */
    bool init (int headBlockSize, int tailBlockSize, const float* ir, int irLength);

    /** [audio] Writes the convolution of the next `length` input samples to output; input and
        output must be different arrays. Writes nothing when not ready. */
    void process (const float* input, float* output, int length) noexcept;

    /** [audio] Forgets all past input, keeps the IR. Waits for a running far-tail job first. */
    void reset() noexcept;

    /** [audio] reset() without the wait: while a far-tail job handed over still runs, returns
        false and leaves everything as it is. */
    bool tryReset() noexcept;

    /** [setup] Releases stages and buffers; not ready afterwards. */
    void clear();
    /** [setup] Clears the three stages only. */
    void clearStages();
    /** [any] Marks the convolver not ready. */
    void deactivate() noexcept   { ready = false; }

    bool isReady() const noexcept          { return ready.load(); }
    int getIrLength() const noexcept       { return irLength; }
    int getHeadBlockSize() const noexcept  { return headBlockSize; }
    int getTailBlockSize() const noexcept  { return tailBlockSize; }

    std::atomic<bool> ready { false };   // true after an init that left a non-empty IR

protected:
    /** [audio] Hands the far-tail job over; the base runs it at once on the calling thread. */
    virtual void startBackgroundProcessing();
    /** [audio] Returns when the last job handed over has finished; the base does nothing. */
    virtual void waitForBackgroundProcessing();
    /** [audio] waitForBackgroundProcessing() without the wait: false while the last job handed
        over still runs; the base runs jobs inline, so true. */
    virtual bool finishBackgroundProcessingIfDone() noexcept;

    /** [job owner] The far-tail job: farTailStage.process (backgroundInput -> farTailOutput,
        T samples). Virtual so that a test can slow it down. */
    virtual void runFarTailJob() noexcept;

    /** [audio] Instead of startBackgroundProcessing(): the far tail of the coming tail block is
        silent, and a job run later starts from silence rather than from input long past. */
    void leaveOutFarTailJob() noexcept;

private:
    void clearHistory() noexcept;   // reset()'s work once no far-tail job runs

    int irLength = 0;         // IR length after trimming
    int headBlockSize = 0;    // H
    int tailBlockSize = 0;    // T
    int tailInputFill = 0;    // samples of the current tail block collected, 0 .. T-1
    int resultPosition = 0;   // read position in the result buffers, == tailInputFill

    SingleConvolver headStage;       // IR [0, T) at block H
    SingleConvolver nearTailStage;   // IR [T, 2T) at block H
    SingleConvolver farTailStage;    // IR [2T, end) at block T

    Buffer<float> nearTailOutput;    // T: near-tail output of the current tail block
    Buffer<float> nearTailResult;    // T: near-tail output of the previous tail block
    Buffer<float> farTailOutput;     // T: written by the far-tail job
    Buffer<float> farTailResult;     // T: far-tail output added during the current tail block
    Buffer<float> tailInput;         // T: input of the current tail block
    Buffer<float> backgroundInput;   // T: last complete tail block, the far-tail job's input
    bool farTailJobsLeftOut = false; // farTailStage still holds the input from before them
};

} // namespace torvix
