// Table entry of the spectral tilt kernel.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
YVectorKernels::ApplySpectralTiltKernel ApplySpectralTilt;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::ApplySpectralTiltKernel ApplySpectralTilt;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::ApplySpectralTiltKernel ApplySpectralTilt;
} // namespace kernels::avx512

CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ApplySpectralTiltKernel> YVectorKernels::ApplySpectralTilt{
    YKernelDispatcher<ApplySpectralTilt>::Call, kernels::sse2::ApplySpectralTilt, kernels::avx2::ApplySpectralTilt,
    kernels::avx512::ApplySpectralTilt};

} // namespace corvale
