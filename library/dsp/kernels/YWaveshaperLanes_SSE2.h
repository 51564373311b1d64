#pragma once

// Lane helpers of the waveshaper bodies at the SSE2 level: comparison masks, sign transfer, the
// estimated division of the vector groups and per-lane calls of a scalar function.

#include "dsp/kernels/YExtraLanes_SSE2.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>

namespace corvale::kernels::sse2
{
namespace
{

inline bool LessMask(Lane, float a, float b)
{
    return a < b;
}
inline __m128 LessMask(Wide, __m128 a, __m128 b)
{
    return _mm_cmplt_ps(a, b);
}

inline bool NotEqualMask(Lane, float a, float b)
{
    return a != b;
}
inline __m128 NotEqualMask(Wide, __m128 a, __m128 b)
{
    return _mm_cmpneq_ps(a, b);
}

// The magnitude with the sign bit of x.
inline float CopySign(Lane, float magnitude, float x)
{
    return std::copysign(magnitude, x);
}
inline __m128 CopySign(Wide, __m128 magnitude, __m128 x)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    return _mm_or_ps(_mm_andnot_ps(sign, magnitude), _mm_and_ps(sign, x));
}

// a / b: exact for a single lane; in vector groups the reciprocal estimate refined by one
// Newton-Raphson step, q0 = a r, q = q0 + r (a - b q0).
inline float EstimatedDivide(Lane, float a, float b)
{
    return a / b;
}
inline __m128 EstimatedDivide(Wide, __m128 a, __m128 b)
{
    const __m128 r = _mm_rcp_ps(b);
    const __m128 q0 = _mm_mul_ps(a, r);
    return _mm_add_ps(q0, _mm_mul_ps(r, _mm_sub_ps(a, _mm_mul_ps(b, q0))));
}

// function applied to every lane: SSE2 has no vector sine, tangent or arctangent.
inline float MapLanes(Lane, float v, float (*function)(float))
{
    return function(v);
}
inline __m128 MapLanes(Wide, __m128 v, float (*function)(float))
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    for (float& lane : lanes)
        lane = function(lane);
    return _mm_load_ps(lanes);
}

} // namespace
} // namespace corvale::kernels::sse2
