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

    // Radix-4 passes: for each pass of quarter-size h (after an optional radix-2 pass when log2(m)
    // is odd) the twiddles w^j, w^2j, w^3j with w = e^(-2 pi i / 4h), j < h, stored contiguously
    // as three (cos, sin) pairs per j, passes one after another.
    w.clear();
    for (std::size_t h = (bits % 2 == 1 ? 2 : 1); 4 * h <= m; h *= 4)
        for (std::size_t j = 0; j < h; ++j)
            for (int power = 1; power <= 3; ++power)
            {
                const double angle = twoPi * double (power) * double (j) / double (4 * h);
                w.push_back (std::cos (angle));
                w.push_back (std::sin (angle));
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

// Decimation-in-time transform of m = size/2 interleaved complex points, forward sign e^(-i...):
// bit-reversal, one radix-2 pass when log2(m) is odd, then radix-4 passes (three complex
// multiplications per four points). The inverse conjugates the twiddles and swaps +-i.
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

    std::size_t h = 1;
    int bits = 0;
    while ((std::size_t (1) << bits) < m)
        ++bits;

    if (bits % 2 == 1)
    {
        for (std::size_t i = 0; i < 2 * m; i += 4)
        {
            const double r0 = a[i], i0 = a[i + 1], r1 = a[i + 2], i1 = a[i + 3];
            a[i] = r0 + r1;
            a[i + 1] = i0 + i1;
            a[i + 2] = r0 - r1;
            a[i + 3] = i0 - i1;
        }
        h = 2;
    }

    const double sign = inverse ? 1.0 : -1.0;   // sign of the twiddles' imaginary parts

    for (; 4 * h <= m; h *= 4)
    {
        for (std::size_t start = 0; start < m; start += 4 * h)
        {
            double* x0 = a + 2 * start;
            double* x1 = x0 + 2 * h;
            double* x2 = x1 + 2 * h;
            double* x3 = x2 + 2 * h;
            const double* tw = w;

            for (std::size_t j = 0; j < h; ++j, tw += 6)
            {
                const std::size_t re = 2 * j, im = 2 * j + 1;
                const double w1r = tw[0], w1i = sign * tw[1];
                const double w2r = tw[2], w2i = sign * tw[3];
                const double w3r = tw[4], w3i = sign * tw[5];

                // In bit-reversed order x1 pairs with w^2j, x2 with w^j, x3 with w^3j.
                const double ar = x0[re], ai = x0[im];
                const double br = x1[re] * w2r - x1[im] * w2i, bi = x1[re] * w2i + x1[im] * w2r;
                const double cr = x2[re] * w1r - x2[im] * w1i, ci = x2[re] * w1i + x2[im] * w1r;
                const double dr = x3[re] * w3r - x3[im] * w3i, di = x3[re] * w3i + x3[im] * w3r;

                const double sr = ar + br, si = ai + bi, tr = ar - br, ti = ai - bi;
                const double ur = cr + dr, ui = ci + di, vr = cr - dr, vi = ci - di;

                x0[re] = sr + ur;  x0[im] = si + ui;
                x2[re] = sr - ur;  x2[im] = si - ui;

                // x1 = t - i v and x3 = t + i v forward; the signs swap for the inverse.
                x1[re] = tr - sign * vi;  x1[im] = ti + sign * vr;
                x3[re] = tr + sign * vi;  x3[im] = ti - sign * vr;
            }
        }

        w += 6 * h;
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
