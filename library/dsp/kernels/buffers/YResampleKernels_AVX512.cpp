// The resampling read compiled for the AVX512 level: groups of eight positions, as at the AVX2
// level, in AVX2 registers.
#include "dsp/kernels/YExtraLanes_AVX512.h"

namespace corvale::kernels::avx512
{
namespace
{
using CubicVector = Half;
} // namespace
} // namespace corvale::kernels::avx512

#include "dsp/kernels/buffers/YCubicLanes_AVX.inl"

#include "dsp/kernels/buffers/YResampleKernelBodies.inl"
