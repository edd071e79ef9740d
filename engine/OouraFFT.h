// OouraFFT: the real FFT behind RealFFT. A real transform of size n runs as a complex transform of
// n/2 points in double precision, on split real and imaginary arrays so that its loops vectorise,
// and the real split between that and the float spectrum.
// init() builds the tables and work areas; the transforms only read the tables and rewrite
// `buffer`, so one object runs one transform at a time and never allocates while doing so.
#pragma once

#include "RealFFT.h"

#include <vector>

namespace torvix::details
{

class OouraFFT final : public AudioFFTImpl
{
public:
    OouraFFT() = default;

    void init (std::uint64_t newSize) override;
    void fft (const float* data, float* re, float* im) override;
    void fftPadded (const float* data, float* re, float* im) override;
    void ifft (float* data, const float* re, const float* im) override;

    std::uint64_t getSize() const noexcept   { return size; }

private:
    void forward (const float* data, float* re, float* im, bool padded) noexcept;
    template <bool inverse>
    void realSplit (double* re, double* im) const noexcept;

    std::uint64_t size = 0;        // transform size n; 0 before the first init
    std::vector<int> ip;           // bit-reversal permutation of the n/2-point complex transform
    std::vector<double> w;         // twiddles of the radix-4 passes: per pass cos, then sin, of w^j
    std::vector<double> c;         // cos, then sin, of 2 pi k / n for the real split, k <= n/4
    std::vector<double> buffer;    // n doubles: real parts, then imaginary parts, of the complex transform
};

} // namespace torvix::details
