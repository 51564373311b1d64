// Table entries of the stereo panorama kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Each of the four kernels has its own signature alias, and the same four names return in the AVX2
// and AVX-512 blocks, told apart by namespace only.
YVectorKernels::PanStereoKernel PanStereo;
YVectorKernels::PanStereoRampKernel PanStereoRamp;
YVectorKernels::PanStereoLawKernel PanStereoLaw;
YVectorKernels::PanStereoLawRampKernel PanStereoLawRamp;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::PanStereoKernel PanStereo;
YVectorKernels::PanStereoRampKernel PanStereoRamp;
YVectorKernels::PanStereoLawKernel PanStereoLaw;
YVectorKernels::PanStereoLawRampKernel PanStereoLawRamp;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::PanStereoKernel PanStereo;
YVectorKernels::PanStereoRampKernel PanStereoRamp;
YVectorKernels::PanStereoLawKernel PanStereoLaw;
YVectorKernels::PanStereoLawRampKernel PanStereoLawRamp;
} // namespace kernels::avx512

// The unqualified PanStereo given to the dispatcher is the class member being defined here; the
// level functions have to be written with their namespace to be reached at all.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::PanStereoKernel> YVectorKernels::PanStereo{
    YKernelDispatcher<PanStereo>::Call, kernels::sse2::PanStereo, kernels::avx2::PanStereo,
    kernels::avx512::PanStereo};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::PanStereoRampKernel> YVectorKernels::PanStereoRamp{
    YKernelDispatcher<PanStereoRamp>::Call, kernels::sse2::PanStereoRamp, kernels::avx2::PanStereoRamp,
    kernels::avx512::PanStereoRamp};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::PanStereoLawKernel> YVectorKernels::PanStereoLaw{
    YKernelDispatcher<PanStereoLaw>::Call, kernels::sse2::PanStereoLaw, kernels::avx2::PanStereoLaw,
    kernels::avx512::PanStereoLaw};
// Keep the levels in the order SSE2, AVX2, AVX-512. They have the same type, so a wrong order
// compiles without a complaint.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::PanStereoLawRampKernel> YVectorKernels::PanStereoLawRamp{
    YKernelDispatcher<PanStereoLawRamp>::Call, kernels::sse2::PanStereoLawRamp,
    kernels::avx2::PanStereoLawRamp, kernels::avx512::PanStereoLawRamp};

} // namespace corvale
