// The AVX2 body of the linear stretch's inner run (see StretchBufferLinear in YDelayLine.cpp):
// four new values per vector with the scalar body's roundings step by step (the position in
// double, the neighbours' difference in float, a separate multiply and add in double, one
// rounding to float), so every value comes out as the scalar body gives it.
#include "dsp/delay/YDelayLineStretch.h"

#include <immintrin.h>

namespace corvale::kernels::avx2
{

namespace
{

// Old values k and k + 1 of four lanes both lie within the 8 values from the first lane's k on
// while the ratio stays below this: one load and two permutes then, not two gathers.
constexpr double kWindowRatio = 2.0;

struct StretchPositions
{
    __m128i k;
    __m256d fraction;
};

inline StretchPositions PositionsOf(__m128i lanes, __m256d ratio) noexcept
{
    const __m256d x = _mm256_mul_pd(_mm256_cvtepi32_pd(lanes), ratio);
    const __m128i k = _mm256_cvttpd_epi32(x);
    return {k, _mm256_sub_pd(x, _mm256_cvtepi32_pd(k))};
}

inline __m128 Interpolate(__m128 low, __m128 high, __m256d fraction) noexcept
{
    const __m256d step = _mm256_mul_pd(_mm256_cvtps_pd(_mm_sub_ps(high, low)), fraction);
    return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(low), step));
}

// New values of four lanes, their old neighbours gathered.
inline __m128 GatherLanes(const float* buffer, __m128i lanes, __m256d ratio) noexcept
{
    const StretchPositions p = PositionsOf(lanes, ratio);
    return Interpolate(_mm_i32gather_ps(buffer, p.k, 4), _mm_i32gather_ps(buffer + 1, p.k, 4), p.fraction);
}

// New values of four lanes from the 8 old values at the first lane's k (the ratio below
// kWindowRatio, the window inside the buffer).
inline __m128 WindowLanes(const float* buffer, __m128i lanes, __m256d ratio) noexcept
{
    const StretchPositions p = PositionsOf(lanes, ratio);
    const int32_t k0 = _mm_cvtsi128_si32(p.k);
    const __m256 window = _mm256_loadu_ps(buffer + k0);
    const __m128i at = _mm_sub_epi32(p.k, _mm_set1_epi32(k0));
    const __m256i lowIndex = _mm256_castsi128_si256(at);
    const __m256i highIndex = _mm256_castsi128_si256(_mm_add_epi32(at, _mm_set1_epi32(1)));
    const __m128 low = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(window, lowIndex));
    const __m128 high = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(window, highIndex));
    return Interpolate(low, high, p.fraction);
}

// Whether the 8-value window of new value i lies inside the size values of the buffer.
inline bool WindowFits(int32_t i, double ratio, int32_t size) noexcept
{
    return static_cast<int32_t>(i * ratio) + 8 <= size;
}

} // namespace

void StretchLinearRun(float* buffer, int32_t first, int32_t last, double ratio, int32_t size) noexcept
{
    const __m256d ratios = _mm256_set1_pd(ratio);
    const __m128i four = _mm_set1_epi32(4);
    const bool window = ratio < kWindowRatio;
    if (ratio > 1.0)
    {
        // Upwards: every lane reads at or after its own index, above everything stored so far.
        int32_t i = first;
        __m128i lanes = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
        for (; i + 7 <= last; i += 8)
        {
            const __m128i next = _mm_add_epi32(lanes, four);
            __m128 a;
            __m128 b;
            if (window && WindowFits(i + 4, ratio, size))
            {
                a = WindowLanes(buffer, lanes, ratios);
                b = WindowLanes(buffer, next, ratios);
            }
            else
            {
                a = GatherLanes(buffer, lanes, ratios);
                b = GatherLanes(buffer, next, ratios);
            }
            _mm_storeu_ps(buffer + i, a);
            _mm_storeu_ps(buffer + i + 4, b);
            lanes = _mm_add_epi32(next, four);
        }
        for (; i <= last; ++i)
            buffer[i] = StretchLinearValue(buffer, i, ratio);
    }
    else
    {
        // Downwards: every lane reads at or before its own index, below everything stored so
        // far. A window may reach into values already stored; only the old ones are picked.
        int32_t i = last;
        __m128i lanes = _mm_add_epi32(_mm_set1_epi32(last - 7), _mm_setr_epi32(0, 1, 2, 3));
        for (; i - 7 >= first; i -= 8)
        {
            const __m128i upper = _mm_add_epi32(lanes, four);
            __m128 a;
            __m128 b;
            if (window && WindowFits(i - 3, ratio, size))
            {
                a = WindowLanes(buffer, lanes, ratios);
                b = WindowLanes(buffer, upper, ratios);
            }
            else
            {
                a = GatherLanes(buffer, lanes, ratios);
                b = GatherLanes(buffer, upper, ratios);
            }
            _mm_storeu_ps(buffer + i - 7, a);
            _mm_storeu_ps(buffer + i - 3, b);
            lanes = _mm_sub_epi32(lanes, _mm_set1_epi32(8));
        }
        for (; i >= first; --i)
            buffer[i] = StretchLinearValue(buffer, i, ratio);
    }
}

} // namespace corvale::kernels::avx2
