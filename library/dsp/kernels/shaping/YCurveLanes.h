#pragma once

// The level-specific lane operations of the curve segment kernels: included by
// YCurveKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp after their YKernelLevel_*.h, so the build
// flags of the file (__FMA__, __AVX512F__) decide what CurveOps computes with. The SSE2 level
// rounds after every multiplication and addition; the AVX levels fuse multiply-adds. Internal
// linkage throughout.

#include "dsp/kernels/shaping/YCurveMath.h"

#include <immintrin.h>

#if defined(__AVX512F__) && defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics fill their unused results with a self-initialised value, which its
// own uninitialised-use checks then report wherever they are inlined; the values are never read.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

using curve::Element;
using curve::kLanes;
using curve::LoadVec;
using curve::MaskOf;
using curve::Select;
using curve::Splat;
using curve::StoreVec;
using curve::Vec;

#if defined(__AVX512F__)
constexpr bool kCurveFused = true;
constexpr int kCurveFloatWidth = 16;
constexpr int kCurveDoubleWidth = 8;
#elif defined(__FMA__)
constexpr bool kCurveFused = true;
constexpr int kCurveFloatWidth = 8;
constexpr int kCurveDoubleWidth = 4;
#else
constexpr bool kCurveFused = false;
constexpr int kCurveFloatWidth = 4;
constexpr int kCurveDoubleWidth = 2;
#endif

// Scalar truncation toward zero to 32 bits; out of range and NaN give INT32_MIN, as the vector
// conversions do, instead of undefined behaviour.
inline int32_t TruncateToInt32(float x)
{
    return _mm_cvttss_si32(_mm_set_ss(x));
}
inline int32_t TruncateToInt32(double x)
{
    return _mm_cvttsd_si32(_mm_set_sd(x));
}

struct CurveOps
{
    template <class V>
    static V Fma(V a, V b, V c)
    {
        using T = Element<V>;
        if constexpr (!kCurveFused)
            return a * b + c;
        else if constexpr (std::is_arithmetic_v<V>)
            return std::fma(a, b, c);
        else if constexpr (std::is_same_v<T, float> && sizeof(V) == 16)
            return (V)_mm_fmadd_ps((__m128)a, (__m128)b, (__m128)c);
        else if constexpr (std::is_same_v<T, float> && sizeof(V) == 32)
            return (V)_mm256_fmadd_ps((__m256)a, (__m256)b, (__m256)c);
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 16)
            return (V)_mm_fmadd_pd((__m128d)a, (__m128d)b, (__m128d)c);
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 32)
            return (V)_mm256_fmadd_pd((__m256d)a, (__m256d)b, (__m256d)c);
#if defined(__AVX512F__)
        else if constexpr (std::is_same_v<T, float> && sizeof(V) == 64)
            return (V)_mm512_fmadd_ps((__m512)a, (__m512)b, (__m512)c);
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 64)
            return (V)_mm512_fmadd_pd((__m512d)a, (__m512d)b, (__m512d)c);
#endif
        else
        {
            V r;
            for (int k = 0; k < kLanes<V>; ++k)
                r[k] = std::fma(a[k], b[k], c[k]);
            return r;
        }
    }

    template <class V>
    static V Floor(V a)
    {
        using T [[maybe_unused]] = Element<V>;
        if constexpr (std::is_arithmetic_v<V>)
            return std::floor(a);
#if defined(__FMA__)
        else if constexpr (std::is_same_v<T, float> && sizeof(V) == 16)
            return (V)_mm_round_ps((__m128)a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        else if constexpr (std::is_same_v<T, float> && sizeof(V) == 32)
            return (V)_mm256_round_ps((__m256)a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 16)
            return (V)_mm_round_pd((__m128d)a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 32)
            return (V)_mm256_round_pd((__m256d)a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
#endif
#if defined(__AVX512F__)
        else if constexpr (std::is_same_v<T, float> && sizeof(V) == 64)
            return (V)_mm512_roundscale_ps((__m512)a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 64)
            return (V)_mm512_roundscale_pd((__m512d)a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
#endif
        else
        {
            V r;
            for (int k = 0; k < kLanes<V>; ++k)
                r[k] = std::floor(a[k]);
            return r;
        }
    }

    template <class V>
    static V Sqrt(V a)
    {
        using T [[maybe_unused]] = Element<V>;
        if constexpr (std::is_arithmetic_v<V>)
            return std::sqrt(a);
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 16)
            return (V)_mm_sqrt_pd((__m128d)a);
#if defined(__FMA__)
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 32)
            return (V)_mm256_sqrt_pd((__m256d)a);
#endif
#if defined(__AVX512F__)
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 64)
            return (V)_mm512_sqrt_pd((__m512d)a);
#endif
        else
        {
            V r;
            for (int k = 0; k < kLanes<V>; ++k)
                r[k] = std::sqrt(a[k]);
            return r;
        }
    }

    // Truncation toward zero to 32-bit integers (INT32_MIN out of range), sign-extended into the
    // integer lanes of V; a scalar gives an int32_t.
    template <class V>
    static auto TruncI32(V a)
    {
        using T = Element<V>;
        using M = MaskOf<V>;
        if constexpr (std::is_arithmetic_v<V>)
            return TruncateToInt32(a);
        else if constexpr (std::is_same_v<T, float> && sizeof(V) == 16)
            return (M)_mm_cvttps_epi32((__m128)a);
#if defined(__FMA__)
        else if constexpr (std::is_same_v<T, float> && sizeof(V) == 32)
            return (M)_mm256_cvttps_epi32((__m256)a);
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 16)
            return (M)_mm_cvtepi32_epi64(_mm_cvttpd_epi32((__m128d)a));
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 32)
            return (M)_mm256_cvtepi32_epi64(_mm256_cvttpd_epi32((__m256d)a));
#endif
#if defined(__AVX512F__)
        else if constexpr (std::is_same_v<T, float> && sizeof(V) == 64)
            return (M)_mm512_cvttps_epi32((__m512)a);
        else if constexpr (std::is_same_v<T, double> && sizeof(V) == 64)
            return (M)_mm512_cvtepi32_epi64(_mm512_cvttpd_epi32((__m512d)a));
#endif
        else
        {
            M r;
            for (int k = 0; k < kLanes<V>; ++k)
                r[k] = TruncateToInt32(a[k]);
            return r;
        }
    }
};

// The truncated index back as a number of V, and whether it is odd.
template <class V, class I>
inline V IndexValue(I index)
{
    if constexpr (std::is_arithmetic_v<V>)
        return static_cast<V>(index);
    else
        return __builtin_convertvector(index, V);
}
template <class V, class I>
inline MaskOf<V> IndexIsOdd(I index)
{
    if constexpr (std::is_arithmetic_v<V>)
        return (index & 1) != 0;
    else
        return (index & 1) != 0;
}

} // namespace
} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
