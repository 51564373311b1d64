#pragma once

// The SSE2 lanes of the kernel bodies: included only by *_SSE2.cpp files, which define
// CORVALE_KERNEL_LEVEL as sse2 and then include the level-agnostic bodies (*KernelBodies.inl).
// Everything here has internal linkage, so no copy of it is ever shared with the bodies of
// another level. The same names exist in YKernelLevel_AVX2.h and YKernelLevel_AVX512.h; the
// one-float lane and the loop drivers of every level are in YKernelLanes.inl and
// YKernelDrivers.inl.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#define CORVALE_KERNEL_LEVEL sse2

namespace corvale::kernels::sse2
{
namespace
{

// The scalar operations of the one-value lanes (YKernelLanes.inl, YExtraLanes.inl): a x b + c
// and a x b - c with two roundings at this level, and the C library's floor.
struct ScalarOps
{
    static float MulAdd(float a, float b, float c) { return a * b + c; }
    static float MulSub(float a, float b, float c) { return a * b - c; }
    static float Floor(float a) { return __builtin_floorf(a); }
    static double MulAdd(double a, double b, double c) { return a * b + c; }
    static double MulSub(double a, double b, double c) { return a * b - c; }
};

} // namespace
} // namespace corvale::kernels::sse2

#include "dsp/kernels/YKernelLanes.inl"

namespace corvale::kernels::sse2
{
namespace
{

// Four floats in one SSE register.
struct Wide
{
    using Value = __m128;
    static constexpr int32_t kWidth = 4;

    static Value Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, Value v) { _mm_storeu_ps(p, v); }
    static Value Set(float x) { return _mm_set1_ps(x); }
    static Value Add(Value a, Value b) { return _mm_add_ps(a, b); }
    static Value Sub(Value a, Value b) { return _mm_sub_ps(a, b); }
    static Value Mul(Value a, Value b) { return _mm_mul_ps(a, b); }
    static Value MulAdd(Value a, Value b, Value c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
    static Value MulSub(Value a, Value b, Value c) { return _mm_sub_ps(_mm_mul_ps(a, b), c); }
    static Value Min(Value a, Value b) { return _mm_min_ps(a, b); }
    static Value Max(Value a, Value b) { return _mm_max_ps(a, b); }
    static Value FlipSign(Value a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
    // SSE2 has no rounding instruction: truncate through integers (keeping the sign, so -0
    // stays -0), step down where that rounded up, and keep samples of 2^23 or more (already
    // whole) and NaN as they are. Equal to the C library's floor for every input.
    static Value Floor(Value a)
    {
        const __m128 sign = _mm_and_ps(a, _mm_set1_ps(-0.0f));
        const __m128 truncated = _mm_or_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(a)), sign);
        const __m128 stepDown = _mm_and_ps(_mm_cmpgt_ps(truncated, a), _mm_set1_ps(1.0f));
        const __m128 floored = _mm_sub_ps(truncated, stepDown);
        const __m128 small = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), a), _mm_set1_ps(8388608.0f));
        return _mm_or_ps(_mm_and_ps(small, floored), _mm_andnot_ps(small, a));
    }

    // kWidth interleaved pairs: the even and the odd elements of p[0] to p[2 kWidth - 1], in
    // order.
    static void LoadPairs(const float* p, Value& even, Value& odd)
    {
        const __m128 low = _mm_loadu_ps(p);
        const __m128 high = _mm_loadu_ps(p + 4);
        even = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    }
    // LoadPairs whose order within the vectors is only required to match StorePairs.
    static void LoadPairsAnyOrder(const float* p, Value& even, Value& odd) { LoadPairs(p, even, odd); }
    static void StorePairs(float* p, Value even, Value odd)
    {
        _mm_storeu_ps(p, _mm_unpacklo_ps(even, odd));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(even, odd));
    }

    // p[0], p[4], ... p[4 (kWidth - 1)], from whole vectors: reads p[0] to p[4 kWidth - 1].
    static Value LoadEvery4(const float* p)
    {
        const __m128 first = _mm_unpacklo_ps(_mm_loadu_ps(p), _mm_loadu_ps(p + 4));
        const __m128 second = _mm_unpacklo_ps(_mm_loadu_ps(p + 8), _mm_loadu_ps(p + 12));
        return _mm_movelh_ps(first, second);
    }

    static Value Abs(Value a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
    // Whether some element of a is >= the same element of b (ordered: NaN never counts).
    static bool AnyAtLeast(Value a, Value b) { return _mm_movemask_ps(_mm_cmpge_ps(a, b)) != 0; }

    // p[0], p[stride], ... p[(kWidth - 1) x stride]: reads only those elements. SSE2 has no
    // gather, so this is kWidth single loads.
    static bool GatherFits(int32_t) { return true; }
    static int32_t StrideIndex(int32_t stride) { return stride; }
    static Value Gather(const float* p, int32_t stride)
    {
        const int64_t step = stride;
        return _mm_setr_ps(p[0], p[step], p[2 * step], p[3 * step]);
    }

    // c - a b, rounded twice; the processor's estimate of 1/a (relative error below 1.5 x 2^-12).
    static Value NegMulAdd(Value a, Value b, Value c) { return _mm_sub_ps(c, _mm_mul_ps(a, b)); }
    static Value Reciprocal(Value a) { return _mm_rcp_ps(a); }

    // Integer lanes and masks (all-ones or all-zero lanes).
    using Int = __m128i;
    using Mask = __m128;
    // Out of range and NaN give INT32_MIN.
    static Int TruncateToInt(Value a) { return _mm_cvttps_epi32(a); }
    static Value ToFloat(Int a) { return _mm_cvtepi32_ps(a); }
    static Int IntSet(int32_t x) { return _mm_set1_epi32(x); }
    static Int IntAdd(Int a, Int b) { return _mm_add_epi32(a, b); }
    static Int And(Int a, Int b) { return _mm_and_si128(a, b); }
    template <int bits>
    static Int ShiftRight(Int a)
    {
        return _mm_srli_epi32(a, bits);
    }
    static Int IntSequence(int32_t start) { return _mm_add_epi32(_mm_set1_epi32(start), _mm_setr_epi32(0, 1, 2, 3)); }
    static Int IntLoad(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Int ShiftRightArithmetic(Int a, int32_t bits) { return _mm_sra_epi32(a, _mm_cvtsi32_si128(bits & 31)); }
    static Mask Less(Value a, Value b) { return _mm_cmplt_ps(a, b); }
    static Mask LessEqual(Value a, Value b) { return _mm_cmple_ps(a, b); }
    static Mask Greater(Value a, Value b) { return _mm_cmpgt_ps(a, b); }
    static Mask GreaterEqual(Value a, Value b) { return _mm_cmpge_ps(a, b); }
    static Value Select(Mask mask, Value whenSet, Value otherwise)
    {
        return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
    }
    // The value where the mask (of a comparison) is set, +0 elsewhere.
    static Value KeepWhere(Mask mask, Value value) { return _mm_and_ps(mask, value); }
    // p[index[k]] for every lane: four single loads, SSE2 having no gather.
    static Value Gather(const float* p, Int index)
    {
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        return _mm_setr_ps(p[at[0]], p[at[1]], p[at[2]], p[at[3]]);
    }
    // Each lane's unsigned 32-bit integer times 1 / (2^32 - 1), in double, rounded to float.
    static Value UnitPhase(Int a)
    {
        const __m128i flipped = _mm_xor_si128(a, _mm_set1_epi32(INT32_MIN));
        const __m128d offset = _mm_set1_pd(2147483648.0);
        const __m128d scale = _mm_set1_pd(1.0 / 4294967295.0);
        const __m128d low = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(flipped), offset), scale);
        const __m128d high =
            _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(flipped, _MM_SHUFFLE(3, 2, 3, 2))), offset), scale);
        return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    }
};

// A linear ramp over the lanes of Wide, in double: lane k holds start + (n + k) x step for the
// group of samples n that it serves next.
class RampLanes
{
public:
    RampLanes(double start, double step)
        : low(_mm_add_pd(_mm_mul_pd(_mm_set_pd(1.0, 0.0), _mm_set1_pd(step)), _mm_set1_pd(start))),
          high(_mm_add_pd(_mm_mul_pd(_mm_set_pd(3.0, 2.0), _mm_set1_pd(step)), _mm_set1_pd(start))),
          advance(_mm_set1_pd(Wide::kWidth * step))
    {
    }
    Wide::Value Floats() const { return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)); }
    void Advance()
    {
        low = _mm_add_pd(low, advance);
        high = _mm_add_pd(high, advance);
    }

private:
    __m128d low;
    __m128d high;
    __m128d advance;
};

// Two vectors a round; no stage between the vectors and the tail.
constexpr int32_t kRoundVectors = 2;
using HalfStage = NoLanes;

} // namespace
} // namespace corvale::kernels::sse2

#include "dsp/kernels/YKernelDrivers.inl"
