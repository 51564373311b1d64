#pragma once

// The AVX-512 lanes of the kernel bodies: included only by *_AVX512.cpp files. Same names and
// contracts as YKernelLevel_AVX2.h, with 16 floats per vector and a stage of 8 (AVX2 registers)
// before the element-by-element tail. Uses AVX-512 Foundation and BW plus VEX-coded AVX2 and
// FMA only. The lane sets and scalar operations it shares with the AVX2 level are in
// YLaneOps_AVX.inl, the one-float lane and the loop drivers of every level in YKernelLanes.inl and
// YKernelDrivers.inl; what is left here is this level's own. Everything has internal linkage.

// The build compiles this level with AVX-512 VL and DQ enabled too, but level 9 guarantees only
// Foundation and BW: keep the compiler from choosing VL or DQ encodings for the 128- and 256-bit
// operations of these bodies.
// Clang (the fuzzing build) has no such pragma and keeps the build's options.
#if !defined(__clang__)
#pragma GCC target("no-avx512vl,no-avx512dq")
#endif

// GCC 12's AVX-512 intrinsics fill their unused results with a self-initialised value, which
// its own uninitialised-use checks then report at every inlined call (as "maybe" in optimised
// builds, as certain under the sanitizers); the values are never read.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <cstring>

#define CORVALE_KERNEL_LEVEL avx512

#include "dsp/kernels/YLaneOps_AVX.inl"
#include "dsp/kernels/YKernelLanes.inl"

namespace corvale::kernels::avx512
{
namespace
{

// Eight floats in one AVX register: the stage between the 16-wide vectors and the tail.
struct Half : Float8Group
{
};

// Sixteen floats in one AVX-512 register.
struct Wide
{
    using Value = __m512;
    static constexpr int32_t kWidth = 16;

    static Value Load(const float* p) { return _mm512_loadu_ps(p); }
    static void Store(float* p, Value v) { _mm512_storeu_ps(p, v); }
    static Value Set(float x) { return _mm512_set1_ps(x); }
    static Value Add(Value a, Value b) { return _mm512_add_ps(a, b); }
    static Value Sub(Value a, Value b) { return _mm512_sub_ps(a, b); }
    static Value Mul(Value a, Value b) { return _mm512_mul_ps(a, b); }
    static Value MulAdd(Value a, Value b, Value c) { return _mm512_fmadd_ps(a, b, c); }
    static Value MulSub(Value a, Value b, Value c) { return _mm512_fmsub_ps(a, b, c); }
    static Value Min(Value a, Value b) { return _mm512_min_ps(a, b); }
    static Value Max(Value a, Value b) { return _mm512_max_ps(a, b); }
    static Value FlipSign(Value a)
    {
        return _mm512_castsi512_ps(
            _mm512_xor_si512(_mm512_castps_si512(a), _mm512_set1_epi32(static_cast<int32_t>(0x80000000u))));
    }
    static Value Floor(Value a) { return _mm512_roundscale_ps(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }

    static void LoadPairs(const float* p, Value& even, Value& odd)
    {
        const __m512 low = _mm512_loadu_ps(p);
        const __m512 high = _mm512_loadu_ps(p + 16);
        const __m512i evenIndex = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
        const __m512i oddIndex = _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
        even = _mm512_permutex2var_ps(low, evenIndex, high);
        odd = _mm512_permutex2var_ps(low, oddIndex, high);
    }
    static void LoadPairsAnyOrder(const float* p, Value& even, Value& odd)
    {
        const __m512 low = _mm512_loadu_ps(p);
        const __m512 high = _mm512_loadu_ps(p + 16);
        even = _mm512_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm512_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void StorePairs(float* p, Value even, Value odd)
    {
        _mm512_storeu_ps(p, _mm512_unpacklo_ps(even, odd));
        _mm512_storeu_ps(p + 16, _mm512_unpackhi_ps(even, odd));
    }

    // p[0], p[4], ... p[4 (kWidth - 1)], from whole vectors: reads p[0] to p[4 kWidth - 1].
    static Value LoadEvery4(const float* p)
    {
        const __m512i index = _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 0, 0, 0, 0, 0, 0, 0, 0);
        const __m512 first = _mm512_permutex2var_ps(_mm512_loadu_ps(p), index, _mm512_loadu_ps(p + 16));
        const __m512 second = _mm512_permutex2var_ps(_mm512_loadu_ps(p + 32), index, _mm512_loadu_ps(p + 48));
        return _mm512_castpd_ps(
            _mm512_insertf64x4(_mm512_castps_pd(first), _mm512_castpd512_pd256(_mm512_castps_pd(second)), 1));
    }

    static Value Abs(Value a) { return _mm512_abs_ps(a); }
    static Value NegMulAdd(Value a, Value b, Value c) { return _mm512_fnmadd_ps(a, b, c); }
    static Value RoundToEven(Value a) { return _mm512_roundscale_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
    // The processor's estimate of 1/a, relative error below 2^-14.
    static Value Reciprocal(Value a) { return _mm512_rcp14_ps(a); }

    // Integers, bits and masks of the lane math (masks are one bit per lane).
    using Int = __m512i;
    using Mask = __mmask16;
    static Int TruncateToInt(Value a) { return _mm512_cvttps_epi32(a); }
    static Value ToFloat(Int a) { return _mm512_cvtepi32_ps(a); }
    static Int AsInt(Value a) { return _mm512_castps_si512(a); }
    static Value AsFloat(Int a) { return _mm512_castsi512_ps(a); }
    static Int IntSet(int32_t x) { return _mm512_set1_epi32(x); }
    static Int IntAdd(Int a, Int b) { return _mm512_add_epi32(a, b); }
    static Int And(Int a, Int b) { return _mm512_and_si512(a, b); }
    static Int Or(Int a, Int b) { return _mm512_or_si512(a, b); }
    static Int Xor(Int a, Int b) { return _mm512_xor_si512(a, b); }
    template <int bits>
    static Int ShiftLeft(Int a)
    {
        return _mm512_slli_epi32(a, bits);
    }
    template <int bits>
    static Int ShiftRight(Int a)
    {
        return _mm512_srli_epi32(a, bits);
    }
    static Mask Less(Value a, Value b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    static Mask LessEqual(Value a, Value b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    static Mask Greater(Value a, Value b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
    static Mask GreaterEqual(Value a, Value b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    static Mask IsNaN(Value a) { return _mm512_cmp_ps_mask(a, a, _CMP_UNORD_Q); }
    static Mask IntEqual(Int a, Int b) { return _mm512_cmpeq_epi32_mask(a, b); }
    static Mask IntLess(Int a, Int b) { return _mm512_cmplt_epi32_mask(a, b); }
    static Mask MaskOr(Mask a, Mask b) { return static_cast<Mask>(a | b); }
    static Mask MaskNot(Mask a) { return static_cast<Mask>(~a); }
    static bool Any(Mask a) { return a != 0; }
    static Value Select(Mask mask, Value whenSet, Value otherwise) { return _mm512_mask_blend_ps(mask, otherwise, whenSet); }
    // The value where the mask is set, +0 elsewhere.
    static Value KeepWhere(Mask mask, Value value) { return _mm512_maskz_mov_ps(mask, value); }

    static bool AnyAtLeast(Value a, Value b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ) != 0; }

    // p[0], p[stride], ... p[(kWidth - 1) x stride] by one gather, which reads only those
    // elements; the element offsets must fit 32 bits (GatherFits).
    static bool GatherFits(int32_t stride) { return stride >= -(INT32_MAX / kWidth) && stride <= INT32_MAX / kWidth; }
    static __m512i StrideIndex(int32_t stride)
    {
        return _mm512_mullo_epi32(_mm512_set1_epi32(stride),
                                  _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    }
    static Value Gather(const float* p, __m512i index) { return _mm512_i32gather_ps(index, p, 4); }

    // Lanes start, start + 1, ... start + 15; integers loaded from memory; an arithmetic right
    // shift by a count taken modulo 32.
    static Int IntSequence(int32_t start)
    {
        return _mm512_add_epi32(_mm512_set1_epi32(start),
                                _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    }
    static Int IntLoad(const int32_t* p) { return _mm512_loadu_si512(p); }
    static Int ShiftRightArithmetic(Int a, int32_t bits) { return _mm512_sra_epi32(a, _mm_cvtsi32_si128(bits & 31)); }
    // Each lane's unsigned 32-bit integer times 1 / (2^32 - 1), in double, rounded to float.
    static Value UnitPhase(Int a)
    {
        const __m512d scale = _mm512_set1_pd(1.0 / 4294967295.0);
        const __m512d low = _mm512_mul_pd(_mm512_cvtepu32_pd(_mm512_castsi512_si256(a)), scale);
        const __m512d high = _mm512_mul_pd(_mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(a, 1)), scale);
        return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(_mm512_cvtpd_ps(low))),
                                                   _mm256_castps_pd(_mm512_cvtpd_ps(high)), 1));
    }
};

// A linear ramp over the lanes of Wide, in double; seeds are fused multiply-adds.
class RampLanes
{
public:
    RampLanes(double start, double step)
        : low(_mm512_fmadd_pd(_mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0), _mm512_set1_pd(step),
                              _mm512_set1_pd(start))),
          high(_mm512_fmadd_pd(_mm512_set_pd(15.0, 14.0, 13.0, 12.0, 11.0, 10.0, 9.0, 8.0), _mm512_set1_pd(step),
                               _mm512_set1_pd(start))),
          advance(_mm512_set1_pd(Wide::kWidth * step))
    {
    }
    Wide::Value Floats() const
    {
        const __m512d joined = _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(_mm512_cvtpd_ps(low))),
                                                  _mm256_castps_pd(_mm512_cvtpd_ps(high)), 1);
        return _mm512_castpd_ps(joined);
    }
    void Advance()
    {
        low = _mm512_add_pd(low, advance);
        high = _mm512_add_pd(high, advance);
    }

private:
    __m512d low;
    __m512d high;
    __m512d advance;
};

// Four vectors a round, then one vector of 8 when 8 or more remain.
constexpr int32_t kRoundVectors = 4;
using HalfStage = Half;

} // namespace
} // namespace corvale::kernels::avx512

#include "dsp/kernels/YKernelDrivers.inl"
