/*
 * Tests torvix::SingleConvolver against a direct reference convolution for several impulse
 * response lengths and input piece sizes. It also covers zero latency, in-place processing, reset,
 * argument checks and re-initialisation. The vector helpers are tested too:
 * SplitComplex::multiplyAccumulate against a hand-computed complex product, addArrays with null
 * sources, and complexMultiplyAccumulateMany against repeated single calls. convolve feeds a whole
 * signal through process in fixed pieces, and allSamples lists every output index for the error
 * measurement.
 */
#include "SingleConvolver.h"
#include "SplitComplex.h"

#include "ReferenceConvolution.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace testing_support;
using torvix::SingleConvolver;

namespace
{

std::vector<float> convolve (SingleConvolver& c, const std::vector<float>& x, int pieceSize)
{
    // runInPieces receives a piece-size source that always returns pieceSize, and a callback that
    // hands each piece to process.
    return runInPieces (x, [pieceSize] { return pieceSize; },
                        [&c] (const float* in, float* out, int n) { c.process (in, out, n); });
}

std::vector<std::size_t> allSamples (std::size_t n)
{
    std::vector<std::size_t> samples (n);
    std::iota (samples.begin(), samples.end(), std::size_t (0));
    return samples;
}

} // namespace

TEST (SingleConvolver, MatchesDirectConvolutionForAnyPieceSize)
{
    const auto x = whiteNoise (3000, 1);

    // With a block of 64, lengths 63, 64 and 65 fall below, on and just past one segment. Pieces
    // of 1 and 7 do not divide the block, and a piece of 1000 spans many blocks.
    for (int irLength : { 1, 63, 64, 65, 1000 })
    {
        const auto h = decayingNoise (static_cast<std::size_t> (irLength), 2);

        for (int piece : { 1, 7, 64, 1000 })
        {
            SingleConvolver c;
            ASSERT_TRUE (c.init (64, h.data(), irLength, false));
            const auto y = convolve (c, x, piece);
            // The output must match the direct convolution to better than -110 dB of relative
            // error at every sample.
            EXPECT_LT (relativeErrorDb (x, h, y, allSamples (x.size())), -110.0)
                << "IR " << irLength << ", pieces of " << piece;
        }
    }
}

TEST (SingleConvolver, ImpulseGivesResponseWithoutLatencyAndInPlaceWorks)
{
    const int B = 64;
    // 65 taps need two segments of 64, which the segment count below confirms.
    const auto h = decayingNoise (B + 1, 5);
    SingleConvolver c;
    ASSERT_TRUE (c.init (B, h.data(), B + 1, false));
    EXPECT_EQ (c.getSegmentCount(), 2);

    std::vector<float> signal (4 * B, 0.0f);
    signal[0] = 1.0f;
    // Input and output share one buffer. The call must still read each input sample before it is
    // overwritten.
    c.process (signal.data(), signal.data(), static_cast<int> (signal.size()));   // in place

    // An impulse at sample 0 must bring back h from sample 0 onward, with no delay, and silence
    // after the last of its 65 taps.
    for (std::size_t i = 0; i < signal.size(); ++i)
        EXPECT_NEAR (signal[i], i < h.size() ? h[i] : 0.0f, 1e-6f) << "sample " << i;
}

TEST (SingleConvolver, ResetForgetsInputButKeepsResponse)
{
    const auto h = decayingNoise (300, 3);
    const auto x = whiteNoise (1000, 4);

    SingleConvolver fresh, reused;
    ASSERT_TRUE (fresh.init (64, h.data(), 300, false));
    ASSERT_TRUE (reused.init (64, h.data(), 300, false));

    // 777 samples leave 9 past the last full block of 64 (777 - 768). reset must drop those
    // samples as well as the history.
    convolve (reused, whiteNoise (777, 9), 33);   // leaves a partial block behind
    reused.reset();

    const auto expected = convolve (fresh, x, 50);
    const auto actual = convolve (reused, x, 50);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 1e-5f) << "sample " << i;
}

TEST (SingleConvolver, InitValidatesItsArguments)
{
    const std::vector<float> ir { 0.5f, 0.25f, 0.0f };
    // An impulse response whose taps are all only 1e-7 is expected to be rejected as silent.
    const std::vector<float> silent (100, 1.0e-7f);

    // The two groups below show what the last init argument does. With true, block sizes are
    // rounded to a power of two. With false, a size that is not a power of two, or 0, is rejected.
    struct Case { const char* name; const float* ir; int length; int blockSize; bool prepare; };
    const Case rejected[] = {
        { "null IR", nullptr, 3, 64, true },
        { "negative length", ir.data(), -1, 64, true },
        { "empty IR", ir.data(), 0, 64, true },
        { "silent IR", silent.data(), 100, 64, true },
        { "block not a power of two", ir.data(), 3, 100, false },
        { "zero block", ir.data(), 3, 0, false },
    };

    for (const auto& c : rejected)
    {
        SingleConvolver convolver;
        EXPECT_FALSE (convolver.init (c.blockSize, c.ir, c.length, c.prepare)) << c.name;
        EXPECT_FALSE (convolver.isReady()) << c.name;

        // A convolver whose init failed must leave the buffer untouched, so the 42s must survive
        // process.
        std::vector<float> out (16, 42.0f);
        convolver.process (out.data(), out.data(), 16);
        EXPECT_EQ (out, std::vector<float> (16, 42.0f)) << c.name;
    }

    const std::pair<int, int> blockRounding[] = { { 100, 128 }, { 1, 1 }, { 0, 1 }, { -5, 1 }, { 64, 64 } };
    for (auto [requested, expected] : blockRounding)
    {
        SingleConvolver convolver;
        EXPECT_TRUE (convolver.init (requested, ir.data(), 3, true));
        EXPECT_EQ (convolver.getBlockSize(), expected);
        // The trailing zero is dropped, leaving 2 taps, and the segment count is the ceiling of 2
        // over the block. Block 128 gives 1 segment and block 1 gives 2.
        EXPECT_EQ (convolver.getSegmentCount(), (2 + expected - 1) / expected);   // trailing 0 trimmed
    }
}

TEST (SingleConvolver, SecondInitRebuildsAndLengthZeroWritesNothing)
{
    const std::vector<float> first { 1.0f }, second { 0.0f, 2.0f };
    SingleConvolver c;
    ASSERT_TRUE (c.init (4, first.data(), 1, false));
    // The second init replaces the first response. The impulse below therefore returns {0, 2} from
    // the second one, not the single tap 1.
    ASSERT_TRUE (c.init (4, second.data(), 2, false));

    std::vector<float> out (8, 9.0f);
    // Lengths of 0 and -3 must write nothing, so all the 9s remain.
    c.process (out.data(), out.data() + 4, 0);
    c.process (out.data(), out.data() + 4, -3);
    EXPECT_EQ (out, std::vector<float> (8, 9.0f));

    std::vector<float> impulse { 1.0f, 0.0f, 0.0f, 0.0f }, y (4);
    c.process (impulse.data(), y.data(), 4);
    EXPECT_NEAR (y[0], 0.0f, 1e-6f);
    EXPECT_NEAR (y[1], 2.0f, 1e-6f);
}

TEST (VectorOps, MultiplyAccumulateWideAndScalarBinsAgree)
{
    // Five bins: four in the wide step and the last one alone.
    torvix::SplitComplex acc, a, b;
    acc.resize (5);
    a.resize (5);
    b.resize (5);
    for (int i = 0; i < 5; ++i)
    {
        acc.re[i] = 0.5f * i;  acc.im[i] = -1.0f;
        a.re[i] = 1.0f + i;    a.im[i] = 2.0f - i;
        b.re[i] = 3.0f;        b.im[i] = -0.5f * i;
    }

    std::vector<float> expectRe (5), expectIm (5);
    for (int i = 0; i < 5; ++i)
    {
        // This is the complex product (a.re + i a.im)(b.re + i b.im) added to acc.
        expectRe[i] = acc.re[i] + a.re[i] * b.re[i] - a.im[i] * b.im[i];
        expectIm[i] = acc.im[i] + a.re[i] * b.im[i] + a.im[i] * b.re[i];
    }

    acc.multiplyAccumulate (a, b);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ (acc.re[i], expectRe[i]) << i;
        EXPECT_FLOAT_EQ (acc.im[i], expectIm[i]) << i;
    }

    std::vector<float> out (3, 7.0f), ones (3, 1.0f);
    // With either source null, addArrays leaves out unchanged. With two sources of ones it writes
    // their sum, 2, in place of the 7s instead of adding to them.
    torvix::addArrays (out.data(), nullptr, ones.data(), 3);
    torvix::addArrays (out.data(), ones.data(), nullptr, 3);
    EXPECT_EQ (out, std::vector<float> (3, 7.0f));
    torvix::addArrays (out.data(), ones.data(), ones.data(), 3);
    EXPECT_EQ (out, std::vector<float> (3, 2.0f));
}

TEST (VectorOps, FusedMultiplyAccumulateEqualsRepeatedCalls)
{
    // Each length leaves one bin over after groups of four, so the single-bin path runs alongside
    // the grouped one.
    for (int n : { 5, 13, 257 })
    {
        const int count = 5;
        std::vector<torvix::SplitComplex> a (count), b (count);
        std::vector<const float*> aRe, aIm, bRe, bIm;
        for (int s = 0; s < count; ++s)
        {
            a[s].resize (n);
            b[s].resize (n);
            // One noise draw of 4n values, seeded per segment, fills a.re, a.im, b.re and b.im
            // from its four consecutive quarters.
            const auto values = whiteNoise (4 * static_cast<std::size_t> (n), static_cast<unsigned> (s + 1));
            for (int i = 0; i < n; ++i)
            {
                a[s].re[i] = values[i];          a[s].im[i] = values[n + i];
                b[s].re[i] = values[2 * n + i];  b[s].im[i] = values[3 * n + i];
            }
            aRe.push_back (a[s].re.getData());  aIm.push_back (a[s].im.getData());
            bRe.push_back (b[s].re.getData());  bIm.push_back (b[s].im.getData());
        }

        torvix::SplitComplex one, many;
        one.resize (n);
        many.resize (n);
        for (int s = 0; s < count; ++s)
            one.multiplyAccumulate (a[s], b[s]);
        torvix::complexMultiplyAccumulateMany (many.re.getData(), many.im.getData(),
                                               aRe.data(), aIm.data(), bRe.data(), bIm.data(), count, n);

        for (int i = 0; i < n; ++i)
        {
            // ASSERT_EQ demands bit-exact agreement with the repeated single calls, not just
            // closeness.
            ASSERT_EQ (many.re[i], one.re[i]) << "n " << n << " bin " << i;
            ASSERT_EQ (many.im[i], one.im[i]) << "n " << n << " bin " << i;
        }
    }
}
