#pragma once

// Lanes that the double-precision, panorama, width, buffer, modulation and resampling kernel
// bodies need beyond YKernelLevel_SSE2.h: the double vector and the float helpers of the vector
// (lane indices, per-lane selection); the one-value forms and the stage drivers of the ramped
// kernels are YExtraLanes.inl's. Included only by *_SSE2.cpp files; the same names exist in
// YExtraLanes_AVX2.h and YExtraLanes_AVX512.h. Everything has internal linkage.

#include "dsp/kernels/YKernelLevel_SSE2.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvale::kernels::sse2
{
namespace
{

// Two doubles in one SSE register; as interleaved 2-D vectors, one (x, y) pair.
struct DoubleWide
{
    using Value = __m128d;
    static constexpr int32_t kWidth = 2;

    static Value Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, Value v) { _mm_storeu_pd(p, v); }
    static Value Set(double x) { return _mm_set1_pd(x); }
    static Value Iota() { return _mm_set_pd(1.0, 0.0); }
    static Value Add(Value a, Value b) { return _mm_add_pd(a, b); }
    static Value Sub(Value a, Value b) { return _mm_sub_pd(a, b); }
    static Value Mul(Value a, Value b) { return _mm_mul_pd(a, b); }
    static Value Div(Value a, Value b) { return _mm_div_pd(a, b); }
    static Value Sqrt(Value a) { return _mm_sqrt_pd(a); }
    static Value MulAdd(Value a, Value b, Value c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
    static Value MulSub(Value a, Value b, Value c) { return _mm_sub_pd(_mm_mul_pd(a, b), c); }
    static Value Min(Value a, Value b) { return _mm_min_pd(a, b); }
    static Value Max(Value a, Value b) { return _mm_max_pd(a, b); }
    static Value FlipSign(Value a) { return _mm_xor_pd(a, _mm_set1_pd(-0.0)); }

    // (x, y) pairs: each pair's members exchanged; the sign of every x flipped.
    static Value SwapPairMembers(Value a) { return _mm_shuffle_pd(a, a, 1); }
    static Value FlipFirstOfPairs(Value a) { return _mm_xor_pd(a, _mm_set_pd(0.0, -0.0)); }
    // Two vectors of (x, y) pairs split into their x and their y members, and joined back
    // (JoinPairs undoes SplitPairs, whatever order the pairs take inside the split vectors).
    static void SplitPairs(Value first, Value second, Value& x, Value& y)
    {
        x = _mm_unpacklo_pd(first, second);
        y = _mm_unpackhi_pd(first, second);
    }
    static void JoinPairs(Value x, Value y, Value& first, Value& second)
    {
        first = _mm_unpacklo_pd(x, y);
        second = _mm_unpackhi_pd(x, y);
    }
};

// Float lane helpers of the vector, chosen by the lane type passed as a tag: lane indices,
// per-lane masks of p >= 0 (false for NaN) and selection by them.
inline __m128 IotaFloats(Wide)
{
    return _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
}
inline __m128 NonNegativeMask(Wide, __m128 p)
{
    return _mm_cmpge_ps(p, _mm_setzero_ps());
}
inline __m128 Select(Wide, __m128 mask, __m128 whenSet, __m128 otherwise)
{
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
}

// The lanes of two double vectors (low lanes first) rounded into one float vector.
inline __m128 ToFloats(Wide, __m128d low, __m128d high)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

// No stage between the double vectors and the tail.
using DoubleHalfStage = NoLanes;

} // namespace
} // namespace corvale::kernels::sse2

#include "dsp/kernels/YExtraLanes.inl"
