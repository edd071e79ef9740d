#include "OouraFFT.h"

#include <cmath>
#include <utility>

namespace torvix::details
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
} // namespace

void OouraFFT::init (std::uint64_t newSize)
{
    if (newSize == size)
        return;

    size = newSize;
    const auto n = static_cast<std::size_t> (newSize);
    const auto m = n / 2;   // points of the complex transform

    buffer.assign (n, 0.0);

    // Bit-reversal permutation of m points.
    ip.assign (m, 0);
    int bits = 0;
    while ((std::size_t (1) << bits) < m)
        ++bits;

    for (std::size_t i = 0; i < m; ++i)
    {
        std::size_t reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((i >> b) & 1u) << (bits - 1 - b);
        ip[i] = static_cast<int> (reversed);
    }

    // Twiddles e^(-2 pi i j / (2h)), j < h, for every stage of half-size h, stored contiguously
    // from index h - 1 so that each stage reads its own run in order.
    w.assign (m > 1 ? 2 * (m - 1) : 0, 0.0);
    for (std::size_t h = 1; h < m; h *= 2)
        for (std::size_t j = 0; j < h; ++j)
        {
            const double angle = twoPi * static_cast<double> (j) / static_cast<double> (2 * h);
            w[2 * (h - 1 + j)] = std::cos (angle);
            w[2 * (h - 1 + j) + 1] = std::sin (angle);
        }

    // (cos, sin) of 2 pi k / n for the real split, k = 0 .. m/2.
    c.assign (2 * (m / 2 + 1), 0.0);
    for (std::size_t k = 0; k <= m / 2; ++k)
    {
        const double angle = twoPi * static_cast<double> (k) / static_cast<double> (n);
        c[2 * k] = std::cos (angle);
        c[2 * k + 1] = std::sin (angle);
    }
}

// Radix-2 decimation-in-time transform of m = size/2 interleaved complex points, forward sign
// e^(-i...). The inverse runs the same butterflies with conjugated twiddles.
template <bool inverse>
static void complexTransform (double* a, std::size_t m, const int* ip, const double* w) noexcept
{
    for (std::size_t i = 0; i < m; ++i)
    {
        const auto j = static_cast<std::size_t> (ip[i]);
        if (i < j)
        {
            std::swap (a[2 * i], a[2 * j]);
            std::swap (a[2 * i + 1], a[2 * j + 1]);
        }
    }

    for (std::size_t h = 1; h < m; h *= 2)
    {
        const double* tw = w + 2 * (h - 1);

        for (std::size_t start = 0; start < m; start += 2 * h)
        {
            double* lo = a + 2 * start;
            double* hi = lo + 2 * h;

            for (std::size_t j = 0; j < h; ++j)
            {
                const double wr = tw[2 * j];
                const double wi = inverse ? tw[2 * j + 1] : -tw[2 * j + 1];
                const double hr = hi[2 * j], hiv = hi[2 * j + 1];
                const double tr = hr * wr - hiv * wi;
                const double ti = hr * wi + hiv * wr;
                hi[2 * j] = lo[2 * j] - tr;
                hi[2 * j + 1] = lo[2 * j + 1] - ti;
                lo[2 * j] += tr;
                lo[2 * j + 1] += ti;
            }
        }
    }
}

void OouraFFT::complexForward (double* a) const noexcept
{
    complexTransform<false> (a, static_cast<std::size_t> (size / 2), ip.data(), w.data());
}

void OouraFFT::complexInverse (double* a) const noexcept
{
    complexTransform<true> (a, static_cast<std::size_t> (size / 2), ip.data(), w.data());
}

// From Z = DFT(x[2j] + i x[2j+1]) to the real spectrum, in Ooura's packed layout: buffer[0] = R[0],
// buffer[1] = R[n/2], buffer[2k] = R[k] and buffer[2k+1] = I[k] (the sum of x[j] sin(2 pi jk/n))
// for 0 < k < n/2. With E = even-sample DFT and O = odd-sample DFT: X[k] = E + W^k O and
// X[m-k] = conj(E - W^k O), W = e^(-2 pi i/n).
void OouraFFT::realSplitForward (double* a) const noexcept
{
    const auto m = static_cast<std::size_t> (size / 2);
    const double z0r = a[0], z0i = a[1];
    a[0] = z0r + z0i;
    a[1] = z0r - z0i;

    for (std::size_t k = 1; k <= m / 2; ++k)
    {
        const std::size_t j = m - k;
        const double ar = a[2 * k], ai = a[2 * k + 1];
        const double br = a[2 * j], bi = -a[2 * j + 1];   // conj(Z[m-k])
        const double er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
        const double dr = 0.5 * (ar - br), di = 0.5 * (ai - bi);
        const double or_ = di, oi = -dr;                   // O = -i (a - b) / 2
        const double cr = c[2 * k], ci = -c[2 * k + 1];    // W^k
        const double pr = cr * or_ - ci * oi, pi = cr * oi + ci * or_;

        // Packed layout keeps the positive-sine sum, i.e. the negated imaginary part.
        a[2 * k] = er + pr;
        a[2 * k + 1] = -(ei + pi);
        a[2 * j] = er - pr;
        a[2 * j + 1] = ei - pi;
    }
}

// Inverse of realSplitForward up to a factor 2: rebuilds 2 Z from the packed spectrum.
void OouraFFT::realSplitInverse (double* a) const noexcept
{
    const auto m = static_cast<std::size_t> (size / 2);
    const double x0 = a[0], xm = a[1];
    a[0] = x0 + xm;
    a[1] = x0 - xm;

    for (std::size_t k = 1; k <= m / 2; ++k)
    {
        const std::size_t j = m - k;
        const double ar = a[2 * k], ai = -a[2 * k + 1];   // X[k]
        const double br = a[2 * j], bi = a[2 * j + 1];    // conj(X[m-k])
        const double er = ar + br, ei = ai + bi;          // 2 E
        const double dr = ar - br, di = ai - bi;          // 2 W^k O
        const double cr = c[2 * k], ci = c[2 * k + 1];    // conj(W^k)
        const double or_ = cr * dr - ci * di, oi = cr * di + ci * dr;

        // Z[k] = E + i O, Z[m-k] = conj(E) + i conj(O).
        a[2 * k] = er - oi;
        a[2 * k + 1] = ei + or_;
        a[2 * j] = er + oi;
        a[2 * j + 1] = or_ - ei;
    }
}

void OouraFFT::fft (const float* data, float* re, float* im)
{
    const auto n = static_cast<std::size_t> (size);
    const auto m = n / 2;
    double* a = buffer.data();

    for (std::size_t i = 0; i < n; ++i)
        a[i] = data[i];

    complexForward (a);
    realSplitForward (a);

    for (std::size_t k = 0; k < m; ++k)
    {
        re[k] = static_cast<float> (a[2 * k]);
        im[k] = static_cast<float> (-a[2 * k + 1]);
    }

    re[m] = -im[0];
    im[0] = 0.0f;
    im[m] = 0.0f;
}

void OouraFFT::ifft (float* data, const float* re, const float* im)
{
    const auto n = static_cast<std::size_t> (size);
    const auto m = n / 2;
    double* a = buffer.data();

    for (std::size_t k = 0; k < m; ++k)
    {
        a[2 * k] = re[k];
        a[2 * k + 1] = -static_cast<double> (im[k]);
    }

    a[1] = re[m];

    realSplitInverse (a);
    complexInverse (a);

    const double scale = 1.0 / static_cast<double> (n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<float> (a[i] * scale);
}

} // namespace torvix::details
