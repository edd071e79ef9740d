// SplitComplex: one spectrum in split-complex form (separate real and imaginary arrays), plus the
// vector routines the convolvers run on spectra and blocks. Bin layout as RealFFT produces it.
// Storage is obtained only by resize(); the arithmetic allocates nothing and is audio-thread safe.
#pragma once

#include "Buffer.h"

namespace torvix
{

/** acc += a x b bin by bin for n bins, single precision. All six arrays must be 16-byte aligned,
    as torvix::Buffer guarantees. [any] */
void complexMultiplyAccumulate (float* accRe, float* accIm,
                                const float* aRe, const float* aIm,
                                const float* bRe, const float* bIm, int n) noexcept;

/** For each bin i < n: acc[i] += sum over s < count of a[s][i] x b[s][i], the terms added in
    rising s exactly as `count` calls of complexMultiplyAccumulate would, but with the
    accumulators kept in registers across all terms. Every array must be 16-byte aligned. [any] */
void complexMultiplyAccumulateMany (float* accRe, float* accIm,
                                    const float* const* aRe, const float* const* aIm,
                                    const float* const* bRe, const float* const* bIm,
                                    int count, int n) noexcept;

/** out[i] = a[i] + b[i] for i < n; does nothing when a or b is null. No alignment needed. [any] */
void addArrays (float* out, const float* a, const float* b, int n) noexcept;

struct SplitComplex
{
    std::size_t size = 0;   // bins
    Buffer<float> re;
    Buffer<float> im;

    /** Sizes both arrays to n zeroed bins; false when memory cannot be obtained. */
    bool resize (std::size_t n);
    void setZero() noexcept;
    /** Copies both arrays from a record of the same size. */
    void copyFrom (const SplitComplex& other) noexcept;
    /** this += a x b over this record's size. */
    void multiplyAccumulate (const SplitComplex& a, const SplitComplex& b) noexcept;
    void clear() noexcept;
};

} // namespace torvix
