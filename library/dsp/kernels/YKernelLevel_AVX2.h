#pragma once

// The AVX2+FMA lanes of the kernel bodies: included only by *_AVX2.cpp files, which are compiled
// for that level. Same names and contracts as YKernelLevel_SSE2.h, except that MulAdd and MulSub
// are fused (one rounding). The lane sets and scalar operations it shares with the AVX-512 level
// are in YLaneOps_AVX.inl, the one-float lane and the loop drivers of every level in
// YKernelLanes.inl and YKernelDrivers.inl; what is left here is this level's own. Everything has
// internal linkage.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define CORVALE_KERNEL_LEVEL avx2

#include "dsp/kernels/YLaneOps_AVX.inl"
#include "dsp/kernels/YKernelLanes.inl"

namespace corvale::kernels::avx2
{
namespace
{

// Eight floats in one AVX register.
struct Wide : Float8Group
{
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

// Four vectors a round; no stage between the vectors and the tail.
constexpr int32_t kRoundVectors = 4;
using HalfStage = NoLanes;

} // namespace
} // namespace corvale::kernels::avx2

#include "dsp/kernels/YKernelDrivers.inl"
