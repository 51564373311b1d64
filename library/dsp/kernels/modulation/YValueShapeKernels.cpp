// Table entries of the shape renderers of types 20 to 29 (slots 24 to 33).
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Ten functions for the ten types 20 to 29. The slot is the type plus four, as for the phase
// shapes, so type 20 lands in slot 24, directly after the last phase shape in slot 23. No level
// header is needed here, because the file takes the addresses of these functions and holds no
// vector code of its own.
YVectorKernels::ShapeRendererKernel RenderShapeClipBelow;
YVectorKernels::ShapeRendererKernel RenderShapeGate;
YVectorKernels::ShapeRendererKernel RenderShapeAmplitudePower;
YVectorKernels::ShapeRendererKernel RenderShapePhaseSteps;
YVectorKernels::ShapeRendererKernel RenderShapeOffsetRing;
YVectorKernels::ShapeRendererKernel RenderShapeReverseRing;
YVectorKernels::ShapeRendererKernel RenderShapeSelfWaveshape;
YVectorKernels::ShapeRendererKernel RenderShapeSelfWaveshapeTwice;
YVectorKernels::ShapeRendererKernel RenderShapeSelfModulate;
YVectorKernels::ShapeRendererKernel RenderShapeSelfModulateTwice;
} // namespace kernels::sse2

namespace kernels::avx2
{
// The namespace has to match the one of the level file, corvale::kernels::avx2, and has to be a
// named one. The loop helpers there sit in an unnamed namespace inside it and are private to their
// file; a kernel placed among them could not be reached from this table.
YVectorKernels::ShapeRendererKernel RenderShapeClipBelow;
YVectorKernels::ShapeRendererKernel RenderShapeGate;
YVectorKernels::ShapeRendererKernel RenderShapeAmplitudePower;
YVectorKernels::ShapeRendererKernel RenderShapePhaseSteps;
YVectorKernels::ShapeRendererKernel RenderShapeOffsetRing;
YVectorKernels::ShapeRendererKernel RenderShapeReverseRing;
YVectorKernels::ShapeRendererKernel RenderShapeSelfWaveshape;
YVectorKernels::ShapeRendererKernel RenderShapeSelfWaveshapeTwice;
YVectorKernels::ShapeRendererKernel RenderShapeSelfModulate;
YVectorKernels::ShapeRendererKernel RenderShapeSelfModulateTwice;
} // namespace kernels::avx2

namespace kernels::avx512
{
// The three oscillator level files include the same YValueShapeKernelBodies.inl and set their own
// constants and loop helpers before it. An edit to that text therefore reaches SSE2, AVX2 and
// AVX512 together, and has to work both with and without the vector math.
YVectorKernels::ShapeRendererKernel RenderShapeClipBelow;
YVectorKernels::ShapeRendererKernel RenderShapeGate;
YVectorKernels::ShapeRendererKernel RenderShapeAmplitudePower;
YVectorKernels::ShapeRendererKernel RenderShapePhaseSteps;
YVectorKernels::ShapeRendererKernel RenderShapeOffsetRing;
YVectorKernels::ShapeRendererKernel RenderShapeReverseRing;
YVectorKernels::ShapeRendererKernel RenderShapeSelfWaveshape;
YVectorKernels::ShapeRendererKernel RenderShapeSelfWaveshapeTwice;
YVectorKernels::ShapeRendererKernel RenderShapeSelfModulate;
YVectorKernels::ShapeRendererKernel RenderShapeSelfModulateTwice;
} // namespace kernels::avx512

// The dispatcher takes the entry as its template argument, so each entry gets a Call function of
// its own. That the entry is named inside its own initializer is allowed: it is a static object,
// and its identity is fixed before its value is set.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeClipBelow{
    YKernelDispatcher<RenderShapeClipBelow>::Call, kernels::sse2::RenderShapeClipBelow, kernels::avx2::RenderShapeClipBelow, kernels::avx512::RenderShapeClipBelow};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeGate{
    YKernelDispatcher<RenderShapeGate>::Call, kernels::sse2::RenderShapeGate, kernels::avx2::RenderShapeGate, kernels::avx512::RenderShapeGate};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeAmplitudePower{
    YKernelDispatcher<RenderShapeAmplitudePower>::Call, kernels::sse2::RenderShapeAmplitudePower, kernels::avx2::RenderShapeAmplitudePower, kernels::avx512::RenderShapeAmplitudePower};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapePhaseSteps{
    YKernelDispatcher<RenderShapePhaseSteps>::Call, kernels::sse2::RenderShapePhaseSteps, kernels::avx2::RenderShapePhaseSteps, kernels::avx512::RenderShapePhaseSteps};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeOffsetRing{
    YKernelDispatcher<RenderShapeOffsetRing>::Call, kernels::sse2::RenderShapeOffsetRing, kernels::avx2::RenderShapeOffsetRing, kernels::avx512::RenderShapeOffsetRing};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeReverseRing{
    YKernelDispatcher<RenderShapeReverseRing>::Call, kernels::sse2::RenderShapeReverseRing, kernels::avx2::RenderShapeReverseRing, kernels::avx512::RenderShapeReverseRing};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSelfWaveshape{
    YKernelDispatcher<RenderShapeSelfWaveshape>::Call, kernels::sse2::RenderShapeSelfWaveshape, kernels::avx2::RenderShapeSelfWaveshape, kernels::avx512::RenderShapeSelfWaveshape};
// The Twice form is a function and an entry of its own, with the same type as
// RenderShapeSelfWaveshape. A row that names the shorter function by mistake compiles without a
// warning from the type system, so compare all four names in the row with the entry's name.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSelfWaveshapeTwice{
    YKernelDispatcher<RenderShapeSelfWaveshapeTwice>::Call, kernels::sse2::RenderShapeSelfWaveshapeTwice, kernels::avx2::RenderShapeSelfWaveshapeTwice, kernels::avx512::RenderShapeSelfWaveshapeTwice};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSelfModulate{
    YKernelDispatcher<RenderShapeSelfModulate>::Call, kernels::sse2::RenderShapeSelfModulate, kernels::avx2::RenderShapeSelfModulate, kernels::avx512::RenderShapeSelfModulate};
// A further type after this one would need a member in YVectorKernels, a declaration in each of
// the three level blocks, a body that compiles at each level, and an entry here.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSelfModulateTwice{
    YKernelDispatcher<RenderShapeSelfModulateTwice>::Call, kernels::sse2::RenderShapeSelfModulateTwice, kernels::avx2::RenderShapeSelfModulateTwice, kernels::avx512::RenderShapeSelfModulateTwice};

} // namespace corvale
