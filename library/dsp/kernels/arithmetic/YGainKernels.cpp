// Table entries of the gain, product and two-destination kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Publishes the gain and product kernels, including those that write two destinations, as entries
// that settle on one body per processor at their first call. The bodies come from
// YGainKernelBodies.inl, which the SSE2, AVX2 and AVX-512 units each compile behind their own
// level header. The entries at the end take the addresses of the functions declared here, which
// ties all three levels into the program whatever processor it runs on.
YVectorKernels::AddScaledKernel AddScaled;
YVectorKernels::AddScaledSourcesKernel AddScaledSources;
YVectorKernels::ScaleIntoTwoKernel ScaleIntoTwo;
YVectorKernels::ScaleIntoTwoKernel AddScaledIntoTwo;
YVectorKernels::MultiplyIntoTwoKernel MultiplyIntoTwo;
YVectorKernels::MultiplyIntoTwoKernel AddProductIntoTwo;
YVectorKernels::MultiplyScaledKernel MultiplyScaled;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::AddScaledKernel AddScaled;
YVectorKernels::AddScaledSourcesKernel AddScaledSources;
YVectorKernels::ScaleIntoTwoKernel ScaleIntoTwo;
YVectorKernels::ScaleIntoTwoKernel AddScaledIntoTwo;
YVectorKernels::MultiplyIntoTwoKernel MultiplyIntoTwo;
YVectorKernels::MultiplyIntoTwoKernel AddProductIntoTwo;
YVectorKernels::MultiplyScaledKernel MultiplyScaled;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::AddScaledKernel AddScaled;
YVectorKernels::AddScaledSourcesKernel AddScaledSources;
YVectorKernels::ScaleIntoTwoKernel ScaleIntoTwo;
// Has the type of ScaleIntoTwo, as AddProductIntoTwo has that of MultiplyIntoTwo. The type tells
// only which arguments are passed, so what sets the two kernels of a pair apart rests wholly on
// the function each name leads to.
YVectorKernels::ScaleIntoTwoKernel AddScaledIntoTwo;
YVectorKernels::MultiplyIntoTwoKernel MultiplyIntoTwo;
YVectorKernels::MultiplyIntoTwoKernel AddProductIntoTwo;
YVectorKernels::MultiplyScaledKernel MultiplyScaled;
} // namespace kernels::avx512

// AddScaled's bodies also serve CombineAddBuffer (the same operation).
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::AddScaledKernel> YVectorKernels::AddScaled{
    YKernelDispatcher<AddScaled>::Call, kernels::sse2::AddScaled, kernels::avx2::AddScaled, kernels::avx512::AddScaled};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::AddScaledSourcesKernel> YVectorKernels::AddScaledSources{
    YKernelDispatcher<AddScaledSources>::Call, kernels::sse2::AddScaledSources, kernels::avx2::AddScaledSources,
    kernels::avx512::AddScaledSources};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ScaleIntoTwoKernel> YVectorKernels::ScaleIntoTwo{
    YKernelDispatcher<ScaleIntoTwo>::Call, kernels::sse2::ScaleIntoTwo, kernels::avx2::ScaleIntoTwo, kernels::avx512::ScaleIntoTwo};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ScaleIntoTwoKernel> YVectorKernels::AddScaledIntoTwo{
    YKernelDispatcher<AddScaledIntoTwo>::Call, kernels::sse2::AddScaledIntoTwo, kernels::avx2::AddScaledIntoTwo, kernels::avx512::AddScaledIntoTwo};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MultiplyIntoTwoKernel> YVectorKernels::MultiplyIntoTwo{
    YKernelDispatcher<MultiplyIntoTwo>::Call, kernels::sse2::MultiplyIntoTwo, kernels::avx2::MultiplyIntoTwo, kernels::avx512::MultiplyIntoTwo};
// A new parameter for this kernel cannot be added to MultiplyIntoTwoKernel alone: MultiplyIntoTwo
// uses the same type, so its bodies and callers at every level would have to follow, or this
// kernel would need a type of its own.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MultiplyIntoTwoKernel> YVectorKernels::AddProductIntoTwo{
    YKernelDispatcher<AddProductIntoTwo>::Call, kernels::sse2::AddProductIntoTwo, kernels::avx2::AddProductIntoTwo, kernels::avx512::AddProductIntoTwo};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MultiplyScaledKernel> YVectorKernels::MultiplyScaled{
    YKernelDispatcher<MultiplyScaled>::Call, kernels::sse2::MultiplyScaled, kernels::avx2::MultiplyScaled, kernels::avx512::MultiplyScaled};

} // namespace corvale
