// The resampling read compiled for the AVX2 level.
#include "dsp/kernels/YExtraLanes_AVX2.h"

namespace corvale::kernels::avx2
{
namespace
{
using CubicVector = Wide;
} // namespace
} // namespace corvale::kernels::avx2

#include "dsp/kernels/buffers/YCubicLanes_AVX.inl"

#include "dsp/kernels/buffers/YResampleKernelBodies.inl"
