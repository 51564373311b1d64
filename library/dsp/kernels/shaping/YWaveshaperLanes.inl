// Lane helpers of the waveshaper bodies, overloaded on the lane's value type: comparison masks,
// selection, sign transfer, the estimated division of the vector groups and per-lane calls of a
// scalar function. Included by every YWaveshaperKernels_<level>.cpp after its level header; the
// wider overloads exist where the level's instructions do. Internal linkage.

#include "dsp/kernels/YLaneMath.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

// Single samples: exact arithmetic and the library's functions.
inline bool LessMask(float a, float b)
{
    return a < b;
}
inline bool NotEqualMask(float a, float b)
{
    return a != b;
}
inline float SelectLanes(bool mask, float whenSet, float otherwise)
{
    return mask ? whenSet : otherwise;
}
inline float CopySign(float magnitude, float x)
{
    return std::copysign(magnitude, x);
}
inline float EstimatedDivide(float a, float b)
{
    return a / b;
}
inline float MapLanes(float v, float (*function)(float))
{
    return function(v);
}

// Applies function to every float of a vector through memory: for the curves without a vector
// form at this level.
template <class Vector, class Store, class Load>
inline Vector MapThroughMemory(Vector v, float (*function)(float), Store store, Load load)
{
    alignas(64) float lanes[sizeof(Vector) / sizeof(float)];
    store(lanes, v);
    for (float& lane : lanes)
        lane = function(lane);
    return load(lanes);
}

// Four floats.
inline __m128 LessMask(__m128 a, __m128 b)
{
    return _mm_cmplt_ps(a, b);
}
inline __m128 NotEqualMask(__m128 a, __m128 b)
{
    return _mm_cmpneq_ps(a, b);
}
inline __m128 SelectLanes(__m128 mask, __m128 whenSet, __m128 otherwise)
{
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
}
inline __m128 CopySign(__m128 magnitude, __m128 x)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    return _mm_or_ps(_mm_andnot_ps(sign, magnitude), _mm_and_ps(sign, x));
}
// a / b as the reciprocal estimate r refined by one Newton-Raphson step: q0 = a r,
// q = q0 + r (a - b q0).
inline __m128 EstimatedDivide(__m128 a, __m128 b)
{
    const __m128 r = _mm_rcp_ps(b);
    const __m128 q0 = _mm_mul_ps(a, r);
    return _mm_add_ps(q0, _mm_mul_ps(r, _mm_sub_ps(a, _mm_mul_ps(b, q0))));
}
inline __m128 MapLanes(__m128 v, float (*function)(float))
{
    return MapThroughMemory(
        v, function, [](float* p, __m128 x) { _mm_store_ps(p, x); }, [](const float* p) { return _mm_load_ps(p); });
}

#if defined(__FMA__)
// Eight floats.
inline __m256 LessMask(__m256 a, __m256 b)
{
    return _mm256_cmp_ps(a, b, _CMP_LT_OQ);
}
inline __m256 NotEqualMask(__m256 a, __m256 b)
{
    return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ);
}
inline __m256 SelectLanes(__m256 mask, __m256 whenSet, __m256 otherwise)
{
    return _mm256_blendv_ps(otherwise, whenSet, mask);
}
inline __m256 CopySign(__m256 magnitude, __m256 x)
{
    const __m256 sign = _mm256_set1_ps(-0.0f);
    return _mm256_or_ps(_mm256_andnot_ps(sign, magnitude), _mm256_and_ps(sign, x));
}
inline __m256 EstimatedDivide(__m256 a, __m256 b)
{
    const __m256 r = _mm256_rcp_ps(b);
    const __m256 q0 = _mm256_mul_ps(a, r);
    return _mm256_fmadd_ps(r, _mm256_fnmadd_ps(b, q0, a), q0);
}
inline __m256 MapLanes(__m256 v, float (*function)(float))
{
    return MapThroughMemory(
        v, function, [](float* p, __m256 x) { _mm256_store_ps(p, x); }, [](const float* p) { return _mm256_load_ps(p); });
}
#endif

#if defined(__AVX512F__)
// Sixteen floats; masks are bit masks.
inline __mmask16 LessMask(__m512 a, __m512 b)
{
    return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ);
}
inline __mmask16 NotEqualMask(__m512 a, __m512 b)
{
    return _mm512_cmp_ps_mask(a, b, _CMP_NEQ_UQ);
}
inline __m512 SelectLanes(__mmask16 mask, __m512 whenSet, __m512 otherwise)
{
    return _mm512_mask_blend_ps(mask, otherwise, whenSet);
}
inline __m512 CopySign(__m512 magnitude, __m512 x)
{
    const __m512i sign = _mm512_set1_epi32(static_cast<int32_t>(0x80000000u));
    return _mm512_castsi512_ps(_mm512_or_si512(_mm512_andnot_si512(sign, _mm512_castps_si512(magnitude)),
                                               _mm512_and_si512(sign, _mm512_castps_si512(x))));
}
inline __m512 EstimatedDivide(__m512 a, __m512 b)
{
    const __m512 r = _mm512_rcp14_ps(b);
    const __m512 q0 = _mm512_mul_ps(a, r);
    return _mm512_fmadd_ps(r, _mm512_fnmadd_ps(b, q0, a), q0);
}
inline __m512 MapLanes(__m512 v, float (*function)(float))
{
    return MapThroughMemory(
        v, function, [](float* p, __m512 x) { _mm512_store_ps(p, x); }, [](const float* p) { return _mm512_load_ps(p); });
}
#endif

// Whether the vector groups evaluate sines, hyperbolic tangents and arc tangents with the lane
// math (the AVX levels) or call the library once per lane (SSE2).
#if defined(__FMA__)
constexpr bool kShaperLaneMath = true;
#else
constexpr bool kShaperLaneMath = false;
#endif

// Runs op(lanes, i) over a block: wide groups while a whole one remains, then at the AVX-512
// level one group of eight and at the AVX levels one group of four where that many remain, then
// single samples for the last zero to three.
template <class Op>
inline void ForEachShaperGroup(int32_t count, Op&& op)
{
#if defined(__AVX512F__)
    lanes::ForEachLaneGroup<Lane, Wide, Half, Quad>(count, op);
#elif defined(__FMA__)
    lanes::ForEachLaneGroup<Lane, Wide, Quad>(count, op);
#else
    lanes::ForEachLaneGroup<Lane, Wide>(count, op);
#endif
}

} // namespace
} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
