// Groups of eight read positions for the resampling read of the AVX2 and AVX-512 levels, in
// 256-bit registers with AVX2 gathers. Included by YResampleKernels_AVX2.cpp and _AVX512.cpp
// after they name the level's 8-float lane type CubicVector; internal linkage.

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

struct CubicLanes
{
    using Vector = CubicVector;
    using Index = __m256i;

    // The whole indices of positions[0..7] and their fractions as floats in [0, 2^32): the low
    // 31 bits converted as a signed integer, plus 2^31 where the top bit is set.
    static void LoadPositions(const int64_t* positions, Index& whole, __m256& fraction)
    {
        const __m256 first =
            _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(positions)));
        const __m256 second =
            _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(positions + 4)));
        // Within each 128-bit half the shuffle yields the order 0 1 4 5 | 2 3 6 7; the permute
        // of 64-bit pairs restores 0 .. 7.
        const __m256d lowMixed = _mm256_castps_pd(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256d highMixed = _mm256_castps_pd(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256i low = _mm256_castpd_si256(_mm256_permute4x64_pd(lowMixed, _MM_SHUFFLE(3, 1, 2, 0)));
        whole = _mm256_castpd_si256(_mm256_permute4x64_pd(highMixed, _MM_SHUFFLE(3, 1, 2, 0)));
        const __m256 lowBits = _mm256_cvtepi32_ps(_mm256_and_si256(low, _mm256_set1_epi32(0x7FFFFFFF)));
        const __m256 topBit = _mm256_castsi256_ps(_mm256_srai_epi32(low, 31));
        fraction = _mm256_add_ps(lowBits, _mm256_and_ps(topBit, _mm256_set1_ps(2147483648.0f)));
    }

    static bool Consecutive(Index whole, int32_t first)
    {
        const __m256i expected =
            _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0));
        return _mm256_movemask_epi8(_mm256_cmpeq_epi32(whole, expected)) == -1;
    }

    // Whether every lane's neighbours k - 1 .. k + 2 lie inside [0, last].
    static bool TapsInside(Index whole, int32_t last)
    {
        const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(1), whole);
        const __m256i above = _mm256_cmpgt_epi32(whole, _mm256_set1_epi32(last - 2));
        const __m256i outside = _mm256_or_si256(below, above);
        return _mm256_testz_si256(outside, outside) != 0;
    }

    // The neighbours of lanes whose taps all lie inside: one load of four samples per lane (lanes
    // j and j + 4 side by side), transposed within each 128-bit half into the neighbour vectors.
    static void LoadTapRuns(const float* samples, Index whole, __m256& s0, __m256& s1, __m256& s2, __m256& s3)
    {
        alignas(32) int32_t k[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(k), whole);
        const auto run = [&](int32_t lane) {
            return _mm256_set_m128(_mm_loadu_ps(samples + k[lane + 4] - 1),
                                   _mm_loadu_ps(samples + k[lane] - 1));
        };
        const __m256 r0 = run(0), r1 = run(1), r2 = run(2), r3 = run(3);
        const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
        const __m256 t1 = _mm256_unpackhi_ps(r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps(r2, r3);
        const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
        s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    }

    // The neighbours k - 1 .. k + 2 of every lane, gathered with each index clamped into [0, last].
    static void GatherTaps(const float* samples, Index whole, int32_t last, __m256& s0, __m256& s1,
                           __m256& s2, __m256& s3)
    {
        const __m256i lowest = _mm256_setzero_si256();
        const __m256i highest = _mm256_set1_epi32(last);
        const auto tap = [&](int32_t offset) {
            const __m256i index = _mm256_add_epi32(whole, _mm256_set1_epi32(offset));
            return _mm256_i32gather_ps(samples, _mm256_min_epi32(_mm256_max_epi32(index, lowest), highest),
                                       4);
        };
        s0 = tap(-1);
        s1 = tap(0);
        s2 = tap(1);
        s3 = tap(2);
    }
};

} // namespace
} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
