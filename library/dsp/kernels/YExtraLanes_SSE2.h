#pragma once

// Lanes that the double-precision, panorama, width, buffer, modulation and resampling kernel
// bodies need beyond YKernelLevel_SSE2.h: double lanes, lane indices, per-lane selection and the
// stage drivers of the ramped kernels. Included only by *_SSE2.cpp files; the same names exist
// in YExtraLanes_AVX2.h and YExtraLanes_AVX512.h. Everything has internal linkage.

#include "dsp/kernels/YKernelLevel_SSE2.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvale::kernels::sse2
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

// One double: the value-by-value tail. Arithmetic rounds after every operation.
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
    static Value MulAdd(Value a, Value b, Value c) { return a * b + c; }
    static Value MulSub(Value a, Value b, Value c) { return a * b - c; }
    // The processor's minimum and maximum: the second operand when either is NaN.
    static Value Min(Value a, Value b) { return a < b ? a : b; }
    static Value Max(Value a, Value b) { return a > b ? a : b; }
    static Value FlipSign(Value a) { return FlipDoubleSign(a); }
};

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

// Float lane helpers, chosen by the lane type passed as a tag.
inline float IotaFloats(Lane)
{
    return 0.0f;
}
inline __m128 IotaFloats(Wide)
{
    return _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
}

// Per-lane masks of p >= 0 (false for NaN) and selection by them.
inline bool NonNegativeMask(Lane, float p)
{
    return p >= 0.0f;
}
inline __m128 NonNegativeMask(Wide, __m128 p)
{
    return _mm_cmpge_ps(p, _mm_setzero_ps());
}
inline float Select(Lane, bool mask, float whenSet, float otherwise)
{
    return mask ? whenSet : otherwise;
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

// The stages of a ramped kernel: op(L{}, begin, end) for whole vectors of 4 samples, then for
// the remaining samples one at a time. A stage with nothing to do is not run.
template <class Op>
inline void ForEachStage(int32_t count, Op&& op)
{
    const int32_t wideEnd = count > 0 ? count - count % Wide::kWidth : 0;
    if (wideEnd > 0)
        op(Wide{}, 0, wideEnd);
    if (count > wideEnd)
        op(Lane{}, wideEnd, count);
}

// Runs op(D{}, i) over the doubles: whole rounds of two vectors (4 values), then single vectors,
// then value by value.
template <class Op>
inline void ForEachDouble(int32_t count, Op&& op)
{
    constexpr int32_t kRound = 2 * DoubleWide::kWidth;
    int32_t i = 0;
    for (; count - i >= kRound; i += kRound)
    {
        op(DoubleWide{}, i);
        op(DoubleWide{}, i + DoubleWide::kWidth);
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

// The values of one pass of FillRampDouble.
constexpr int32_t kDoubleRampRound = 2 * DoubleWide::kWidth;

} // namespace
} // namespace corvale::kernels::sse2
