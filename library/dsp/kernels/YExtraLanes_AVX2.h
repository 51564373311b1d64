#pragma once

// Lanes that the double-precision, panorama, width, buffer, modulation and resampling kernel
// bodies need beyond YKernelLevel_AVX2.h. Same names and contracts as YExtraLanes_SSE2.h, except
// that MulAdd and MulSub are fused (one rounding). The double lane set and the tag helpers of
// eight floats are YLaneOps_AVX.inl's, the one-value forms and the stage drivers
// YExtraLanes.inl's. Included only by *_AVX2.cpp files; internal linkage throughout.

#include "dsp/kernels/YKernelLevel_AVX2.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvale::kernels::avx2
{
namespace
{

// Four doubles in one AVX register; as interleaved 2-D vectors, two (x, y) pairs.
struct DoubleWide : Double4Lanes
{
};

// No stage between the double vectors and the tail.
using DoubleHalfStage = NoLanes;

} // namespace
} // namespace corvale::kernels::avx2

#include "dsp/kernels/YExtraLanes.inl"
