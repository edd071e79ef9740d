/*
 * Splits the impulse response over three convolution stages and sums their outputs so that each
 * part sounds exactly as late as its place in the IR. Input goes straight through the head stage
 * and is also gathered into tail blocks of T samples. At each H-sample boundary the near-tail
 * stage convolves the newest piece. At each full block the finished near and far results are
 * swapped in and the block is handed to the far-tail job. Every path that rebuilds or zeroes the
 * far-tail data waits for that job first.
 */
#include "DoubleConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace torvix
{

namespace
{
// Trailing IR samples quieter than this are trimmed in init(), so a quiet end needs no tail stage.
constexpr float silenceThreshold = 1.0e-6f;

int powerOfTwoNotBelow (int size) noexcept
{
    // Sizes of 1 or less give 1; 48 gives 64 and 64 stays 64.
    return size <= 1 ? 1 : juce::nextPowerOfTwo (size);
}

void addInto (float* output, const Buffer<float>& source, int position, int count) noexcept
{
    juce::FloatVectorOperations::add (output, source.getData() + position, count);
}
} // namespace

DoubleConvolver::DoubleConvolver() = default;

DoubleConvolver::~DoubleConvolver() = default;

bool DoubleConvolver::init (int newHeadBlockSize, int newTailBlockSize, const float* ir, int length)
{
    // Cleared first so that process() writes nothing while the stages are rebuilt.
    ready = false;

    // A job handed over earlier must not run on stages that are about to be rebuilt.
    waitForBackgroundProcessing();

    if (length < 0 || (length > 0 && ir == nullptr))
        return false;

    while (length > 0 && std::abs (ir[length - 1]) < silenceThreshold)
        --length;

    if (length == 0)
        return true;

    // Example: sizes 48 and 200 with 1000 IR samples give H = 64 and T = 256, so the head takes
    // [0, 256), the near tail [256, 512) and the far tail the remaining 488 samples at block 256;
    // T is never below H.
    const int H = powerOfTwoNotBelow (newHeadBlockSize);
    const int T = std::max (H, powerOfTwoNotBelow (newTailBlockSize));
    const auto tail = static_cast<std::size_t> (T);

    irLength = length;
    headBlockSize = H;
    tailBlockSize = T;

    bool ok = headStage.init (H, ir, std::min (T, length), false);

    if (ok && length > T)
        ok = nearTailStage.init (H, ir + T, std::min (T, length - T), false)
             && nearTailOutput.resize (tail) && nearTailResult.resize (tail);

    if (ok && length > 2 * T)
        ok = farTailStage.init (T, ir + 2 * T, length - 2 * T, false)
             && farTailOutput.resize (tail) && farTailResult.resize (tail) && backgroundInput.resize (tail);

    // tailInput gets a size only when a tail stage exists, and process() tests that size to skip
    // the tail path.
    if (ok && (nearTailResult.getSize() > 0 || farTailResult.getSize() > 0))
        ok = tailInput.resize (tail);

    if (! ok)
    {
        // Any failed allocation releases everything, so no partly built set of stages is kept.
        clear();
        return false;
    }

    tailInputFill = 0;
    resultPosition = 0;
    ready = true;
    return true;
}

void DoubleConvolver::process (const float* input, float* output, int length) noexcept
{
    if (! ready.load())
        return;

    // Input is copied into tailInput only after this writes output, which is why input and output
    // must be different arrays.
    headStage.process (input, output, length);

    if (tailInput.getSize() == 0 || length <= 0)
        return;

    const int H = headBlockSize;
    const int T = tailBlockSize;
    const bool hasNearTail = nearTailResult.getSize() > 0;
    const bool hasFarTail = farTailResult.getSize() > 0;

    for (int done = 0; done < length;)
    {
        // No piece crosses a head-block boundary of the tail block.
        const int n = std::min (H - tailInputFill % H, length - done);

        if (hasNearTail)
            addInto (output + done, nearTailResult, resultPosition, n);

        if (hasFarTail)
            addInto (output + done, farTailResult, resultPosition, n);

        resultPosition += n;

        std::copy (input + done, input + done + n, tailInput.getData() + tailInputFill);
        tailInputFill += n;

        // Each finished H-piece is convolved into the same position of nearTailOutput; swapped
        // into nearTailResult at T, the block is read during the next block, a delay of T that
        // matches its IR offset.
        if (hasNearTail && tailInputFill % H == 0)
        {
            const int offset = tailInputFill - H;
            nearTailStage.process (tailInput.getData() + offset, nearTailOutput.getData() + offset, H);

            if (tailInputFill == T)
                nearTailResult.swap (nearTailOutput);
        }

        if (hasFarTail && tailInputFill == T
            && backgroundInput.getSize() == static_cast<std::size_t> (T)
            && farTailOutput.getSize() == static_cast<std::size_t> (T))
        {
            // farTailOutput holds the job's result for the block that ended T samples ago; swapped
            // in now, it sounds during the next block, a delay of 2T that matches the far tail's
            // IR offset.
            waitForBackgroundProcessing();
            farTailResult.swap (farTailOutput);
            std::copy (tailInput.getData(), tailInput.getData() + T, backgroundInput.getData());
            startBackgroundProcessing();
        }

        if (tailInputFill == T)
        {
            tailInputFill = 0;
            resultPosition = 0;
        }

        done += n;
    }
}

void DoubleConvolver::reset() noexcept
{
    // The far-tail job reads and writes the stage and buffers cleared below.
    waitForBackgroundProcessing();
    clearHistory();
}

bool DoubleConvolver::tryReset() noexcept
{
    // While a job still runs nothing is touched, so the audio thread never waits here.
    if (! finishBackgroundProcessingIfDone())
        return false;

    clearHistory();
    return true;
}

void DoubleConvolver::clearHistory() noexcept
{
    // ready reads false while stages and buffers are zeroed, then gets its earlier value back.
    const bool wasReady = ready.load();
    ready = false;

    headStage.reset();
    nearTailStage.reset();
    farTailStage.reset();

    for (auto* buffer : { &nearTailOutput, &nearTailResult, &farTailOutput, &farTailResult,
                          &tailInput, &backgroundInput })
        buffer->setZero();

    ready = wasReady;
    tailInputFill = 0;
    resultPosition = 0;
}

void DoubleConvolver::clear()
{
    ready = false;
    waitForBackgroundProcessing();

    irLength = headBlockSize = tailBlockSize = tailInputFill = resultPosition = 0;
    clearStages();

    for (auto* buffer : { &nearTailOutput, &nearTailResult, &farTailOutput, &farTailResult,
                          &tailInput, &backgroundInput })
        buffer->clear();
}

void DoubleConvolver::clearStages()
{
    waitForBackgroundProcessing();

    headStage.clear();
    nearTailStage.clear();
    farTailStage.clear();
}

void DoubleConvolver::startBackgroundProcessing()
{
    runFarTailJob();
}

void DoubleConvolver::waitForBackgroundProcessing() {}

bool DoubleConvolver::finishBackgroundProcessingIfDone() noexcept
{
    return true;
}

void DoubleConvolver::runFarTailJob() noexcept
{
    // Input from before the jobs left out would sound at the wrong time.
    if (farTailJobsLeftOut)
    {
        farTailStage.reset();
        farTailJobsLeftOut = false;
    }

    farTailStage.process (backgroundInput.getData(), farTailOutput.getData(), tailBlockSize);
}

void DoubleConvolver::leaveOutFarTailJob() noexcept
{
    // Zeroing makes the swap at the next block end add silence instead of an old result.
    farTailOutput.setZero();
    farTailJobsLeftOut = true;
}

} // namespace torvix
