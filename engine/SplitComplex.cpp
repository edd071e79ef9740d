#include "SplitComplex.h"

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
