// Table entries of the stereo panorama kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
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

constinit YKernelEntry<YVectorKernels::PanStereoKernel> YVectorKernels::PanStereo{
    YKernelDispatcher<PanStereo>::Call, kernels::sse2::PanStereo, kernels::avx2::PanStereo,
    kernels::avx512::PanStereo};
constinit YKernelEntry<YVectorKernels::PanStereoRampKernel> YVectorKernels::PanStereoRamp{
    YKernelDispatcher<PanStereoRamp>::Call, kernels::sse2::PanStereoRamp, kernels::avx2::PanStereoRamp,
    kernels::avx512::PanStereoRamp};
constinit YKernelEntry<YVectorKernels::PanStereoLawKernel> YVectorKernels::PanStereoLaw{
    YKernelDispatcher<PanStereoLaw>::Call, kernels::sse2::PanStereoLaw, kernels::avx2::PanStereoLaw,
    kernels::avx512::PanStereoLaw};
constinit YKernelEntry<YVectorKernels::PanStereoLawRampKernel> YVectorKernels::PanStereoLawRamp{
    YKernelDispatcher<PanStereoLawRamp>::Call, kernels::sse2::PanStereoLawRamp,
    kernels::avx2::PanStereoLawRamp, kernels::avx512::PanStereoLawRamp};

} // namespace corvale
