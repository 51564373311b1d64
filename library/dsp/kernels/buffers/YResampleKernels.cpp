// Table entries of the fixed-point position ramp and the resampling read.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
YVectorKernels::FixedPointPositionRampKernel FixedPointPositionRamp;
YVectorKernels::ResampleReadCubicKernel ResampleReadCubic;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::ResampleReadCubicKernel ResampleReadCubic;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::ResampleReadCubicKernel ResampleReadCubic;
} // namespace kernels::avx512

// Integer additions gain nothing from wider registers: the one body serves every level.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::FixedPointPositionRampKernel> YVectorKernels::FixedPointPositionRamp{
    YKernelDispatcher<FixedPointPositionRamp>::Call, kernels::sse2::FixedPointPositionRamp,
    kernels::sse2::FixedPointPositionRamp, kernels::sse2::FixedPointPositionRamp};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ResampleReadCubicKernel> YVectorKernels::ResampleReadCubic{
    YKernelDispatcher<ResampleReadCubic>::Call, kernels::sse2::ResampleReadCubic,
    kernels::avx2::ResampleReadCubic, kernels::avx512::ResampleReadCubic};

} // namespace corvale
