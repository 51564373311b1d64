// Table entries of the buffer utility kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Sets up the entries for swapping, square matrix products, the centred moving average and the
// geometric ramp. Each level namespace declares its own function per kernel, and each entry lists
// the three in level order behind its dispatcher, which the first call goes through.
YVectorKernels::SwapKernel Swap;
YVectorKernels::MultiplySquareMatricesKernel MultiplySquareMatrices;
YVectorKernels::CenteredMovingAverageKernel CenteredMovingAverage;
YVectorKernels::MultiplyGeometricRampKernel MultiplyGeometricRamp;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::SwapKernel Swap;
YVectorKernels::MultiplySquareMatricesKernel MultiplySquareMatrices;
YVectorKernels::CenteredMovingAverageKernel CenteredMovingAverage;
YVectorKernels::MultiplyGeometricRampKernel MultiplyGeometricRamp;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::SwapKernel Swap;
YVectorKernels::MultiplySquareMatricesKernel MultiplySquareMatrices;
YVectorKernels::CenteredMovingAverageKernel CenteredMovingAverage;
YVectorKernels::MultiplyGeometricRampKernel MultiplyGeometricRamp;
} // namespace kernels::avx512

// This is the single definition of a static member that the class only declares. Callers need just
// YVectorKernels.h, and a second definition in another unit would clash at link time.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SwapKernel> YVectorKernels::Swap{
    YKernelDispatcher<Swap>::Call, kernels::sse2::Swap, kernels::avx2::Swap, kernels::avx512::Swap};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MultiplySquareMatricesKernel> YVectorKernels::MultiplySquareMatrices{
    YKernelDispatcher<MultiplySquareMatrices>::Call, kernels::sse2::MultiplySquareMatrices,
    kernels::avx2::MultiplySquareMatrices, kernels::avx512::MultiplySquareMatrices};
// A slot may name another level's body, as FixedPointPositionRamp does by giving its SSE2 function
// three times. Here each level has a function of its own.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::CenteredMovingAverageKernel> YVectorKernels::CenteredMovingAverage{
    YKernelDispatcher<CenteredMovingAverage>::Call, kernels::sse2::CenteredMovingAverage,
    kernels::avx2::CenteredMovingAverage, kernels::avx512::CenteredMovingAverage};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MultiplyGeometricRampKernel> YVectorKernels::MultiplyGeometricRamp{
    YKernelDispatcher<MultiplyGeometricRamp>::Call, kernels::sse2::MultiplyGeometricRamp,
    kernels::avx2::MultiplyGeometricRamp, kernels::avx512::MultiplyGeometricRamp};

} // namespace corvale
