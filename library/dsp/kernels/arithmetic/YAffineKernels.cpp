// Table entries of the threshold test, sign flip, fractional part, clamp and affine-map kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Connects ten callable entries of YVectorKernels to the functions that do their work, one
// function per instruction-set level. The level namespaces declare those functions, and
// YAffineKernelBodies.inl supplies them, compiled once after each level header. An entry starts
// out with its dispatcher's Call and carries the three level bodies beside it; its first call
// binds it to the body for the processor. No arithmetic happens here, so a change to what a kernel
// computes belongs in the bodies.
YVectorKernels::AnyAbsAtLeastKernel AnyAbsAtLeast;
YVectorKernels::NegateInPlaceKernel NegateInPlace;
YVectorKernels::FractionalPartKernel FractionalPart;
YVectorKernels::SubtractFromConstantKernel SubtractFromConstant;
YVectorKernels::ClampKernel Clamp;
YVectorKernels::BoundSamplesKernel BoundSamples;
YVectorKernels::BoundSamplesPairKernel BoundSamplesPair;
YVectorKernels::OffsetThenScaleKernel OffsetThenScale;
YVectorKernels::OffsetScaleClampKernel OffsetScaleClamp;
YVectorKernels::ScaleThenOffsetKernel ScaleThenOffset;
} // namespace kernels::sse2

namespace kernels::avx2
{
// The same ten names as in kernels::sse2 can coexist because the namespace is part of each linked
// symbol. Without it, the three compilations of one body file would define the same functions
// three times over.
YVectorKernels::AnyAbsAtLeastKernel AnyAbsAtLeast;
YVectorKernels::NegateInPlaceKernel NegateInPlace;
YVectorKernels::FractionalPartKernel FractionalPart;
YVectorKernels::SubtractFromConstantKernel SubtractFromConstant;
YVectorKernels::ClampKernel Clamp;
YVectorKernels::BoundSamplesKernel BoundSamples;
YVectorKernels::BoundSamplesPairKernel BoundSamplesPair;
YVectorKernels::OffsetThenScaleKernel OffsetThenScale;
YVectorKernels::OffsetScaleClampKernel OffsetScaleClamp;
YVectorKernels::ScaleThenOffsetKernel ScaleThenOffset;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::AnyAbsAtLeastKernel AnyAbsAtLeast;
YVectorKernels::NegateInPlaceKernel NegateInPlace;
YVectorKernels::FractionalPartKernel FractionalPart;
YVectorKernels::SubtractFromConstantKernel SubtractFromConstant;
YVectorKernels::ClampKernel Clamp;
YVectorKernels::BoundSamplesKernel BoundSamples;
YVectorKernels::BoundSamplesPairKernel BoundSamplesPair;
YVectorKernels::OffsetThenScaleKernel OffsetThenScale;
YVectorKernels::OffsetScaleClampKernel OffsetScaleClamp;
YVectorKernels::ScaleThenOffsetKernel ScaleThenOffset;
} // namespace kernels::avx512

// The slots go by position: the dispatcher first, then SSE2, AVX2 and AVX-512. The three bodies
// have one type, so exchanging two of them still compiles, and a processor could then be given a
// body whose instructions it cannot execute.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::AnyAbsAtLeastKernel> YVectorKernels::AnyAbsAtLeast{
    YKernelDispatcher<AnyAbsAtLeast>::Call, kernels::sse2::AnyAbsAtLeast, kernels::avx2::AnyAbsAtLeast, kernels::avx512::AnyAbsAtLeast};
// Inside the initializer of a static member, names are looked up in its class first. The bare
// NegateInPlace passed to YKernelDispatcher is therefore this entry itself, while the bodies need
// their kernels:: prefix to be found at all.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::NegateInPlaceKernel> YVectorKernels::NegateInPlace{
    YKernelDispatcher<NegateInPlace>::Call, kernels::sse2::NegateInPlace, kernels::avx2::NegateInPlace, kernels::avx512::NegateInPlace};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::FractionalPartKernel> YVectorKernels::FractionalPart{
    YKernelDispatcher<FractionalPart>::Call, kernels::sse2::FractionalPart, kernels::avx2::FractionalPart, kernels::avx512::FractionalPart};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SubtractFromConstantKernel> YVectorKernels::SubtractFromConstant{
    YKernelDispatcher<SubtractFromConstant>::Call, kernels::sse2::SubtractFromConstant, kernels::avx2::SubtractFromConstant, kernels::avx512::SubtractFromConstant};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ClampKernel> YVectorKernels::Clamp{
    YKernelDispatcher<Clamp>::Call, kernels::sse2::Clamp, kernels::avx2::Clamp, kernels::avx512::Clamp};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::BoundSamplesKernel> YVectorKernels::BoundSamples{
    YKernelDispatcher<BoundSamples>::Call, kernels::sse2::BoundSamples, kernels::avx2::BoundSamples, kernels::avx512::BoundSamples};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::BoundSamplesPairKernel> YVectorKernels::BoundSamplesPair{
    YKernelDispatcher<BoundSamplesPair>::Call, kernels::sse2::BoundSamplesPair, kernels::avx2::BoundSamplesPair,
    kernels::avx512::BoundSamplesPair};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::OffsetThenScaleKernel> YVectorKernels::OffsetThenScale{
    YKernelDispatcher<OffsetThenScale>::Call, kernels::sse2::OffsetThenScale, kernels::avx2::OffsetThenScale, kernels::avx512::OffsetThenScale};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::OffsetScaleClampKernel> YVectorKernels::OffsetScaleClamp{
    YKernelDispatcher<OffsetScaleClamp>::Call, kernels::sse2::OffsetScaleClamp, kernels::avx2::OffsetScaleClamp, kernels::avx512::OffsetScaleClamp};
// OffsetThenScale and ScaleThenOffset have separate type names, but an alias adds no type of its
// own: the compiler rejects a body in the wrong entry only where the parameters or result differ.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ScaleThenOffsetKernel> YVectorKernels::ScaleThenOffset{
    YKernelDispatcher<ScaleThenOffset>::Call, kernels::sse2::ScaleThenOffset, kernels::avx2::ScaleThenOffset, kernels::avx512::ScaleThenOffset};

} // namespace corvale
