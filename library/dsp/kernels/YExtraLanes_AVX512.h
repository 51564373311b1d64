#pragma once

// Lanes that the double-precision, panorama, width, buffer, modulation and resampling kernel
// bodies need beyond YKernelLevel_AVX512.h. Same names and contracts as YExtraLanes_AVX2.h, with
// 16 floats or 8 doubles per vector and a stage of 8 floats or 4 doubles (AVX2 registers) before
// the element-by-element tail. Uses AVX-512 Foundation plus VEX-coded AVX2 and FMA only. The
// stage's double lane set and tag helpers are YLaneOps_AVX.inl's, the one-value forms and the
// stage drivers YExtraLanes.inl's. Included only by *_AVX512.cpp files; internal linkage
// throughout.

#include "dsp/kernels/YKernelLevel_AVX512.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvale::kernels::avx512
{
namespace
{

// Four doubles in one AVX register: the stage between the 8-wide vectors and the tail.
struct DoubleHalf : Double4Lanes
{
};

// Eight doubles in one AVX-512 register; as interleaved 2-D vectors, four (x, y) pairs. The
// bitwise operations go through the integer forms, which Foundation has (the double forms
// would need AVX-512 DQ).
struct DoubleWide
{
    using Value = __m512d;
    static constexpr int32_t kWidth = 8;

    static Value Load(const double* p) { return _mm512_loadu_pd(p); }
    static void Store(double* p, Value v) { _mm512_storeu_pd(p, v); }
    static Value Set(double x) { return _mm512_set1_pd(x); }
    static Value Iota() { return _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0); }
    static Value Add(Value a, Value b) { return _mm512_add_pd(a, b); }
    static Value Sub(Value a, Value b) { return _mm512_sub_pd(a, b); }
    static Value Mul(Value a, Value b) { return _mm512_mul_pd(a, b); }
    static Value Div(Value a, Value b) { return _mm512_div_pd(a, b); }
    static Value Sqrt(Value a) { return _mm512_sqrt_pd(a); }
    static Value MulAdd(Value a, Value b, Value c) { return _mm512_fmadd_pd(a, b, c); }
    static Value MulSub(Value a, Value b, Value c) { return _mm512_fmsub_pd(a, b, c); }
    static Value Min(Value a, Value b) { return _mm512_min_pd(a, b); }
    static Value Max(Value a, Value b) { return _mm512_max_pd(a, b); }
    static Value Xor(Value a, __m512i mask)
    {
        return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a), mask));
    }
    static Value FlipSign(Value a)
    {
        return Xor(a, _mm512_set1_epi64(static_cast<int64_t>(0x8000000000000000ull)));
    }

    static Value SwapPairMembers(Value a) { return _mm512_permute_pd(a, 0x55); }
    static Value FlipFirstOfPairs(Value a)
    {
        const int64_t sign = static_cast<int64_t>(0x8000000000000000ull);
        return Xor(a, _mm512_set_epi64(0, sign, 0, sign, 0, sign, 0, sign));
    }
    // Two vectors of (x, y) pairs split into their x and their y members, and joined back
    // (JoinPairs undoes SplitPairs, whatever order the pairs take inside the split vectors).
    static void SplitPairs(Value first, Value second, Value& x, Value& y)
    {
        x = _mm512_unpacklo_pd(first, second);
        y = _mm512_unpackhi_pd(first, second);
    }
    static void JoinPairs(Value x, Value y, Value& first, Value& second)
    {
        first = _mm512_unpacklo_pd(x, y);
        second = _mm512_unpackhi_pd(x, y);
    }
};

inline __m512 IotaFloats(Wide)
{
    return _mm512_set_ps(15.0f, 14.0f, 13.0f, 12.0f, 11.0f, 10.0f, 9.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f, 3.0f,
                         2.0f, 1.0f, 0.0f);
}
inline __mmask16 NonNegativeMask(Wide, __m512 p)
{
    return _mm512_cmp_ps_mask(p, _mm512_setzero_ps(), _CMP_GE_OQ);
}
inline __m512 Select(Wide, __mmask16 mask, __m512 whenSet, __m512 otherwise)
{
    return _mm512_mask_blend_ps(mask, otherwise, whenSet);
}
inline __m512 ToFloats(Wide, __m512d low, __m512d high)
{
    const __m512d joined = _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(_mm512_cvtpd_ps(low))),
                                              _mm256_castps_pd(_mm512_cvtpd_ps(high)), 1);
    return _mm512_castpd_ps(joined);
}

// One vector of 4 doubles when 4 or more remain after the 8-wide vectors.
using DoubleHalfStage = DoubleHalf;

} // namespace
} // namespace corvale::kernels::avx512

#include "dsp/kernels/YExtraLanes.inl"
