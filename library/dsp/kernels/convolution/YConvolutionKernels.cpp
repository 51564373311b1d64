// Table entries of the direct convolution, direct-form convolution and spectrum product kernels.
#include "dsp/kernels/convolution/YConvolutionKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Binds the convolution and spectrum product entries of YConvolutionKernels to one body per level,
// chosen at the first call.
YConvolutionKernels::DirectConvolveKernel DirectConvolve;
YConvolutionKernels::MultiplySpectraKernel MultiplySpectra;
YConvolutionKernels::ConvolveDirectFormKernel ConvolveDirectForm;
} // namespace kernels::sse2

namespace kernels::avx2
{
YConvolutionKernels::DirectConvolveKernel DirectConvolve;
YConvolutionKernels::MultiplySpectraKernel MultiplySpectra;
YConvolutionKernels::ConvolveDirectFormKernel ConvolveDirectForm;
} // namespace kernels::avx2

namespace kernels::avx512
{
YConvolutionKernels::DirectConvolveKernel DirectConvolve;
YConvolutionKernels::MultiplySpectraKernel MultiplySpectra;
// Defined in the AVX-512 unit itself, through ConvolveDirectFormInGroups, and not by the shared
// body file.
YConvolutionKernels::ConvolveDirectFormKernel ConvolveDirectForm;
} // namespace kernels::avx512

CORVALE_KERNEL_ENTRY YKernelEntry<YConvolutionKernels::DirectConvolveKernel> YConvolutionKernels::DirectConvolve{
    YKernelDispatcher<DirectConvolve>::Call, kernels::sse2::DirectConvolve, kernels::avx2::DirectConvolve,
    kernels::avx512::DirectConvolve};
// For example, a = (1, 2) and b = (3, 4) give the real part 3 - 8 = -5 and the imaginary part 4 +
// 6 = 10.
CORVALE_KERNEL_ENTRY YKernelEntry<YConvolutionKernels::MultiplySpectraKernel> YConvolutionKernels::MultiplySpectra{
    YKernelDispatcher<MultiplySpectra>::Call, kernels::sse2::MultiplySpectra, kernels::avx2::MultiplySpectra,
    kernels::avx512::MultiplySpectra};
// Not interchangeable with DirectConvolve: with three taps, in[-2] meets taps[2] here but
// reversedTaps[0] there, and this kernel adds to out where the other overwrites it.
CORVALE_KERNEL_ENTRY YKernelEntry<YConvolutionKernels::ConvolveDirectFormKernel> YConvolutionKernels::ConvolveDirectForm{
    YKernelDispatcher<ConvolveDirectForm>::Call, kernels::sse2::ConvolveDirectForm,
    kernels::avx2::ConvolveDirectForm, kernels::avx512::ConvolveDirectForm};

} // namespace corvale
