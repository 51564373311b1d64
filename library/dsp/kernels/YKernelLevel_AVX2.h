#pragma once

// The AVX2+FMA lanes of the kernel bodies: included only by *_AVX2.cpp files, which are compiled
// for that level. Same names and contracts as YKernelLevel_SSE2.h, except that MulAdd and MulSub
// are fused (one rounding). Everything has internal linkage.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define CORVALE_KERNEL_LEVEL avx2

#include "dsp/kernels/YLaneOps_AVX.inl"

namespace corvale::kernels::avx2
{
namespace
{

constexpr float kLargestBelowOne = 0x1.fffffep-1f;

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// One float: the element-by-element tail.
struct Lane
{
    using Value = float;
    static constexpr int32_t kWidth = 1;

    static Value Load(const float* p) { return *p; }
    static void Store(float* p, Value v) { *p = v; }
    static Value Set(float x) { return x; }
    static Value Add(Value a, Value b) { return a + b; }
    static Value Sub(Value a, Value b) { return a - b; }
    static Value Mul(Value a, Value b) { return a * b; }
    static Value MulAdd(Value a, Value b, Value c)
    {
        return _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
    }
    static Value MulSub(Value a, Value b, Value c)
    {
        return _mm_cvtss_f32(_mm_fmsub_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
    }
    static Value Min(Value a, Value b) { return a < b ? a : b; }
    static Value Max(Value a, Value b) { return a > b ? a : b; }
    static Value FlipSign(Value a) { return BitsFloat(FloatBits(a) ^ 0x80000000u); }
    static Value Abs(Value a) { return BitsFloat(FloatBits(a) & 0x7FFFFFFFu); }
    static Value Floor(Value a)
    {
        return _mm_cvtss_f32(_mm_round_ss(_mm_set_ss(a), _mm_set_ss(a), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    }

    static void LoadPairs(const float* p, Value& even, Value& odd)
    {
        even = p[0];
        odd = p[1];
    }
    static void LoadPairsAnyOrder(const float* p, Value& even, Value& odd) { LoadPairs(p, even, odd); }
    static void StorePairs(float* p, Value even, Value odd)
    {
        p[0] = even;
        p[1] = odd;
    }
};

// Eight floats in one AVX register.
struct Wide : Float8Lanes
{
    static constexpr int32_t kWidth = 8;

    // kWidth interleaved pairs split into even and odd elements, in order.
    static void LoadPairs(const float* p, Value& even, Value& odd)
    {
        // Halves loaded crosswise (p[0..3] with p[8..11], p[4..7] with p[12..15]) so that the
        // in-lane shuffle already yields the elements in order.
        const __m256 low = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 8), 1);
        const __m256 high = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4)), _mm_loadu_ps(p + 12), 1);
        even = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    }
    // The split within each 128-bit half: pairs come out in an order that StorePairs undoes.
    static void LoadPairsAnyOrder(const float* p, Value& even, Value& odd)
    {
        const __m256 low = _mm256_loadu_ps(p);
        const __m256 high = _mm256_loadu_ps(p + 8);
        even = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void StorePairs(float* p, Value even, Value odd)
    {
        _mm256_storeu_ps(p, _mm256_unpacklo_ps(even, odd));
        _mm256_storeu_ps(p + 8, _mm256_unpackhi_ps(even, odd));
    }

    // p[0], p[4], ... p[4 (kWidth - 1)], from whole vectors: reads p[0] to p[4 kWidth - 1].
    static Value LoadEvery4(const float* p)
    {
        const __m256 first = _mm256_unpacklo_ps(_mm256_loadu_ps(p), _mm256_loadu_ps(p + 8));
        const __m256 second = _mm256_unpacklo_ps(_mm256_loadu_ps(p + 16), _mm256_loadu_ps(p + 24));
        const __m256 grouped = _mm256_shuffle_ps(first, second, _MM_SHUFFLE(1, 0, 1, 0));
        return _mm256_permutevar8x32_ps(grouped, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    }

    static bool AnyAtLeast(Value a, Value b) { return _mm256_movemask_ps(_mm256_cmp_ps(a, b, _CMP_GE_OQ)) != 0; }

    // p[0], p[stride], ... p[(kWidth - 1) x stride] by one gather, which reads only those
    // elements; the element offsets must fit 32 bits (GatherFits).
    static bool GatherFits(int32_t stride) { return stride >= -(INT32_MAX / kWidth) && stride <= INT32_MAX / kWidth; }
    static __m256i StrideIndex(int32_t stride)
    {
        return _mm256_mullo_epi32(_mm256_set1_epi32(stride), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    using Float8Lanes::Gather;
};

// A linear ramp over the lanes of Wide, in double; seeds are fused multiply-adds.
class RampLanes
{
public:
    RampLanes(double start, double step)
        : low(_mm256_fmadd_pd(_mm256_set_pd(3.0, 2.0, 1.0, 0.0), _mm256_set1_pd(step), _mm256_set1_pd(start))),
          high(_mm256_fmadd_pd(_mm256_set_pd(7.0, 6.0, 5.0, 4.0), _mm256_set1_pd(step), _mm256_set1_pd(start))),
          advance(_mm256_set1_pd(Wide::kWidth * step))
    {
    }
    Wide::Value Floats() const { return _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low)); }
    void Advance()
    {
        low = _mm256_add_pd(low, advance);
        high = _mm256_add_pd(high, advance);
    }

private:
    __m256d low;
    __m256d high;
    __m256d advance;
};

// done x step + start as one fused multiply-add.
inline double RampSeed(int32_t done, double step, double start)
{
    return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(static_cast<double>(done)), _mm_set_sd(step), _mm_set_sd(start)));
}

// Runs op(Wide{}, i) over whole rounds of four vectors and then single vectors, then op(Lane{}, i)
// for every remaining element. A count of zero or less runs nothing.
template <class Op>
inline void ForEach(int32_t count, Op&& op)
{
    constexpr int32_t kRound = 4 * Wide::kWidth;
    int32_t i = 0;
    for (; count - i >= kRound; i += kRound)
    {
        op(Wide{}, i);
        op(Wide{}, i + Wide::kWidth);
        op(Wide{}, i + 2 * Wide::kWidth);
        op(Wide{}, i + 3 * Wide::kWidth);
    }
    for (; count - i >= Wide::kWidth; i += Wide::kWidth)
        op(Wide{}, i);
    for (; i < count; ++i)
        op(Lane{}, i);
}

constexpr int32_t kRampRound = 4 * Wide::kWidth;

} // namespace
} // namespace corvale::kernels::avx2

#include "dsp/kernels/YKernelDrivers.inl"
