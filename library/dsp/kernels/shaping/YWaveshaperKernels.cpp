// Table entry of the waveshaper block-function selector.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
YVectorKernels::SelectWaveshaperKernelKernel SelectWaveshaperKernel;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::SelectWaveshaperKernelKernel SelectWaveshaperKernel;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::SelectWaveshaperKernelKernel SelectWaveshaperKernel;
} // namespace kernels::avx512

CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SelectWaveshaperKernelKernel> YVectorKernels::SelectWaveshaperKernel{
    YKernelDispatcher<SelectWaveshaperKernel>::Call, kernels::sse2::SelectWaveshaperKernel,
    kernels::avx2::SelectWaveshaperKernel, kernels::avx512::SelectWaveshaperKernel};

} // namespace corvale
