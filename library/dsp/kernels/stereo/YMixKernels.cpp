// Table entries of the gain, mix and interpolation kernels.
#include "dsp/kernels/YVectorKernels.h"
#include "dsp/kernels/stereo/YInterpolationKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// AddScaledProduct takes its signature from the MultiplyScaledKernel alias, not from one of its
// own name, so changing that alias changes this kernel at the three levels and in its table entry.
YVectorKernels::MultiplyScaledKernel AddScaledProduct;
YVectorKernels::WeightedSumKernel WeightedSum;
YVectorKernels::WeightedSumInPlaceKernel WeightedSumInPlace;
YVectorKernels::WeightedSumPerSampleKernel WeightedSumPerSample;
YVectorKernels::WeightedSumPerSampleInPlaceKernel WeightedSumPerSampleInPlace;
YVectorKernels::WeightedSumRampedKernel WeightedSumRamped;
YVectorKernels::InterpolatePerSampleKernel InterpolatePerSample;
YVectorKernels::AddInPlaceKernel AddInPlace;
YVectorKernels::AllpassLineKernel AllpassLine;
// HermiteTapsKernel is a function type, so this line declares a function and creates no variable.
// The definition has to be compiled into this namespace, because the table entry takes the
// function's address and the link fails without it.
YInterpolationKernels::HermiteTapsKernel HermiteTaps;
} // namespace kernels::sse2

namespace kernels::avx2
{
// The names and signatures repeat those of the SSE2 block. The namespace alone keeps the levels
// apart, which lets the builds of one kernel live in the same program without colliding.
YVectorKernels::MultiplyScaledKernel AddScaledProduct;
YVectorKernels::WeightedSumKernel WeightedSum;
YVectorKernels::WeightedSumInPlaceKernel WeightedSumInPlace;
YVectorKernels::WeightedSumPerSampleKernel WeightedSumPerSample;
YVectorKernels::WeightedSumPerSampleInPlaceKernel WeightedSumPerSampleInPlace;
YVectorKernels::WeightedSumRampedKernel WeightedSumRamped;
YVectorKernels::InterpolatePerSampleKernel InterpolatePerSample;
YVectorKernels::AddInPlaceKernel AddInPlace;
YVectorKernels::AllpassLineKernel AllpassLine;
YInterpolationKernels::HermiteTapsKernel HermiteTaps;
} // namespace kernels::avx2

namespace kernels::avx512
{
// A kernel added here needs its counterpart in the two blocks above, since each entry below names
// a function from all three levels.
YVectorKernels::MultiplyScaledKernel AddScaledProduct;
YVectorKernels::WeightedSumKernel WeightedSum;
YVectorKernels::WeightedSumInPlaceKernel WeightedSumInPlace;
YVectorKernels::WeightedSumPerSampleKernel WeightedSumPerSample;
YVectorKernels::WeightedSumPerSampleInPlaceKernel WeightedSumPerSampleInPlace;
YVectorKernels::WeightedSumRampedKernel WeightedSumRamped;
YVectorKernels::InterpolatePerSampleKernel InterpolatePerSample;
YVectorKernels::AddInPlaceKernel AddInPlace;
YVectorKernels::AllpassLineKernel AllpassLine;
YInterpolationKernels::HermiteTapsKernel HermiteTaps;
} // namespace kernels::avx512

// The initialiser order is the dispatcher's Call, then SSE2, AVX2 and AVX-512. The level functions
// share one type, so the compiler accepts two of them swapped, and a swap could run instructions
// the processor lacks. The bare name in the template argument is looked up in the class, as in any
// static member's initialiser, so it means this entry and not a level function.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MultiplyScaledKernel> YVectorKernels::AddScaledProduct{
    YKernelDispatcher<AddScaledProduct>::Call, kernels::sse2::AddScaledProduct, kernels::avx2::AddScaledProduct, kernels::avx512::AddScaledProduct};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::WeightedSumKernel> YVectorKernels::WeightedSum{
    YKernelDispatcher<WeightedSum>::Call, kernels::sse2::WeightedSum, kernels::avx2::WeightedSum, kernels::avx512::WeightedSum};
// The in-place form has its own alias and its own entry, so it is dispatched separately from
// WeightedSum.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::WeightedSumInPlaceKernel> YVectorKernels::WeightedSumInPlace{
    YKernelDispatcher<WeightedSumInPlace>::Call, kernels::sse2::WeightedSumInPlace, kernels::avx2::WeightedSumInPlace, kernels::avx512::WeightedSumInPlace};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::WeightedSumPerSampleKernel> YVectorKernels::WeightedSumPerSample{
    YKernelDispatcher<WeightedSumPerSample>::Call, kernels::sse2::WeightedSumPerSample, kernels::avx2::WeightedSumPerSample, kernels::avx512::WeightedSumPerSample};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::WeightedSumPerSampleInPlaceKernel> YVectorKernels::WeightedSumPerSampleInPlace{
    YKernelDispatcher<WeightedSumPerSampleInPlace>::Call, kernels::sse2::WeightedSumPerSampleInPlace, kernels::avx2::WeightedSumPerSampleInPlace, kernels::avx512::WeightedSumPerSampleInPlace};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::WeightedSumRampedKernel> YVectorKernels::WeightedSumRamped{
    YKernelDispatcher<WeightedSumRamped>::Call, kernels::sse2::WeightedSumRamped, kernels::avx2::WeightedSumRamped, kernels::avx512::WeightedSumRamped};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::InterpolatePerSampleKernel> YVectorKernels::InterpolatePerSample{
    YKernelDispatcher<InterpolatePerSample>::Call, kernels::sse2::InterpolatePerSample, kernels::avx2::InterpolatePerSample, kernels::avx512::InterpolatePerSample};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::AddInPlaceKernel> YVectorKernels::AddInPlace{
    YKernelDispatcher<AddInPlace>::Call, kernels::sse2::AddInPlace, kernels::avx2::AddInPlace, kernels::avx512::AddInPlace};

CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::AllpassLineKernel> YVectorKernels::AllpassLine{
    YKernelDispatcher<AllpassLine>::Call, kernels::sse2::AllpassLine, kernels::avx2::AllpassLine,
    kernels::avx512::AllpassLine};
// This entry belongs to YInterpolationKernels, so the bare HermiteTaps resolves in that class,
// while its level functions share the namespaces of the YVectorKernels ones.
CORVALE_KERNEL_ENTRY YKernelEntry<YInterpolationKernels::HermiteTapsKernel> YInterpolationKernels::HermiteTaps{
    YKernelDispatcher<HermiteTaps>::Call, kernels::sse2::HermiteTaps, kernels::avx2::HermiteTaps,
    kernels::avx512::HermiteTaps};

} // namespace corvale
