// Table entry of the buffer form of the lane math.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
YVectorKernels::MapLaneFunctionKernel MapLaneFunction;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::MapLaneFunctionKernel MapLaneFunction;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::MapLaneFunctionKernel MapLaneFunction;
} // namespace kernels::avx512

CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MapLaneFunctionKernel> YVectorKernels::MapLaneFunction{
    YKernelDispatcher<MapLaneFunction>::Call, kernels::sse2::MapLaneFunction, kernels::avx2::MapLaneFunction,
    kernels::avx512::MapLaneFunction};

} // namespace corvale
