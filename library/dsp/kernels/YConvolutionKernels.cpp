// Table entry of the direct convolution kernel.
#include "dsp/kernels/YConvolutionKernels.h"

namespace corvale
{

namespace kernels::sse2
{
YConvolutionKernels::DirectConvolveKernel DirectConvolve;
} // namespace kernels::sse2

namespace kernels::avx2
{
YConvolutionKernels::DirectConvolveKernel DirectConvolve;
} // namespace kernels::avx2

namespace kernels::avx512
{
YConvolutionKernels::DirectConvolveKernel DirectConvolve;
} // namespace kernels::avx512

constinit YKernelEntry<YConvolutionKernels::DirectConvolveKernel> YConvolutionKernels::DirectConvolve{
    YKernelDispatcher<DirectConvolve>::Call, kernels::sse2::DirectConvolve, kernels::avx2::DirectConvolve,
    kernels::avx512::DirectConvolve};

} // namespace corvale
