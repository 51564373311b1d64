// Table entry of the waveshaper block-function selector.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
YVectorKernels::SelectWaveshaperKernelKernel SelectWaveshaperKernel;
} // namespace kernels::sse2

// The AVX2 and AVX-512 levels run the SSE2 block functions until their own bodies exist.
constinit YKernelEntry<YVectorKernels::SelectWaveshaperKernelKernel> YVectorKernels::SelectWaveshaperKernel{
    YKernelDispatcher<SelectWaveshaperKernel>::Call, kernels::sse2::SelectWaveshaperKernel,
    kernels::sse2::SelectWaveshaperKernel, kernels::sse2::SelectWaveshaperKernel};

} // namespace corvale
