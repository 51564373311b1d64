// Table entries of the stereo width kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Each alias gives the signature for the three levels at once, so a level cannot drift from the
// others in its parameters.
YVectorKernels::PanStereoWidthKernel PanStereoWidth;
YVectorKernels::StereoWidthKernel StereoWidth;
YVectorKernels::StereoWidthRampKernel StereoWidthRamp;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::PanStereoWidthKernel PanStereoWidth;
YVectorKernels::StereoWidthKernel StereoWidth;
YVectorKernels::StereoWidthRampKernel StereoWidthRamp;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::PanStereoWidthKernel PanStereoWidth;
YVectorKernels::StereoWidthKernel StereoWidth;
YVectorKernels::StereoWidthRampKernel StereoWidthRamp;
} // namespace kernels::avx512

// The dispatcher's argument is this class member, found by class lookup, and the qualified names
// are the functions it can choose from, listed from SSE2 up to AVX-512.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::PanStereoWidthKernel> YVectorKernels::PanStereoWidth{
    YKernelDispatcher<PanStereoWidth>::Call, kernels::sse2::PanStereoWidth, kernels::avx2::PanStereoWidth,
    kernels::avx512::PanStereoWidth};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::StereoWidthKernel> YVectorKernels::StereoWidth{
    YKernelDispatcher<StereoWidth>::Call, kernels::sse2::StereoWidth, kernels::avx2::StereoWidth,
    kernels::avx512::StereoWidth};
// The ramped form is a full entry of its own, so StereoWidth and StereoWidthRamp are dispatched
// independently.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::StereoWidthRampKernel> YVectorKernels::StereoWidthRamp{
    YKernelDispatcher<StereoWidthRamp>::Call, kernels::sse2::StereoWidthRamp, kernels::avx2::StereoWidthRamp,
    kernels::avx512::StereoWidthRamp};

} // namespace corvale
