// Table entries of the double-precision elementwise kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Makes the double-precision kernels callable through YVectorKernels, each entry choosing among an
// SSE2, an AVX2 and an AVX-512 body when it is first called. Ten entries rest on seven kernel
// types, because the affine, pairs and unary types each serve two kernels. For those three pairs
// the compiler cannot tell one kernel's functions from the other's, so the names in the
// declarations and in the entries have to agree by hand.
YVectorKernels::NegateInPlaceDoubleKernel NegateInPlaceDouble;
YVectorKernels::FillRampDoubleKernel FillRampDouble;
YVectorKernels::ClampDoubleKernel ClampDouble;
YVectorKernels::AffineDoubleKernel OffsetThenScaleDouble;
YVectorKernels::AffineDoubleKernel ScaleThenOffsetDouble;
YVectorKernels::PairsDoubleKernel Normalize2DDouble;
YVectorKernels::PairsDoubleKernel Rotate90Double;
YVectorKernels::UnaryDoubleKernel CubeDouble;
YVectorKernels::UnaryDoubleKernel FourthPowerDouble;
YVectorKernels::SwapDoubleKernel SwapDouble;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::NegateInPlaceDoubleKernel NegateInPlaceDouble;
YVectorKernels::FillRampDoubleKernel FillRampDouble;
YVectorKernels::ClampDoubleKernel ClampDouble;
YVectorKernels::AffineDoubleKernel OffsetThenScaleDouble;
YVectorKernels::AffineDoubleKernel ScaleThenOffsetDouble;
YVectorKernels::PairsDoubleKernel Normalize2DDouble;
YVectorKernels::PairsDoubleKernel Rotate90Double;
YVectorKernels::UnaryDoubleKernel CubeDouble;
YVectorKernels::UnaryDoubleKernel FourthPowerDouble;
YVectorKernels::SwapDoubleKernel SwapDouble;
} // namespace kernels::avx2

namespace kernels::avx512
{
// Each of these lines declares a function through its type, a form that cannot carry a body, so
// the definition has to write its parameters out. If they drift from the kernel type, the compiler
// takes the definition for an unrelated overload, and the mistake shows only when the link finds
// no function for the entry's slot.
YVectorKernels::NegateInPlaceDoubleKernel NegateInPlaceDouble;
YVectorKernels::FillRampDoubleKernel FillRampDouble;
YVectorKernels::ClampDoubleKernel ClampDouble;
YVectorKernels::AffineDoubleKernel OffsetThenScaleDouble;
YVectorKernels::AffineDoubleKernel ScaleThenOffsetDouble;
YVectorKernels::PairsDoubleKernel Normalize2DDouble;
YVectorKernels::PairsDoubleKernel Rotate90Double;
YVectorKernels::UnaryDoubleKernel CubeDouble;
YVectorKernels::UnaryDoubleKernel FourthPowerDouble;
YVectorKernels::SwapDoubleKernel SwapDouble;
} // namespace kernels::avx512

CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::NegateInPlaceDoubleKernel> YVectorKernels::NegateInPlaceDouble{
    YKernelDispatcher<NegateInPlaceDouble>::Call, kernels::sse2::NegateInPlaceDouble,
    kernels::avx2::NegateInPlaceDouble, kernels::avx512::NegateInPlaceDouble};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::FillRampDoubleKernel> YVectorKernels::FillRampDouble{
    YKernelDispatcher<FillRampDouble>::Call, kernels::sse2::FillRampDouble, kernels::avx2::FillRampDouble,
    kernels::avx512::FillRampDouble};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ClampDoubleKernel> YVectorKernels::ClampDouble{
    YKernelDispatcher<ClampDouble>::Call, kernels::sse2::ClampDouble, kernels::avx2::ClampDouble,
    kernels::avx512::ClampDouble};
// AffineDoubleKernel fixes the parameters but not the order of the two steps. That order lives in
// the body alone, so a ScaleThenOffsetDouble body placed here would compile and change results
// without any diagnostic.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::AffineDoubleKernel> YVectorKernels::OffsetThenScaleDouble{
    YKernelDispatcher<OffsetThenScaleDouble>::Call, kernels::sse2::OffsetThenScaleDouble,
    kernels::avx2::OffsetThenScaleDouble, kernels::avx512::OffsetThenScaleDouble};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::AffineDoubleKernel> YVectorKernels::ScaleThenOffsetDouble{
    YKernelDispatcher<ScaleThenOffsetDouble>::Call, kernels::sse2::ScaleThenOffsetDouble,
    kernels::avx2::ScaleThenOffsetDouble, kernels::avx512::ScaleThenOffsetDouble};
// The dispatcher argument matters as much as the bodies. With Rotate90Double written there, the
// types would still match, and calls to this entry would start in the other entry's dispatcher.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::PairsDoubleKernel> YVectorKernels::Normalize2DDouble{
    YKernelDispatcher<Normalize2DDouble>::Call, kernels::sse2::Normalize2DDouble,
    kernels::avx2::Normalize2DDouble, kernels::avx512::Normalize2DDouble};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::PairsDoubleKernel> YVectorKernels::Rotate90Double{
    YKernelDispatcher<Rotate90Double>::Call, kernels::sse2::Rotate90Double, kernels::avx2::Rotate90Double,
    kernels::avx512::Rotate90Double};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::UnaryDoubleKernel> YVectorKernels::CubeDouble{
    YKernelDispatcher<CubeDouble>::Call, kernels::sse2::CubeDouble, kernels::avx2::CubeDouble,
    kernels::avx512::CubeDouble};
// An entry copied from CubeDouble has five names to change: the member, the dispatcher argument
// and the three bodies. The kernel type stays the same, so a name left behind is not reported.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::UnaryDoubleKernel> YVectorKernels::FourthPowerDouble{
    YKernelDispatcher<FourthPowerDouble>::Call, kernels::sse2::FourthPowerDouble,
    kernels::avx2::FourthPowerDouble, kernels::avx512::FourthPowerDouble};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SwapDoubleKernel> YVectorKernels::SwapDouble{
    YKernelDispatcher<SwapDouble>::Call, kernels::sse2::SwapDouble, kernels::avx2::SwapDouble,
    kernels::avx512::SwapDouble};

} // namespace corvale
