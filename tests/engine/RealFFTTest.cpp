/*
 * Tests a real-input FFT that fills n/2 + 1 real and imaginary bins. The forward transform is
 * checked against a direct DFT with a negative exponent and against known signals, and the inverse
 * must give back the input with no further scaling. The inverse must also ignore the imaginary
 * parts of the DC and Nyquist bins, and the padded forward must treat the second half of its input
 * as zero.
 */
#include "RealFFT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using torvix::details::RealFFT;

namespace
{

struct Spectrum
{
    std::vector<float> re, im;
};

// Sizes both outputs to n/2 + 1 bins, DC through Nyquist.
Spectrum forward (RealFFT& fft, const std::vector<float>& x)
{
    Spectrum s { std::vector<float> (x.size() / 2 + 1), std::vector<float> (x.size() / 2 + 1) };
    fft.fft (x.data(), s.re.data(), s.im.data());
    return s;
}

// Uniform values in -1..1 from a fixed seed, so each run sees the same input.
std::vector<float> noise (std::size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

} // namespace

TEST (RealFFT, MatchesDirectDftWithNegativeExponent)
{
    for (std::size_t n : { 4u, 8u, 64u, 512u, 2048u })
    {
        RealFFT fft;
        fft.init (n);
        const auto x = noise (n, static_cast<unsigned> (n));
        const auto s = forward (fft, x);

        double maxError = 0.0;
        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            double re = 0.0, im = 0.0;
            for (std::size_t j = 0; j < n; ++j)
            {
                // j*k is reduced modulo n first, keeping the angle within one turn so that
                // rounding in double stays small.
                const double angle = -2.0 * M_PI * double (j * k % n) / double (n);
                re += x[j] * std::cos (angle);
                im += x[j] * std::sin (angle);
            }
            maxError = std::max ({ maxError, std::abs (re - s.re[k]), std::abs (im - s.im[k]) });
        }

        // The bound grows with sqrt(n) because the sums run over more points.
        EXPECT_LT (maxError, 1.0e-5 * std::sqrt (double (n))) << "size " << n;
        // For real input the DC and Nyquist bins have no imaginary part; the test wants exactly 0.
        EXPECT_EQ (s.im[0], 0.0f);
        EXPECT_EQ (s.im[n / 2], 0.0f);
    }
}

TEST (RealFFT, InverseOfForwardReproducesInputForEveryPowerOfTwo)
{
    RealFFT fft;

    for (std::size_t n = 2; n <= 65536; n *= 2)
    {
        fft.init (n);   // also covers re-initialising with another size
        const auto x = noise (n, 7);
        auto s = forward (fft, x);
        std::vector<float> y (n);
        // The result is compared with x directly, so ifft must already include the division by n.
        fft.ifft (y.data(), s.re.data(), s.im.data());

        float maxError = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
            maxError = std::max (maxError, std::abs (y[i] - x[i]));

        EXPECT_LT (maxError, 1.0e-6f) << "size " << n;
    }
}

TEST (RealFFT, SmallSizesAndKnownSignals)
{
    RealFFT fft;
    fft.init (2);
    auto s = forward (fft, { 3.0f, 5.0f });
    // For [3, 5], bin 0 is the sum 8 and the Nyquist bin is the alternating sum 3 - 5 = -2.
    EXPECT_EQ (s.re, (std::vector<float> { 8.0f, -2.0f }));
    EXPECT_EQ (s.im, (std::vector<float> { 0.0f, 0.0f }));

    fft.init (4);
    const std::vector<float> small { 1.0f, 2.0f, -3.0f, 4.0f };
    s = forward (fft, small);
    std::vector<float> back (4);
    fft.ifft (back.data(), s.re.data(), s.im.data());
    // Size 4 must round-trip bit for bit.
    EXPECT_EQ (back, small);

    const std::size_t n = 16;
    fft.init (n);
    std::vector<float> impulse (n, 0.0f), constant (n, 1.0f), alternating (n);
    impulse[0] = 1.0f;
    for (std::size_t i = 0; i < n; ++i)
        alternating[i] = i % 2 == 0 ? 1.0f : -1.0f;

    const auto si = forward (fft, impulse), sc = forward (fft, constant), sa = forward (fft, alternating);
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        // An impulse gives 1 in every bin, a constant of 1 gives n = 16 at DC only, and the
        // alternating signal gives 16 at the Nyquist bin only.
        EXPECT_NEAR (si.re[k], 1.0f, 1e-6f);
        EXPECT_NEAR (si.im[k], 0.0f, 1e-6f);
        EXPECT_NEAR (sc.re[k], k == 0 ? float (n) : 0.0f, 1e-5f);
        EXPECT_NEAR (sa.re[k], k == n / 2 ? float (n) : 0.0f, 1e-5f);
    }

    // complexSize(n) is n/2 + 1, so 8 gives 5 and 2 gives 2.
    EXPECT_EQ (RealFFT::complexSize (8), 5u);
    EXPECT_EQ (RealFFT::complexSize (2), 2u);
}

TEST (RealFFT, InverseIgnoresImaginaryPartsOfDcAndNyquist)
{
    const std::size_t n = 32;
    RealFFT fft;
    fft.init (n);
    auto s = forward (fft, noise (n, 3));

    std::vector<float> clean (n), dirty (n);
    fft.ifft (clean.data(), s.re.data(), s.im.data());
    // Changing these bins' imaginary parts must leave the output bit for bit the same.
    s.im[0] = 5.0f;
    s.im[n / 2] = -7.0f;
    fft.ifft (dirty.data(), s.re.data(), s.im.data());

    EXPECT_EQ (clean, dirty);
}

TEST (RealFFT, PaddedForwardEqualsForwardOfZeroExtendedInput)
{
    // 2, 4 and 8 cover the one-point, radix-2-first and radix-4-first transforms.
    for (std::size_t n : { 2u, 4u, 8u, 64u, 512u, 4096u })
    {
        RealFFT fft;
        fft.init (n);
        const auto x = noise (n, 11);   // the second half must not be read
        auto zeroExtended = x;
        std::fill (zeroExtended.begin() + long (n / 2), zeroExtended.end(), 0.0f);

        const auto expected = forward (fft, zeroExtended);
        // Prefilled with 9 so that any bin the padded transform does not write shows up as a
        // mismatch.
        Spectrum padded { std::vector<float> (n / 2 + 1, 9.0f), std::vector<float> (n / 2 + 1, 9.0f) };
        fft.fftPadded (x.data(), padded.re.data(), padded.im.data());

        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            EXPECT_NEAR (padded.re[k], expected.re[k], 1.0e-5f) << "size " << n << " bin " << k;
            EXPECT_NEAR (padded.im[k], expected.im[k], 1.0e-5f) << "size " << n << " bin " << k;
        }
    }
}
