// Table entries of the shape renderers of types 11 to 19 (slots 15 to 23): power curves, phase
// offset, breakpoint skews, reversals and inversions. Their bodies are compiled with the oscillator
// kernels of each level (YPhaseShapeKernelBodies.inl).
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// These lines declare functions, not variables: ShapeRendererKernel is a function type, so each
// name takes its whole signature from YVectorKernels. The definitions are compiled in the SSE2
// oscillator file, in groups of four lanes, and the linker joins them to this file by namespace,
// name and parameter list. A body that is renamed there, or given other parameters, leaves an
// unresolved symbol here.
YVectorKernels::ShapeRendererKernel RenderShapeSymmetricPower;
YVectorKernels::ShapeRendererKernel RenderShapePhaseOffset;
YVectorKernels::ShapeRendererKernel RenderShapeSplitCycle;
YVectorKernels::ShapeRendererKernel RenderShapeMirrorSkew;
YVectorKernels::ShapeRendererKernel RenderShapeMirrorBend;
YVectorKernels::ShapeRendererKernel RenderShapeReverseTail;
YVectorKernels::ShapeRendererKernel RenderShapeReverseBlend;
YVectorKernels::ShapeRendererKernel RenderShapeInvertTail;
YVectorKernels::ShapeRendererKernel RenderShapeFlipAbove;
} // namespace kernels::sse2

namespace kernels::avx2
{
// The same nine names as in the SSE2 block, kept apart by the namespace alone. The AVX2 bodies use
// fused arithmetic and the lane math, where SSE2 rounds every step and calls the library per lane,
// so the last bits of a rendered shape can differ from one level to another.
YVectorKernels::ShapeRendererKernel RenderShapeSymmetricPower;
YVectorKernels::ShapeRendererKernel RenderShapePhaseOffset;
YVectorKernels::ShapeRendererKernel RenderShapeSplitCycle;
YVectorKernels::ShapeRendererKernel RenderShapeMirrorSkew;
YVectorKernels::ShapeRendererKernel RenderShapeMirrorBend;
YVectorKernels::ShapeRendererKernel RenderShapeReverseTail;
YVectorKernels::ShapeRendererKernel RenderShapeReverseBlend;
YVectorKernels::ShapeRendererKernel RenderShapeInvertTail;
YVectorKernels::ShapeRendererKernel RenderShapeFlipAbove;
} // namespace kernels::avx2

namespace kernels::avx512
{
// At this level kPhaseRound is four groups of sixteen, 64, against 8 for AVX2 and 4 for SSE2. A
// change to the shared bodies has to hold for all three values.
YVectorKernels::ShapeRendererKernel RenderShapeSymmetricPower;
YVectorKernels::ShapeRendererKernel RenderShapePhaseOffset;
YVectorKernels::ShapeRendererKernel RenderShapeSplitCycle;
YVectorKernels::ShapeRendererKernel RenderShapeMirrorSkew;
YVectorKernels::ShapeRendererKernel RenderShapeMirrorBend;
YVectorKernels::ShapeRendererKernel RenderShapeReverseTail;
YVectorKernels::ShapeRendererKernel RenderShapeReverseBlend;
YVectorKernels::ShapeRendererKernel RenderShapeInvertTail;
YVectorKernels::ShapeRendererKernel RenderShapeFlipAbove;
} // namespace kernels::avx512

// The braces fill the entry by position: dispatcher, SSE2, AVX2, AVX512. The three kernels share
// one type, so two of them swapped would still compile. Inside the initializer the bare name
// RenderShapeSymmetricPower is looked up in YVectorKernels first and means this entry itself,
// which is why the kernels carry their namespace in front.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSymmetricPower{
    YKernelDispatcher<RenderShapeSymmetricPower>::Call, kernels::sse2::RenderShapeSymmetricPower, kernels::avx2::RenderShapeSymmetricPower, kernels::avx512::RenderShapeSymmetricPower};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapePhaseOffset{
    YKernelDispatcher<RenderShapePhaseOffset>::Call, kernels::sse2::RenderShapePhaseOffset, kernels::avx2::RenderShapePhaseOffset, kernels::avx512::RenderShapePhaseOffset};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSplitCycle{
    YKernelDispatcher<RenderShapeSplitCycle>::Call, kernels::sse2::RenderShapeSplitCycle, kernels::avx2::RenderShapeSplitCycle, kernels::avx512::RenderShapeSplitCycle};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeMirrorSkew{
    YKernelDispatcher<RenderShapeMirrorSkew>::Call, kernels::sse2::RenderShapeMirrorSkew, kernels::avx2::RenderShapeMirrorSkew, kernels::avx512::RenderShapeMirrorSkew};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeMirrorBend{
    YKernelDispatcher<RenderShapeMirrorBend>::Call, kernels::sse2::RenderShapeMirrorBend, kernels::avx2::RenderShapeMirrorBend, kernels::avx512::RenderShapeMirrorBend};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeReverseTail{
    YKernelDispatcher<RenderShapeReverseTail>::Call, kernels::sse2::RenderShapeReverseTail, kernels::avx2::RenderShapeReverseTail, kernels::avx512::RenderShapeReverseTail};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeReverseBlend{
    YKernelDispatcher<RenderShapeReverseBlend>::Call, kernels::sse2::RenderShapeReverseBlend, kernels::avx2::RenderShapeReverseBlend, kernels::avx512::RenderShapeReverseBlend};
// Eighth of the nine entries, so type 18 and slot 22 when counted from type 11 in slot 15. The
// sign pass of type 18 leaves out the group of four at the AVX2 and AVX512 levels: 13 samples run
// as one group of eight and five singles, where the oscillator loop takes eight, four and one.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeInvertTail{
    YKernelDispatcher<RenderShapeInvertTail>::Call, kernels::sse2::RenderShapeInvertTail, kernels::avx2::RenderShapeInvertTail, kernels::avx512::RenderShapeInvertTail};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeFlipAbove{
    YKernelDispatcher<RenderShapeFlipAbove>::Call, kernels::sse2::RenderShapeFlipAbove, kernels::avx2::RenderShapeFlipAbove, kernels::avx512::RenderShapeFlipAbove};

} // namespace corvale
