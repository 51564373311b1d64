#pragma once

// Lanes that the double-precision, panorama, width, buffer, modulation and resampling kernel
// bodies need beyond YKernelLevel_AVX2.h. Same names and contracts as YExtraLanes_SSE2.h, except
// that MulAdd and MulSub are fused (one rounding). Included only by *_AVX2.cpp files; internal
// linkage throughout.

#include "dsp/kernels/YKernelLevel_AVX2.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvale::kernels::avx2
{
namespace
{

inline double FlipDoubleSign(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits ^= 0x8000000000000000ull;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// One double: the value-by-value tail.
struct DoubleLane
{
    using Value = double;
    static constexpr int32_t kWidth = 1;

    static Value Load(const double* p) { return *p; }
    static void Store(double* p, Value v) { *p = v; }
    static Value Set(double x) { return x; }
    static Value Iota() { return 0.0; }
    static Value Add(Value a, Value b) { return a + b; }
    static Value Sub(Value a, Value b) { return a - b; }
    static Value Mul(Value a, Value b) { return a * b; }
    static Value Div(Value a, Value b) { return a / b; }
    static Value Sqrt(Value a) { return std::sqrt(a); }
    static Value MulAdd(Value a, Value b, Value c)
    {
        return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
    }
    static Value MulSub(Value a, Value b, Value c)
    {
        return _mm_cvtsd_f64(_mm_fmsub_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
    }
    static Value Min(Value a, Value b) { return a < b ? a : b; }
    static Value Max(Value a, Value b) { return a > b ? a : b; }
    static Value FlipSign(Value a) { return FlipDoubleSign(a); }
};

// Four doubles in one AVX register; as interleaved 2-D vectors, two (x, y) pairs.
struct DoubleWide
{
    using Value = __m256d;
    static constexpr int32_t kWidth = 4;

    static Value Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, Value v) { _mm256_storeu_pd(p, v); }
    static Value Set(double x) { return _mm256_set1_pd(x); }
    static Value Iota() { return _mm256_set_pd(3.0, 2.0, 1.0, 0.0); }
    static Value Add(Value a, Value b) { return _mm256_add_pd(a, b); }
    static Value Sub(Value a, Value b) { return _mm256_sub_pd(a, b); }
    static Value Mul(Value a, Value b) { return _mm256_mul_pd(a, b); }
    static Value Div(Value a, Value b) { return _mm256_div_pd(a, b); }
    static Value Sqrt(Value a) { return _mm256_sqrt_pd(a); }
    static Value MulAdd(Value a, Value b, Value c) { return _mm256_fmadd_pd(a, b, c); }
    static Value MulSub(Value a, Value b, Value c) { return _mm256_fmsub_pd(a, b, c); }
    static Value Min(Value a, Value b) { return _mm256_min_pd(a, b); }
    static Value Max(Value a, Value b) { return _mm256_max_pd(a, b); }
    static Value FlipSign(Value a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }

    static Value SwapPairMembers(Value a) { return _mm256_permute_pd(a, 0x5); }
    static Value FlipFirstOfPairs(Value a) { return _mm256_xor_pd(a, _mm256_set_pd(0.0, -0.0, 0.0, -0.0)); }
    // Two vectors of (x, y) pairs split into their x and their y members, and joined back
    // (JoinPairs undoes SplitPairs, whatever order the pairs take inside the split vectors).
    static void SplitPairs(Value first, Value second, Value& x, Value& y)
    {
        x = _mm256_unpacklo_pd(first, second);
        y = _mm256_unpackhi_pd(first, second);
    }
    static void JoinPairs(Value x, Value y, Value& first, Value& second)
    {
        first = _mm256_unpacklo_pd(x, y);
        second = _mm256_unpackhi_pd(x, y);
    }
};

template <class L>
struct DoubleFor;
template <>
struct DoubleFor<Lane>
{
    using Type = DoubleLane;
};
template <>
struct DoubleFor<Wide>
{
    using Type = DoubleWide;
};

inline float IotaFloats(Lane)
{
    return 0.0f;
}
inline __m256 IotaFloats(Wide)
{
    return _mm256_set_ps(7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f);
}

inline bool NonNegativeMask(Lane, float p)
{
    return p >= 0.0f;
}
inline __m256 NonNegativeMask(Wide, __m256 p)
{
    return _mm256_cmp_ps(p, _mm256_setzero_ps(), _CMP_GE_OQ);
}
inline float Select(Lane, bool mask, float whenSet, float otherwise)
{
    return mask ? whenSet : otherwise;
}
inline __m256 Select(Wide, __m256 mask, __m256 whenSet, __m256 otherwise)
{
    return _mm256_blendv_ps(otherwise, whenSet, mask);
}

inline __m256 ToFloats(Wide, __m256d low, __m256d high)
{
    return _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
}

// The stages of a ramped kernel: whole vectors of 8 samples, then one at a time.
template <class Op>
inline void ForEachStage(int32_t count, Op&& op)
{
    const int32_t wideEnd = count > 0 ? count - count % Wide::kWidth : 0;
    if (wideEnd > 0)
        op(Wide{}, 0, wideEnd);
    if (count > wideEnd)
        op(Lane{}, wideEnd, count);
}

// Whole rounds of four vectors (16 values), then single vectors, then value by value.
template <class Op>
inline void ForEachDouble(int32_t count, Op&& op)
{
    constexpr int32_t kRound = 4 * DoubleWide::kWidth;
    int32_t i = 0;
    for (; count - i >= kRound; i += kRound)
    {
        op(DoubleWide{}, i);
        op(DoubleWide{}, i + DoubleWide::kWidth);
        op(DoubleWide{}, i + 2 * DoubleWide::kWidth);
        op(DoubleWide{}, i + 3 * DoubleWide::kWidth);
    }
    for (; count - i >= DoubleWide::kWidth; i += DoubleWide::kWidth)
        op(DoubleWide{}, i);
    for (; i < count; ++i)
        op(DoubleLane{}, i);
}

// Runs op(D{}, pair) over interleaved (x, y) pairs: groups of D::kWidth pairs (two vectors),
// then op(DoubleLane{}, pair) for the pairs left one at a time.
template <class Op>
inline void ForEachDoublePair(int32_t pairCount, Op&& op)
{
    int32_t k = 0;
    for (; pairCount - k >= DoubleWide::kWidth; k += DoubleWide::kWidth)
        op(DoubleWide{}, k);
    for (; k < pairCount; ++k)
        op(DoubleLane{}, k);
}

constexpr int32_t kDoubleRampRound = 4 * DoubleWide::kWidth;

} // namespace
} // namespace corvale::kernels::avx2
