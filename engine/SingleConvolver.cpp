/*
 * init trims the IR, cuts it into blocks of B samples, transforms each segment zero-padded to 2 B,
 * and builds pointer tables over the segment spectra and the input ring. process gathers input
 * into a block and transforms it after every piece. It adds the older segments' products, computed
 * once per block, and writes the matching slice of the inverse transform plus the previous block's
 * tail. reset empties the history while keeping the IR; clear releases everything so init can run
 * again.
 */
#include "SingleConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace torvix
{

namespace
{
constexpr float silenceThreshold = 1.0e-6f;

bool isPowerOfTwo (int x) noexcept   { return x > 0 && (x & (x - 1)) == 0; }
} // namespace

SingleConvolver::SingleConvolver() = default;

SingleConvolver::~SingleConvolver() = default;

void SingleConvolver::waitForReset() const
{
    // Bounded: at most 15 waits of 110 ms, then go on regardless.
    for (int round = 0; round < 15 && resetInProgress.load(); ++round)
        juce::Time::waitForMillisecondCounter (juce::Time::getMillisecondCounter() + 110);
}

bool SingleConvolver::init (int newBlockSize, const float* ir, int irLength, bool prepare)
{
    waitForReset();

    if (ir == nullptr || irLength <= 0)
        return false;

    int B = newBlockSize;

    if (prepare)
    {
        // Trailing near-silent samples would only add segments that contribute nothing.
        while (irLength > 0 && std::abs (ir[irLength - 1]) < silenceThreshold)
            --irLength;

        if (irLength == 0)
            return false;

        // Example: a block size of 300 becomes 512.
        B = newBlockSize <= 1 ? 1 : juce::nextPowerOfTwo (newBlockSize);
    }
    else if (! isPowerOfTwo (B))
    {
        return false;
    }

    // A repeated init starts from scratch instead of appending to the old segments.
    if (! irSpectra.empty() || ready.load())
        clear();

    blockSize = B;
    segmentSize = 2 * B;
    // Example: B = 256 and 1000 IR samples give 4 segments (the last holding 232 samples), an FFT
    // size of 512 and 257 bins.
    segmentCount = (irLength + B - 1) / B;
    spectrumSize = details::RealFFT::complexSize (static_cast<std::uint64_t> (segmentSize));

    try
    {
        fft.init (static_cast<std::uint64_t> (segmentSize));

        // Buffer and SplitComplex resize report failure as false, and a throwing std::vector
        // resize is caught below; both paths end in clear().
        bool allocated = timeBuffer.resize (static_cast<std::size_t> (segmentSize));
        inputSpectra.resize (static_cast<std::size_t> (segmentCount));
        irSpectra.resize (static_cast<std::size_t> (segmentCount));

        for (auto& spectrum : inputSpectra)
            allocated = allocated && spectrum.resize (spectrumSize);

        for (int j = 0; j < segmentCount && allocated; ++j)
        {
            const int offset = j * B;
            const int count = std::min (B, irLength - offset);
            // Each segment is zeroed first, so its second half, and the unused part of a short
            // last segment, stay padded with zeros.
            timeBuffer.setZero();
            std::copy (ir + offset, ir + offset + count, timeBuffer.getData());

            auto& spectrum = irSpectra[static_cast<std::size_t> (j)];
            allocated = spectrum.resize (spectrumSize);

            if (allocated)
                fft.fft (timeBuffer.getData(), spectrum.re.getData(), spectrum.im.getData());
        }

        for (int j = 1; j < segmentCount; ++j)
        {
            olderIrRe.push_back (irSpectra[static_cast<std::size_t> (j)].re.getData());
            olderIrIm.push_back (irSpectra[static_cast<std::size_t> (j)].im.getData());
        }

        for (int k = 0; k < 2 * segmentCount; ++k)
        {
            // Entries k and k + S point at the same spectrum, so the S - 1 slots after any
            // currentSegment can be read as one run. Example: with S = 4 and currentSegment 2,
            // entries 3, 4 and 5 are slots 3, 0 and 1.
            ringRe.push_back (inputSpectra[static_cast<std::size_t> (k % segmentCount)].re.getData());
            ringIm.push_back (inputSpectra[static_cast<std::size_t> (k % segmentCount)].im.getData());
        }

        allocated = allocated
                    && partialSum.resize (spectrumSize)
                    && blockSpectrum.resize (spectrumSize)
                    && overlap.resize (static_cast<std::size_t> (B))
                    && inputBlock.resize (static_cast<std::size_t> (B));

        if (! allocated)
        {
            clear();
            return false;
        }
    }
    catch (const std::bad_alloc&)
    {
        clear();
        return false;
    }

    timeBuffer.setZero();
    currentSegment = 0;
    inputFill = 0;
    ready = true;
    return true;
}

void SingleConvolver::process (const float* input, float* output, int length) noexcept
{
    if (segmentCount == 0 || ! ready.load() || length <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    const auto B = static_cast<std::size_t> (blockSize);
    const auto S = segmentCount;
    const auto bins = static_cast<int> (spectrumSize);
    float* time = timeBuffer.getData();

    for (int done = 0; done < length;)
    {
        // A piece never crosses a block boundary.
        const int n = std::min (length - done, blockSize - inputFill);

        std::copy (input + done, input + done + n, inputBlock.getData() + inputFill);

        // The block, its unfilled part still zero, zero-padded to 2 B.
        auto& current = inputSpectra[static_cast<std::size_t> (currentSegment)];
        // Transforming the partial block after every piece is what gives zero latency; with B =
        // 256 and pieces of 64, each block is transformed four times.
        fft.fftPadded (inputBlock.getData(), current.re.getData(), current.im.getData());

        // The older blocks' products are the same for every piece of a block: once per block.
        if (inputFill == 0)
        {
            // Segment i meets the input block of i blocks ago, ring slot (currentSegment + i) mod S.
            partialSum.setZero();
            // currentSegment moves down by one per block, so slot currentSegment + i holds the
            // block from i blocks ago.
            const auto older = static_cast<std::size_t> (currentSegment + 1);
            complexMultiplyAccumulateMany (partialSum.re.getData(), partialSum.im.getData(),
                                           olderIrRe.data(), olderIrIm.data(),
                                           ringRe.data() + older, ringIm.data() + older, S - 1, bins);
        }

        blockSpectrum.copyFrom (partialSum);
        complexMultiplyAccumulate (blockSpectrum.re.getData(), blockSpectrum.im.getData(),
                                   current.re.getData(), current.im.getData(),
                                   irSpectra[0].re.getData(), irSpectra[0].im.getData(), bins);

        fft.ifft (time, blockSpectrum.re.getData(), blockSpectrum.im.getData());

        // This piece's span of the inverse transform's first half is combined with the same span
        // of overlap, which is the tail the last full block spilled past its end.
        addArrays (output + done, time + inputFill, overlap.getData() + inputFill, n);

        inputFill += n;

        if (inputFill == blockSize)
        {
            inputBlock.setZero();
            inputFill = 0;
            // The second half of the full block's result becomes the tail added during the next
            // block.
            std::copy (time + B, time + 2 * B, overlap.getData());
            currentSegment = currentSegment == 0 ? S - 1 : currentSegment - 1;
        }

        done += n;
    }
}

void SingleConvolver::reset() noexcept
{
    const bool wasReady = ready.load();
    // ready stays false while the arrays are zeroed and is then restored to its earlier value.
    ready = false;
    resetInProgress = true;

    for (auto& spectrum : inputSpectra)
        spectrum.setZero();

    timeBuffer.setZero();
    overlap.setZero();
    inputBlock.setZero();
    partialSum.setZero();
    blockSpectrum.setZero();

    ready = wasReady;
    currentSegment = 0;
    inputFill = 0;   // a partial block is forgotten with the rest of the input
    resetInProgress = false;
}

void SingleConvolver::clear()
{
    ready = false;
    // With zero counts, process returns at once until a later init succeeds.
    blockSize = segmentSize = segmentCount = 0;
    spectrumSize = 0;
    currentSegment = inputFill = 0;

    inputSpectra.clear();
    irSpectra.clear();
    olderIrRe.clear();
    olderIrIm.clear();
    ringRe.clear();
    ringIm.clear();
    timeBuffer.clear();
    partialSum.clear();
    blockSpectrum.clear();
    overlap.clear();
    inputBlock.clear();
}

} // namespace torvix
