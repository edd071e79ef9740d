#include "OouraFFT.h"

#include <cmath>

namespace torvix::details
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

int log2Of (std::size_t m) noexcept
{
    int bits = 0;
    while ((std::size_t (1) << bits) < m)
        ++bits;
    return bits;
}

// The complex transform of m points runs on split arrays (re, im) so that every butterfly loop is
// a plain loop over contiguous doubles that the compiler vectorises. The forward transform is
// decimation in time: the bit-reversed gather of the input and the first pass (radix-2 when
// log2(m) is odd, otherwise a twiddle-free radix-4) are one loop, then radix-4 passes follow.
// The inverse is decimation in frequency, which takes natural order and leaves bit-reversed order,
// so its last pass and the bit-reversed scatter to the output are one loop as well. Both
// directions share one twiddle table: for each radix-4 pass of quarter size h >= 2, cos and then
// sin of 2 pi j / 4h for j < h, h doubles each; the passes derive w^2j and w^3j from w^j.
//
// The passes are built twice, for baseline x86-64 and for AVX2, and the loader picks the one the
// processor runs (the AVX2 build has no FMA, so both give the same results bit for bit).
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(QUIRVALE_NO_MULTIVERSIONING)
 #define QUIRVALE_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define QUIRVALE_VECTOR_CLONES
#endif

// Tells the vectoriser that a loop's accesses do not overlap across iterations.
#if defined(__clang__) && defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define QUIRVALE_SANITIZED_BUILD 1
 #endif
#endif

// Sanitizer instrumentation keeps clang from vectorising these loops, and it then warns.
#if defined(QUIRVALE_SANITIZED_BUILD)
 #define QUIRVALE_NO_LOOP_DEPENDENCIES
#elif defined(__clang__)
 #define QUIRVALE_NO_LOOP_DEPENDENCIES _Pragma ("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
 #define QUIRVALE_NO_LOOP_DEPENDENCIES _Pragma ("GCC ivdep")
#else
 #define QUIRVALE_NO_LOOP_DEPENDENCIES
#endif

// Radix-4 pass of quarter size h over all groups of 4h points, decimation in time (the forward
// transform) or in frequency (the inverse), with the twiddles conjugated for the inverse.
template <bool inverse, bool decimationInTime>
QUIRVALE_VECTOR_CLONES void radix4Pass (double* __restrict re, double* __restrict im, std::size_t m,
                                        std::size_t h, const double* __restrict tw) noexcept
{
    constexpr double sign = inverse ? 1.0 : -1.0;   // sign of the twiddles' imaginary parts
    const double* __restrict cosine = tw;
    const double* __restrict sine = tw + h;

    for (std::size_t start = 0; start < m; start += 4 * h)
    {
        double* __restrict r0 = re + start;
        double* __restrict r1 = r0 + h;
        double* __restrict r2 = r1 + h;
        double* __restrict r3 = r2 + h;
        double* __restrict i0 = im + start;
        double* __restrict i1 = i0 + h;
        double* __restrict i2 = i1 + h;
        double* __restrict i3 = i2 + h;

        // The eight quarter pointers never overlap; GCC does not take block-scope restrict.
QUIRVALE_NO_LOOP_DEPENDENCIES
        for (std::size_t j = 0; j < h; ++j)
        {
            // w^2j and w^3j from w^j: two table streams instead of six.
            const double w1r = cosine[j], w1i = sign * sine[j];
            const double w2r = w1r * w1r - w1i * w1i, w2i = 2.0 * w1r * w1i;
            const double w3r = w2r * w1r - w2i * w1i, w3i = w2r * w1i + w2i * w1r;

            if constexpr (decimationInTime)
            {
                // In bit-reversed order x1 pairs with w^2j, x2 with w^j, x3 with w^3j.
                const double ar = r0[j], ai = i0[j];
                const double br = r1[j] * w2r - i1[j] * w2i, bi = r1[j] * w2i + i1[j] * w2r;
                const double cr = r2[j] * w1r - i2[j] * w1i, ci = r2[j] * w1i + i2[j] * w1r;
                const double dr = r3[j] * w3r - i3[j] * w3i, di = r3[j] * w3i + i3[j] * w3r;

                const double sr = ar + br, si = ai + bi, tr = ar - br, ti = ai - bi;
                const double ur = cr + dr, ui = ci + di, vr = cr - dr, vi = ci - di;

                r0[j] = sr + ur;  i0[j] = si + ui;
                r2[j] = sr - ur;  i2[j] = si - ui;

                // x1 = t - i v and x3 = t + i v forward; the signs swap for the inverse.
                r1[j] = tr - sign * vi;  i1[j] = ti + sign * vr;
                r3[j] = tr + sign * vi;  i3[j] = ti - sign * vr;
            }
            else
            {
                const double sr = r0[j] + r2[j], si = i0[j] + i2[j], tr = r0[j] - r2[j], ti = i0[j] - i2[j];
                const double ur = r1[j] + r3[j], ui = i1[j] + i3[j], vr = r1[j] - r3[j], vi = i1[j] - i3[j];

                // y1 = (s - u) w^2j, y2 = (t + q v) w^j, y3 = (t - q v) w^3j, q = -i forward, +i inverse.
                const double ar = sr - ur, ai = si - ui;
                const double br = tr - sign * vi, bi = ti + sign * vr;
                const double cr = tr + sign * vi, ci = ti - sign * vr;

                r0[j] = sr + ur;  i0[j] = si + ui;
                r1[j] = ar * w2r - ai * w2i;  i1[j] = ar * w2i + ai * w2r;
                r2[j] = br * w1r - bi * w1i;  i2[j] = br * w1i + bi * w1r;
                r3[j] = cr * w3r - ci * w3i;  i3[j] = cr * w3i + ci * w3r;
            }
        }
    }
}
} // namespace

void OouraFFT::init (std::uint64_t newSize)
{
    if (newSize == size)
        return;

    size = newSize;
    const auto n = static_cast<std::size_t> (newSize);
    const auto m = n / 2;   // points of the complex transform
    const int bits = log2Of (m);

    buffer.assign (n, 0.0);

    ip.assign (m, 0);
    for (std::size_t i = 0; i < m; ++i)
    {
        std::size_t reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((i >> b) & 1u) << (bits - 1 - b);
        ip[i] = static_cast<int> (reversed);
    }

    w.clear();
    for (std::size_t h = (bits % 2 == 1 ? 2 : 4); 4 * h <= m; h *= 4)
        for (int part = 0; part < 2; ++part)
            for (std::size_t j = 0; j < h; ++j)
            {
                const double angle = twoPi * double (j) / double (4 * h);
                w.push_back (part == 0 ? std::cos (angle) : std::sin (angle));
            }

    // (cos, sin) of 2 pi k / n for the real split, k = 0 .. m/2, as two arrays.
    const auto half = m / 2 + 1;
    c.assign (2 * half, 0.0);
    for (std::size_t k = 0; k < half; ++k)
    {
        const double angle = twoPi * static_cast<double> (k) / static_cast<double> (n);
        c[k] = std::cos (angle);
        c[half + k] = std::sin (angle);
    }
}

// The real split in place on the complex transform's arrays, pairing bins k and m - k; k = 0 is
// left to the caller. Forward: from Z = DFT(x[2j] + i x[2j+1]) to X[k] = E + W^k O and
// X[m-k] = conj(E - W^k O), with E, O the DFTs of the even and odd samples and W = e^(-2 pi i/n).
// Inverse: from X back to 2 Z.
template <bool inverse>
void OouraFFT::realSplit (double* __restrict re, double* __restrict im) const noexcept
{
    const auto m = static_cast<std::size_t> (size / 2);
    if (m < 2)
        return;

    const auto half = m / 2 + 1;
    const double* __restrict cosine = c.data();
    const double* __restrict sine = cosine + half;

    // Reads and writes below m/2 and above it never meet across iterations.
QUIRVALE_NO_LOOP_DEPENDENCIES
    for (std::size_t k = 1; k < m / 2; ++k)
    {
        const std::size_t j = m - k;

        if constexpr (inverse)
        {
            const double er = re[k] + re[j], ei = im[k] - im[j];   // 2 E
            const double dr = re[k] - re[j], di = im[k] + im[j];   // 2 W^k O
            const double orr = cosine[k] * dr - sine[k] * di, oi = cosine[k] * di + sine[k] * dr;

            // Z[k] = E + i O, Z[m-k] = conj(E) + i conj(O).
            re[k] = er - oi;  im[k] = ei + orr;
            re[j] = er + oi;  im[j] = orr - ei;
        }
        else
        {
            const double er = 0.5 * (re[k] + re[j]), ei = 0.5 * (im[k] - im[j]);
            const double dr = 0.5 * (re[k] - re[j]), di = 0.5 * (im[k] + im[j]);
            // P = W^k O with O = -i D, W^k = cos - i sin.
            const double pr = cosine[k] * di - sine[k] * dr;
            const double pi = -cosine[k] * dr - sine[k] * di;

            re[k] = er + pr;  im[k] = ei + pi;
            re[j] = er - pr;  im[j] = pi - ei;
        }
    }

    // k = m/2 pairs with itself: W^(m/2) = -i, so X = conj(Z) and 2 Z = 2 conj(X).
    re[m / 2] *= inverse ? 2.0 : 1.0;
    im[m / 2] *= inverse ? -2.0 : -1.0;
}

// Forward: Z[j] = x[2j] + i x[2j+1] through the complex transform, then the real split
// X[k] = E + W^k O and X[m-k] = conj(E - W^k O) with E, O the DFTs of the even and odd samples
// and W = e^(-2 pi i/n), written straight to the float spectrum.
void OouraFFT::fft (const float* data, float* outRe, float* outIm)
{
    forward (data, outRe, outIm, false);
}

void OouraFFT::fftPadded (const float* data, float* outRe, float* outIm)
{
    forward (data, outRe, outIm, true);
}

void OouraFFT::forward (const float* data, float* outRe, float* outIm, bool padded) noexcept
{
    const auto m = static_cast<std::size_t> (size / 2);
    double* __restrict re = buffer.data();
    double* __restrict im = re + m;
    const int bits = log2Of (m);

    // Bit-reversed gather fused with the first pass: point rev(2g + 1) = rev(2g) + m/2, and
    // rev(4g + q) = rev(4g) + (0, m/2, m/4, 3m/4) for q = 0 .. 3. Points from m/2 on hold samples
    // from n/2 on, so for a padded input the butterflies lose their second (and fourth) operand.
    if (m == 1)
    {
        re[0] = data[0];
        im[0] = padded ? 0.0 : data[1];
    }
    else if (bits % 2 == 1)
    {
        const std::size_t step = m / 2;
        for (std::size_t g = 0; g < m; g += 2)
        {
            const auto p = static_cast<std::size_t> (ip[g]);
            const double ar = data[2 * p], ai = data[2 * p + 1];
            const double br = padded ? 0.0 : data[2 * (p + step)];
            const double bi = padded ? 0.0 : data[2 * (p + step) + 1];
            re[g] = ar + br;  im[g] = ai + bi;
            re[g + 1] = ar - br;  im[g + 1] = ai - bi;
        }
    }
    else if (padded)
    {
        const std::size_t step = m / 4;
        for (std::size_t g = 0; g < m; g += 4)
        {
            const float* x0 = data + 2 * static_cast<std::size_t> (ip[g]);
            const float* x2 = x0 + 2 * step;
            const double ar = x0[0], ai = x0[1], cr = x2[0], ci = x2[1];

            re[g] = ar + cr;      im[g] = ai + ci;
            re[g + 2] = ar - cr;  im[g + 2] = ai - ci;
            re[g + 1] = ar + ci;  im[g + 1] = ai - cr;   // x0 - i x2
            re[g + 3] = ar - ci;  im[g + 3] = ai + cr;   // x0 + i x2
        }
    }
    else
    {
        const std::size_t step = m / 4;
        for (std::size_t g = 0; g < m; g += 4)
        {
            const auto p = static_cast<std::size_t> (ip[g]);
            const float* x0 = data + 2 * p;
            const float* x1 = x0 + 4 * step;
            const float* x2 = x0 + 2 * step;
            const float* x3 = x0 + 6 * step;

            const double sr = double (x0[0]) + x1[0], si = double (x0[1]) + x1[1];
            const double tr = double (x0[0]) - x1[0], ti = double (x0[1]) - x1[1];
            const double ur = double (x2[0]) + x3[0], ui = double (x2[1]) + x3[1];
            const double vr = double (x2[0]) - x3[0], vi = double (x2[1]) - x3[1];

            re[g] = sr + ur;      im[g] = si + ui;
            re[g + 2] = sr - ur;  im[g + 2] = si - ui;
            re[g + 1] = tr + vi;  im[g + 1] = ti - vr;   // t - i v
            re[g + 3] = tr - vi;  im[g + 3] = ti + vr;   // t + i v
        }
    }

    const double* tw = w.data();
    for (std::size_t h = (bits % 2 == 1 ? 2 : 4); 4 * h <= m; h *= 4)
    {
        radix4Pass<false, true> (re, im, m, h, tw);
        tw += 2 * h;
    }

    // Real split in place, then narrowed to floats: a loop that mixes doubles and floats running
    // in opposite directions does not vectorise. Bin 0 is done on its own.
    const double z0r = re[0], z0i = im[0];

    realSplit<false> (re, im);

    for (std::size_t k = 1; k < m; ++k)
    {
        outRe[k] = static_cast<float> (re[k]);
        outIm[k] = static_cast<float> (im[k]);
    }

    outRe[0] = static_cast<float> (z0r + z0i);
    outIm[0] = 0.0f;
    outRe[m] = static_cast<float> (z0r - z0i);
    outIm[m] = 0.0f;
}

// Inverse: rebuild 2 Z from the spectrum, run the conjugate transform and scale by 1/n.
void OouraFFT::ifft (float* data, const float* inRe, const float* inIm)
{
    const auto n = static_cast<std::size_t> (size);
    const auto m = n / 2;
    double* __restrict re = buffer.data();
    double* __restrict im = re + m;
    const int bits = log2Of (m);

    // Widened first, then the split in place (see fft).
    const double z0r = double (inRe[0]) + inRe[m], z0i = double (inRe[0]) - inRe[m];

    for (std::size_t k = 1; k < m; ++k)
    {
        re[k] = inRe[k];
        im[k] = inIm[k];
    }

    re[0] = z0r;
    im[0] = z0i;

    realSplit<true> (re, im);

    // Radix-4 passes from the largest down; the smallest pass is fused with the output below.
    const std::size_t first = bits % 2 == 1 ? 2 : 4;
    std::size_t h = first;
    std::size_t twOffset = 0;
    for (; 4 * h <= m; h *= 4)
        twOffset += 2 * h;

    while (h > first)
    {
        h /= 4;
        twOffset -= 2 * h;
        radix4Pass<true, false> (re, im, m, h, w.data() + twOffset);
    }

    const double scale = 1.0 / static_cast<double> (n);

    if (m == 1)
    {
        data[0] = static_cast<float> (re[0] * scale);
        data[1] = static_cast<float> (im[0] * scale);
    }
    else if (bits % 2 == 1)
    {
        const std::size_t step = m / 2;
        for (std::size_t g = 0; g < m; g += 2)
        {
            const auto p = static_cast<std::size_t> (ip[g]);
            data[2 * p] = static_cast<float> ((re[g] + re[g + 1]) * scale);
            data[2 * p + 1] = static_cast<float> ((im[g] + im[g + 1]) * scale);
            data[2 * (p + step)] = static_cast<float> ((re[g] - re[g + 1]) * scale);
            data[2 * (p + step) + 1] = static_cast<float> ((im[g] - im[g + 1]) * scale);
        }
    }
    else
    {
        const std::size_t step = m / 4;
        for (std::size_t g = 0; g < m; g += 4)
        {
            const double sr = re[g] + re[g + 2], si = im[g] + im[g + 2];
            const double tr = re[g] - re[g + 2], ti = im[g] - im[g + 2];
            const double ur = re[g + 1] + re[g + 3], ui = im[g + 1] + im[g + 3];
            const double vr = re[g + 1] - re[g + 3], vi = im[g + 1] - im[g + 3];

            const auto p = static_cast<std::size_t> (ip[g]);
            float* y0 = data + 2 * p;
            float* y1 = y0 + 4 * step;
            float* y2 = y0 + 2 * step;
            float* y3 = y0 + 6 * step;

            // Twiddle-free radix-4 with q = +i: outputs at bit-reversed positions 4g .. 4g+3.
            y0[0] = static_cast<float> ((sr + ur) * scale);  y0[1] = static_cast<float> ((si + ui) * scale);
            y1[0] = static_cast<float> ((sr - ur) * scale);  y1[1] = static_cast<float> ((si - ui) * scale);
            y2[0] = static_cast<float> ((tr - vi) * scale);  y2[1] = static_cast<float> ((ti + vr) * scale);
            y3[0] = static_cast<float> ((tr + vi) * scale);  y3[1] = static_cast<float> ((ti - vr) * scale);
        }
    }
}

} // namespace torvix::details
