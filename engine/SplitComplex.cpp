#include "SplitComplex.h"

#include <algorithm>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

namespace torvix
{

void complexMultiplyAccumulate (float* accRe, float* accIm,
                                const float* aRe, const float* aIm,
                                const float* bRe, const float* bIm, int n) noexcept
{
    int i = 0;

#if defined(__SSE__)
    for (; i + 4 <= n; i += 4)
    {
        const __m128 ar = _mm_load_ps (aRe + i), ai = _mm_load_ps (aIm + i);
        const __m128 br = _mm_load_ps (bRe + i), bi = _mm_load_ps (bIm + i);
        const __m128 re = _mm_sub_ps (_mm_add_ps (_mm_load_ps (accRe + i), _mm_mul_ps (ar, br)), _mm_mul_ps (ai, bi));
        const __m128 im = _mm_add_ps (_mm_add_ps (_mm_load_ps (accIm + i), _mm_mul_ps (ar, bi)), _mm_mul_ps (ai, br));
        _mm_store_ps (accRe + i, re);
        _mm_store_ps (accIm + i, im);
    }
#endif

    for (; i < n; ++i)
    {
        const float re = (aRe[i] * bRe[i] - aIm[i] * bIm[i]) + accRe[i];
        const float im = (aRe[i] * bIm[i] + aIm[i] * bRe[i]) + accIm[i];
        accRe[i] = re;
        accIm[i] = im;
    }
}

namespace
{
// Floats ahead of the current bins that each stream asks the cache for, so that spectra not in
// cache (the convolver's blocks arrive far apart) are on their way before they are needed.
constexpr int prefetchDistance = 128;

// acc += the sum of `count` products for all n bins, eight bins at a time with the accumulators
// in registers over all the terms.
void multiplyAccumulateTerms (float* accRe, float* accIm,
                              const float* const* aRe, const float* const* aIm,
                              const float* const* bRe, const float* const* bIm,
                              int count, int n) noexcept
{
    int i = 0;

#if defined(__SSE__)
    for (; i + 8 <= n; i += 8)
    {
        __m128 re0 = _mm_load_ps (accRe + i), re1 = _mm_load_ps (accRe + i + 4);
        __m128 im0 = _mm_load_ps (accIm + i), im1 = _mm_load_ps (accIm + i + 4);

        for (int s = 0; s < count; ++s)
        {
            const float* ar = aRe[s] + i;
            const float* ai = aIm[s] + i;
            const float* br = bRe[s] + i;
            const float* bi = bIm[s] + i;

            _mm_prefetch (reinterpret_cast<const char*> (ar + prefetchDistance), _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (ai + prefetchDistance), _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (br + prefetchDistance), _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (bi + prefetchDistance), _MM_HINT_T0);
            const __m128 ar0 = _mm_load_ps (ar), ai0 = _mm_load_ps (ai), br0 = _mm_load_ps (br), bi0 = _mm_load_ps (bi);
            const __m128 ar1 = _mm_load_ps (ar + 4), ai1 = _mm_load_ps (ai + 4), br1 = _mm_load_ps (br + 4), bi1 = _mm_load_ps (bi + 4);

            re0 = _mm_sub_ps (_mm_add_ps (re0, _mm_mul_ps (ar0, br0)), _mm_mul_ps (ai0, bi0));
            im0 = _mm_add_ps (_mm_add_ps (im0, _mm_mul_ps (ar0, bi0)), _mm_mul_ps (ai0, br0));
            re1 = _mm_sub_ps (_mm_add_ps (re1, _mm_mul_ps (ar1, br1)), _mm_mul_ps (ai1, bi1));
            im1 = _mm_add_ps (_mm_add_ps (im1, _mm_mul_ps (ar1, bi1)), _mm_mul_ps (ai1, br1));
        }

        _mm_store_ps (accRe + i, re0);
        _mm_store_ps (accRe + i + 4, re1);
        _mm_store_ps (accIm + i, im0);
        _mm_store_ps (accIm + i + 4, im1);
    }
#endif

    // The remaining bins (at least the Nyquist bin) term by term.
    for (int s = 0; s < count; ++s)
        complexMultiplyAccumulate (accRe + i, accIm + i, aRe[s] + i, aIm[s] + i, bRe[s] + i, bIm[s] + i, n - i);
}
} // namespace

void complexMultiplyAccumulateMany (float* accRe, float* accIm,
                                    const float* const* aRe, const float* const* aIm,
                                    const float* const* bRe, const float* const* bIm,
                                    int count, int n) noexcept
{
    // A few terms at a time over all bins: sixteen input streams plus the accumulators are as
    // many as the hardware prefetcher follows when the spectra come from main memory; all terms
    // at once would be 4 x count streams of a few bytes each.
    constexpr int termsPerSweep = 4;

    for (int s = 0; s < count; s += termsPerSweep)
        multiplyAccumulateTerms (accRe, accIm, aRe + s, aIm + s, bRe + s, bIm + s,
                                 std::min (termsPerSweep, count - s), n);
}

void addArrays (float* out, const float* a, const float* b, int n) noexcept
{
    if (a == nullptr || b == nullptr)
        return;

    for (int i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

bool SplitComplex::resize (std::size_t n)
{
    if (! re.resize (n) || ! im.resize (n))
    {
        clear();
        return false;
    }

    size = n;
    return true;
}

void SplitComplex::setZero() noexcept
{
    re.setZero();
    im.setZero();
}

void SplitComplex::copyFrom (const SplitComplex& other) noexcept
{
    if (size == 0)
        return;

    std::memcpy (re.getData(), other.re.getData(), size * sizeof (float));
    std::memcpy (im.getData(), other.im.getData(), size * sizeof (float));
}

void SplitComplex::multiplyAccumulate (const SplitComplex& a, const SplitComplex& b) noexcept
{
    complexMultiplyAccumulate (re.getData(), im.getData(), a.re.getData(), a.im.getData(),
                               b.re.getData(), b.im.getData(), static_cast<int> (size));
}

void SplitComplex::clear() noexcept
{
    re.clear();
    im.clear();
    size = 0;
}

} // namespace torvix
