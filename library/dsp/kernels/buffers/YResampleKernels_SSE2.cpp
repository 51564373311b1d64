// The resampling read compiled for the SSE2 level, and the fixed-point position ramp, whose one
// body serves every level.
#include "dsp/kernels/YExtraLanes_SSE2.h"

#include <algorithm>

namespace corvale::kernels::sse2
{
namespace
{

// Groups of four read positions.
struct CubicLanes
{
    using Vector = Wide;
    using Index = __m128i;

    // The whole indices of positions[0..3] and their fractions as floats in [0, 2^32): the low
    // 31 bits converted as a signed integer, plus 2^31 where the top bit is set.
    static void LoadPositions(const int64_t* positions, Index& whole, __m128& fraction)
    {
        const __m128 first = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(positions)));
        const __m128 second =
            _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(positions + 2)));
        const __m128i low = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
        whole = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128 lowBits = _mm_cvtepi32_ps(_mm_and_si128(low, _mm_set1_epi32(0x7FFFFFFF)));
        const __m128 topBit = _mm_castsi128_ps(_mm_srai_epi32(low, 31));
        fraction = _mm_add_ps(lowBits, _mm_and_ps(topBit, _mm_set1_ps(2147483648.0f)));
    }

    // Whether the indices are first, first + 1, first + 2, first + 3.
    static bool Consecutive(Index whole, int32_t first)
    {
        const __m128i expected = _mm_add_epi32(_mm_set1_epi32(first), _mm_set_epi32(3, 2, 1, 0));
        return _mm_movemask_epi8(_mm_cmpeq_epi32(whole, expected)) == 0xFFFF;
    }

    // Whether every lane's neighbours k - 1 .. k + 2 lie inside [0, last].
    static bool TapsInside(Index whole, int32_t last)
    {
        const __m128i below = _mm_cmplt_epi32(whole, _mm_set1_epi32(1));
        const __m128i above = _mm_cmpgt_epi32(whole, _mm_set1_epi32(last - 2));
        return _mm_movemask_epi8(_mm_or_si128(below, above)) == 0;
    }

    // The neighbours of lanes whose taps all lie inside: one load of four samples per lane,
    // transposed into the four neighbour vectors.
    static void LoadTapRuns(const float* samples, Index whole, __m128& s0, __m128& s1, __m128& s2, __m128& s3)
    {
        alignas(16) int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(k), whole);
        s0 = _mm_loadu_ps(samples + k[0] - 1);
        s1 = _mm_loadu_ps(samples + k[1] - 1);
        s2 = _mm_loadu_ps(samples + k[2] - 1);
        s3 = _mm_loadu_ps(samples + k[3] - 1);
        _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
    }

    // The neighbours k - 1 .. k + 2 of every lane, each index clamped into [0, last].
    static void GatherTaps(const float* samples, Index whole, int32_t last, __m128& s0, __m128& s1,
                           __m128& s2, __m128& s3)
    {
        alignas(16) int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(k), whole);
        const auto tap = [&](int32_t lane, int64_t offset) {
            return samples[std::clamp<int64_t>(static_cast<int64_t>(k[lane]) + offset, 0, last)];
        };
        s0 = _mm_setr_ps(tap(0, -1), tap(1, -1), tap(2, -1), tap(3, -1));
        s1 = _mm_setr_ps(tap(0, 0), tap(1, 0), tap(2, 0), tap(3, 0));
        s2 = _mm_setr_ps(tap(0, 1), tap(1, 1), tap(2, 1), tap(3, 1));
        s3 = _mm_setr_ps(tap(0, 2), tap(1, 2), tap(2, 2), tap(3, 2));
    }
};

} // namespace
} // namespace corvale::kernels::sse2

#include "dsp/kernels/buffers/YResampleKernelBodies.inl"

namespace corvale::kernels::sse2
{

// positions[i] = start + i x step until a successor passes limit; *stored counts the positions
// whose successor stays within it. A step that would overflow 64 bits saturates the position
// instead of wrapping around (upwards it therefore passes every limit below the largest).
int64_t FixedPointPositionRamp(int64_t* dst, int32_t count, int64_t start, int64_t step, int64_t limit,
                               int32_t* stored)
{
    if (count <= 0)
    {
        *stored = count;
        return start;
    }
    int64_t position = start;
    for (int32_t i = 0; i < count; ++i)
    {
        dst[i] = position;
        if (__builtin_add_overflow(position, step, &position))
            position = step > 0 ? INT64_MAX : INT64_MIN;
        if (position > limit)
        {
            *stored = i;
            return position;
        }
    }
    *stored = count;
    return position;
}

} // namespace corvale::kernels::sse2
