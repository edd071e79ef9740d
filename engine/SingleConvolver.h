// torvix::SingleConvolver: uniformly partitioned FFT convolution of one channel with no latency.
// The impulse response is cut into segments of one block B, each stored as a spectrum; every
// input block is transformed once and multiplied with all segments through a ring of past input
// spectra. Every call returns output for exactly the samples it receives, in pieces of any size.
//
// Threads: init() and clear() allocate and run on a setup thread (a loader, a worker, or the
// audio thread when the owner chooses); process() and reset() run on one thread at a time (the
// audio thread, or the convolution background thread for a far tail) and allocate nothing, take
// no lock and never block. `ready` and `resetInProgress` are atomics read across threads.
#pragma once

#include "Buffer.h"
#include "RealFFT.h"
#include "SplitComplex.h"

#include <atomic>
#include <vector>

namespace torvix
{

class SingleConvolver
{
public:
    SingleConvolver();
    virtual ~SingleConvolver();

    SingleConvolver (const SingleConvolver&) = delete;
    SingleConvolver& operator= (const SingleConvolver&) = delete;

    /** [setup] Builds the segment spectra from a copy of the IR. With prepare, trailing samples
        below 1e-6 in magnitude are dropped and blockSize is rounded up to a power of two (1 for
        blockSize <= 1); without it, blockSize must already be a power of two >= 1.
        Returns false for a null IR, a length <= 0, an IR that is silent after trimming or a
        block size that is not a power of two (the convolver is left as it was), and when memory
        cannot be obtained (the convolver is left cleared). A second init rebuilds from scratch. */
    bool init (int blockSize, const float* ir, int irLength, bool prepare);

    /** [audio] Writes the convolution of the next `length` input samples into output; input and
        output may be the same array. Writes nothing when not ready or length <= 0. */
    void process (const float* input, float* output, int length) noexcept;

    /** [audio] Forgets all past input; keeps the IR. */
    void reset() noexcept;

    /** [setup] Releases everything init built; init may run again afterwards. */
    void clear();

    bool isReady() const noexcept            { return ready.load(); }
    int getBlockSize() const noexcept        { return blockSize; }
    int getSegmentCount() const noexcept     { return segmentCount; }

    std::atomic<bool> ready { false };             // true after a successful init
    std::atomic<bool> resetInProgress { false };   // set while reset runs; init waits on it

private:
    void waitForReset() const;

    int blockSize = 0;               // B, samples
    int segmentSize = 0;             // FFT size, 2 B
    int segmentCount = 0;            // IR segments S
    std::uint64_t spectrumSize = 0;  // bins per spectrum, B + 1
    int currentSegment = 0;          // ring slot written by the block being filled
    int inputFill = 0;               // samples already in the block being filled, 0 .. B-1

    std::vector<SplitComplex> inputSpectra;   // ring of the S most recent input block spectra
    std::vector<SplitComplex> irSpectra;      // IR segment spectra, segment 0 first
    SplitComplex partialSum;                  // segments 1 .. S-1 x past input, once per block
    SplitComplex blockSpectrum;               // partialSum + segment 0 x current input
    Buffer<float> timeBuffer;                 // 2 B: segment staging in init, inverse FFT result in process
    Buffer<float> overlap;                    // B: second half of the last full block's result
    Buffer<float> inputBlock;                 // B: the block being filled
    details::RealFFT fft;

    // Array pointers for the once-per-block products: IR segments 1 .. S-1 in order, and the
    // input ring laid out twice so that the S - 1 older blocks are a contiguous run from any slot.
    std::vector<const float*> olderIrRe, olderIrIm, ringRe, ringIm;
};

} // namespace torvix
