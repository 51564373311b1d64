// The resampling read compiled for the AVX2 level.
#include "dsp/YExtraLanes_AVX2.h"

namespace corvale::kernels::avx2
{
namespace
{
using CubicVector = Wide;
} // namespace
} // namespace corvale::kernels::avx2

#include "dsp/YCubicLanes_AVX.inl"

#include "dsp/YResampleKernelBodies.inl"
