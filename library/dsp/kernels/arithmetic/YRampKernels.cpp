// Table entries of the ramp kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Offers the three ramp kernels as YVectorKernels entries, each holding a dispatcher and one body
// for each of the three levels, with the choice between them made at the first call.
YVectorKernels::FillRampKernel FillRamp;
YVectorKernels::MultiplyByRampKernel MultiplyByRamp;
YVectorKernels::AddScaledByRampKernel AddScaledByRamp;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::FillRampKernel FillRamp;
YVectorKernels::MultiplyByRampKernel MultiplyByRamp;
YVectorKernels::AddScaledByRampKernel AddScaledByRamp;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::FillRampKernel FillRamp;
YVectorKernels::MultiplyByRampKernel MultiplyByRamp;
YVectorKernels::AddScaledByRampKernel AddScaledByRamp;
} // namespace kernels::avx512

// Naming the AVX-512 body here only takes its address, which any processor can do. Its
// instructions matter only once it is called, so the choice can wait until run time and this unit
// needs no level header.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::FillRampKernel> YVectorKernels::FillRamp{
    YKernelDispatcher<FillRamp>::Call, kernels::sse2::FillRamp, kernels::avx2::FillRamp, kernels::avx512::FillRamp};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MultiplyByRampKernel> YVectorKernels::MultiplyByRamp{
    YKernelDispatcher<MultiplyByRamp>::Call, kernels::sse2::MultiplyByRamp, kernels::avx2::MultiplyByRamp, kernels::avx512::MultiplyByRamp};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::AddScaledByRampKernel> YVectorKernels::AddScaledByRamp{
    YKernelDispatcher<AddScaledByRamp>::Call, kernels::sse2::AddScaledByRamp, kernels::avx2::AddScaledByRamp, kernels::avx512::AddScaledByRamp};

} // namespace corvale
