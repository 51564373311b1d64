// Table entries of the oscillator and wavetable kernels (slots 0 to 14 of the shape family) and the
// shape switch that routes a generator shape type to its renderer.
#include "dsp/kernels/YVectorKernels.h"

#include <array>

namespace corvale
{

namespace kernels::sse2
{
// Binds the table readers, the phase ramp, the table oscillators and ten shape renderers to their
// bodies for three instruction levels, and picks a renderer from a shape type at run time.
// RenderGeneratorShape sends type 0 to a plain table read and looks the other types up in an array
// of entries. Each path ends in an entry, so binding to the processor happens at the first call of
// that kernel, whichever way it is reached.
YVectorKernels::WavetableReadKernel WavetableReadLinear;
YVectorKernels::WavetableReadKernel WavetableReadCubic;
YVectorKernels::PhaseRampKernel GeneratePhaseRamp;
YVectorKernels::OscillateTableKernel OscillateTableLinear;
YVectorKernels::OscillateTableKernel OscillateTableCubic;
// The ten renderers from here on serve shape types 1 to 10 in this order. They share one
// signature, which is what lets a single array hold them all.
YVectorKernels::ShapeRendererKernel RenderShapeSkew;
YVectorKernels::ShapeRendererKernel RenderShapeBend;
YVectorKernels::ShapeRendererKernel RenderShapeCompress;
YVectorKernels::ShapeRendererKernel RenderShapeSync;
YVectorKernels::ShapeRendererKernel RenderShapeSyncTukey;
YVectorKernels::ShapeRendererKernel RenderShapeSyncHann;
YVectorKernels::ShapeRendererKernel RenderShapeSyncRing;
YVectorKernels::ShapeRendererKernel RenderShapeSweep;
YVectorKernels::ShapeRendererKernel RenderShapeSweepTukey;
YVectorKernels::ShapeRendererKernel RenderShapeSweepHann;
} // namespace kernels::sse2

namespace kernels::avx2
{
// The same fifteen names as at the sse2 level. A name left out of one namespace would stop the
// entry below from compiling.
YVectorKernels::WavetableReadKernel WavetableReadLinear;
YVectorKernels::WavetableReadKernel WavetableReadCubic;
YVectorKernels::PhaseRampKernel GeneratePhaseRamp;
YVectorKernels::OscillateTableKernel OscillateTableLinear;
YVectorKernels::OscillateTableKernel OscillateTableCubic;
YVectorKernels::ShapeRendererKernel RenderShapeSkew;
YVectorKernels::ShapeRendererKernel RenderShapeBend;
YVectorKernels::ShapeRendererKernel RenderShapeCompress;
YVectorKernels::ShapeRendererKernel RenderShapeSync;
YVectorKernels::ShapeRendererKernel RenderShapeSyncTukey;
YVectorKernels::ShapeRendererKernel RenderShapeSyncHann;
YVectorKernels::ShapeRendererKernel RenderShapeSyncRing;
YVectorKernels::ShapeRendererKernel RenderShapeSweep;
YVectorKernels::ShapeRendererKernel RenderShapeSweepTukey;
YVectorKernels::ShapeRendererKernel RenderShapeSweepHann;
} // namespace kernels::avx2

namespace kernels::avx512
{
// These bodies are reached only through the third slot of an entry, so declaring them asks nothing
// of the processor by itself.
YVectorKernels::WavetableReadKernel WavetableReadLinear;
YVectorKernels::WavetableReadKernel WavetableReadCubic;
YVectorKernels::PhaseRampKernel GeneratePhaseRamp;
YVectorKernels::OscillateTableKernel OscillateTableLinear;
YVectorKernels::OscillateTableKernel OscillateTableCubic;
YVectorKernels::ShapeRendererKernel RenderShapeSkew;
YVectorKernels::ShapeRendererKernel RenderShapeBend;
YVectorKernels::ShapeRendererKernel RenderShapeCompress;
YVectorKernels::ShapeRendererKernel RenderShapeSync;
YVectorKernels::ShapeRendererKernel RenderShapeSyncTukey;
YVectorKernels::ShapeRendererKernel RenderShapeSyncHann;
YVectorKernels::ShapeRendererKernel RenderShapeSyncRing;
YVectorKernels::ShapeRendererKernel RenderShapeSweep;
YVectorKernels::ShapeRendererKernel RenderShapeSweepTukey;
YVectorKernels::ShapeRendererKernel RenderShapeSweepHann;
} // namespace kernels::avx512

// Linear and cubic reading are separate entries with the same signature, so the choice is made
// once per block by the caller and not inside the kernel's parameters.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::WavetableReadKernel> YVectorKernels::WavetableReadLinear{
    YKernelDispatcher<WavetableReadLinear>::Call, kernels::sse2::WavetableReadLinear, kernels::avx2::WavetableReadLinear, kernels::avx512::WavetableReadLinear};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::WavetableReadKernel> YVectorKernels::WavetableReadCubic{
    YKernelDispatcher<WavetableReadCubic>::Call, kernels::sse2::WavetableReadCubic, kernels::avx2::WavetableReadCubic, kernels::avx512::WavetableReadCubic};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::PhaseRampKernel> YVectorKernels::GeneratePhaseRamp{
    YKernelDispatcher<GeneratePhaseRamp>::Call, kernels::sse2::GeneratePhaseRamp, kernels::avx2::GeneratePhaseRamp, kernels::avx512::GeneratePhaseRamp};
// The table oscillators also come as a linear and a cubic entry. RenderGeneratorShape does not use
// them; it works from a phase buffer that the caller supplies.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::OscillateTableKernel> YVectorKernels::OscillateTableLinear{
    YKernelDispatcher<OscillateTableLinear>::Call, kernels::sse2::OscillateTableLinear, kernels::avx2::OscillateTableLinear, kernels::avx512::OscillateTableLinear};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::OscillateTableKernel> YVectorKernels::OscillateTableCubic{
    YKernelDispatcher<OscillateTableCubic>::Call, kernels::sse2::OscillateTableCubic, kernels::avx2::OscillateTableCubic, kernels::avx512::OscillateTableCubic};
// First of the shape entries. Here cubic is an argument of the renderer, so one entry covers both
// ways of reading the table.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSkew{
    YKernelDispatcher<RenderShapeSkew>::Call, kernels::sse2::RenderShapeSkew, kernels::avx2::RenderShapeSkew, kernels::avx512::RenderShapeSkew};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeBend{
    YKernelDispatcher<RenderShapeBend>::Call, kernels::sse2::RenderShapeBend, kernels::avx2::RenderShapeBend, kernels::avx512::RenderShapeBend};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeCompress{
    YKernelDispatcher<RenderShapeCompress>::Call, kernels::sse2::RenderShapeCompress, kernels::avx2::RenderShapeCompress, kernels::avx512::RenderShapeCompress};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSync{
    YKernelDispatcher<RenderShapeSync>::Call, kernels::sse2::RenderShapeSync, kernels::avx2::RenderShapeSync, kernels::avx512::RenderShapeSync};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSyncTukey{
    YKernelDispatcher<RenderShapeSyncTukey>::Call, kernels::sse2::RenderShapeSyncTukey, kernels::avx2::RenderShapeSyncTukey, kernels::avx512::RenderShapeSyncTukey};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSyncHann{
    YKernelDispatcher<RenderShapeSyncHann>::Call, kernels::sse2::RenderShapeSyncHann, kernels::avx2::RenderShapeSyncHann, kernels::avx512::RenderShapeSyncHann};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSyncRing{
    YKernelDispatcher<RenderShapeSyncRing>::Call, kernels::sse2::RenderShapeSyncRing, kernels::avx2::RenderShapeSyncRing, kernels::avx512::RenderShapeSyncRing};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSweep{
    YKernelDispatcher<RenderShapeSweep>::Call, kernels::sse2::RenderShapeSweep, kernels::avx2::RenderShapeSweep, kernels::avx512::RenderShapeSweep};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSweepTukey{
    YKernelDispatcher<RenderShapeSweepTukey>::Call, kernels::sse2::RenderShapeSweepTukey, kernels::avx2::RenderShapeSweepTukey, kernels::avx512::RenderShapeSweepTukey};
// Last shape entry defined here, for type 10. The array below also points to the entries of types
// 11 to 29, which only have to be declared for their addresses to be taken.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ShapeRendererKernel> YVectorKernels::RenderShapeSweepHann{
    YKernelDispatcher<RenderShapeSweepHann>::Call, kernels::sse2::RenderShapeSweepHann, kernels::avx2::RenderShapeSweepHann, kernels::avx512::RenderShapeSweepHann};

namespace
{

// The renderer entries of shape types 1 to 29 (slot type + 4).
constexpr std::array<YKernelEntry<YVectorKernels::ShapeRendererKernel>*, YVectorKernels::kShapeTypeCount - 1>
    kShapeRenderers{
        &YVectorKernels::RenderShapeSkew,      &YVectorKernels::RenderShapeBend,
        &YVectorKernels::RenderShapeCompress,  &YVectorKernels::RenderShapeSync,
        &YVectorKernels::RenderShapeSyncTukey, &YVectorKernels::RenderShapeSyncHann,
        &YVectorKernels::RenderShapeSyncRing,  &YVectorKernels::RenderShapeSweep,
        &YVectorKernels::RenderShapeSweepTukey, &YVectorKernels::RenderShapeSweepHann,
        &YVectorKernels::RenderShapeSymmetricPower, &YVectorKernels::RenderShapePhaseOffset,
        &YVectorKernels::RenderShapeSplitCycle, &YVectorKernels::RenderShapeMirrorSkew,
        &YVectorKernels::RenderShapeMirrorBend, &YVectorKernels::RenderShapeReverseTail,
        &YVectorKernels::RenderShapeReverseBlend, &YVectorKernels::RenderShapeInvertTail,
        &YVectorKernels::RenderShapeFlipAbove,
        &YVectorKernels::RenderShapeClipBelow, &YVectorKernels::RenderShapeGate,
        &YVectorKernels::RenderShapeAmplitudePower, &YVectorKernels::RenderShapePhaseSteps,
        &YVectorKernels::RenderShapeOffsetRing, &YVectorKernels::RenderShapeReverseRing,
        &YVectorKernels::RenderShapeSelfWaveshape, &YVectorKernels::RenderShapeSelfWaveshapeTwice,
        &YVectorKernels::RenderShapeSelfModulate, &YVectorKernels::RenderShapeSelfModulateTwice,
    };

} // namespace

// Renders one block of count samples in the shape given by type. The type is resolved once per
// call, so it cannot change inside a block. A type outside 0 to 29 returns without writing, and
// out then keeps whatever it held before, so a caller that may pass such a type should clear the
// buffer first.
void YVectorKernels::RenderGeneratorShape(const float* const* tableRef, int32_t type, float* out, const float* phase,
                                          const float* control, int32_t controlShift, int32_t count, bool cubic)
{
    // Type 0 is the unshaped read and has no place in the array, whose first element belongs to
    // type 1.
    if (type == 0)
    {
        // The plain readers take no control input, so control and controlShift are ignored on this
        // path.
        if (cubic)
            WavetableReadCubic(tableRef, out, phase, count);
        else
            WavetableReadLinear(tableRef, out, phase, count);
        return;
    }
    // A negative type picks no entry, like one of 30 or more.
    if (type < 1 || type >= kShapeTypeCount)
        return;
    // Type 1 reads element 0 and type 29 element 28. The array holds addresses of entries and not
    // copies of their function pointers, so a binding made at the first call is seen by every
    // later call through it. All 29 elements are filled at present; if kShapeTypeCount grew
    // without a new renderer, the missing last element would be null and the type would render
    // nothing. The order of the array is the numbering of the types, so inserting a renderer in
    // the middle would shift the meaning of each type after it.
    if (YKernelEntry<ShapeRendererKernel>* renderer = kShapeRenderers[static_cast<size_t>(type - 1)])
        (*renderer)(tableRef, out, phase, control, controlShift, count, cubic);
}

} // namespace corvale
