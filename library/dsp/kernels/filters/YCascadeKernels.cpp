// Table entries of the second-order section kernels and the cascade runners, and the pairing of
// adjacent sections.
#include "dsp/kernels/filters/YCascadeKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Connects each filter kernel's public entry to its bodies for three instruction levels, and keeps
// two adjacent sections ready to run as one product. A call goes through an entry, which starts on
// the dispatcher and is bound to one body at its first call. PreparePairedSections works through
// three of these entries itself, so its arithmetic also runs at the processor's level. The pair it
// returns hangs on the first section, while the running history stays in the two section states.
YCascadeKernels::BiquadProcessDoubleKernel BiquadProcessDouble;
YCascadeKernels::BiquadProcessDoubleStagedKernel BiquadProcessDoubleStaged;
YCascadeKernels::BiquadProcessFloatKernel BiquadProcessFloat;
YCascadeKernels::BiquadProcessFloatPairKernel BiquadProcessFloatPair;
YCascadeKernels::BiquadProcessFloatSaturatingKernel BiquadProcessFloatSaturating;
YCascadeKernels::OnePoleProcessFloatKernel OnePoleProcessFloat;
YCascadeKernels::BiquadPairProcessKernel BiquadPairProcess;
YCascadeKernels::BiquadPairCombineKernel BiquadPairCombine;
YCascadeKernels::BiquadPrepareLookAheadKernel BiquadPrepareLookAhead;
YCascadeKernels::BiquadPairPrepareLookAheadKernel BiquadPairPrepareLookAhead;
YIIRCascade::ProcessFloatKernel CascadeProcessFloat;
YIIRCascade::ProcessFloatIndirectKernel CascadeProcessFloatIndirect;
YIIRCascade::ProcessDoubleKernel CascadeProcessDouble;
YIIRCascade::ProcessDoubleIndirectKernel CascadeProcessDoubleIndirect;
} // namespace kernels::sse2

namespace kernels::avx2
{
// The names repeat those of the sse2 set, and the namespace alone keeps the builds apart at link
// time. A body whose parameters differ from the alias would be a separate overload and leave the
// declared one undefined.
YCascadeKernels::BiquadProcessDoubleKernel BiquadProcessDouble;
YCascadeKernels::BiquadProcessDoubleStagedKernel BiquadProcessDoubleStaged;
YCascadeKernels::BiquadProcessFloatKernel BiquadProcessFloat;
YCascadeKernels::BiquadProcessFloatPairKernel BiquadProcessFloatPair;
YCascadeKernels::BiquadProcessFloatSaturatingKernel BiquadProcessFloatSaturating;
YCascadeKernels::OnePoleProcessFloatKernel OnePoleProcessFloat;
YCascadeKernels::BiquadPairProcessKernel BiquadPairProcess;
YCascadeKernels::BiquadPairCombineKernel BiquadPairCombine;
YCascadeKernels::BiquadPrepareLookAheadKernel BiquadPrepareLookAhead;
YCascadeKernels::BiquadPairPrepareLookAheadKernel BiquadPairPrepareLookAhead;
YIIRCascade::ProcessFloatKernel CascadeProcessFloat;
YIIRCascade::ProcessFloatIndirectKernel CascadeProcessFloatIndirect;
YIIRCascade::ProcessDoubleKernel CascadeProcessDouble;
YIIRCascade::ProcessDoubleIndirectKernel CascadeProcessDoubleIndirect;
} // namespace kernels::avx2

namespace kernels::avx512
{
// One declaration fewer than at the other levels, 13 against 14: BiquadPrepareLookAhead has no
// avx512 body, so its entry names the avx2 one twice.
YCascadeKernels::BiquadProcessDoubleKernel BiquadProcessDouble;
YCascadeKernels::BiquadProcessDoubleStagedKernel BiquadProcessDoubleStaged;
YCascadeKernels::BiquadProcessFloatKernel BiquadProcessFloat;
YCascadeKernels::BiquadProcessFloatPairKernel BiquadProcessFloatPair;
YCascadeKernels::BiquadProcessFloatSaturatingKernel BiquadProcessFloatSaturating;
YCascadeKernels::OnePoleProcessFloatKernel OnePoleProcessFloat;
YCascadeKernels::BiquadPairProcessKernel BiquadPairProcess;
YCascadeKernels::BiquadPairCombineKernel BiquadPairCombine;
YCascadeKernels::BiquadPairPrepareLookAheadKernel BiquadPairPrepareLookAhead;
YIIRCascade::ProcessFloatKernel CascadeProcessFloat;
YIIRCascade::ProcessFloatIndirectKernel CascadeProcessFloatIndirect;
YIIRCascade::ProcessDoubleKernel CascadeProcessDouble;
YIIRCascade::ProcessDoubleIndirectKernel CascadeProcessDoubleIndirect;
} // namespace kernels::avx512

// At SSE2 level the staged kernel runs the plain double body (which neither writes before its
// input nor needs a multiple of four); the look-ahead block has one body for both wide levels.
CORVALE_KERNEL_ENTRY YKernelEntry<YCascadeKernels::BiquadProcessDoubleKernel> YCascadeKernels::BiquadProcessDouble{
    YKernelDispatcher<BiquadProcessDouble>::Call, kernels::sse2::BiquadProcessDouble,
    kernels::avx2::BiquadProcessDouble, kernels::avx512::BiquadProcessDouble};
// Callers have to keep the staged contract (alignment, two spare doubles before the input, a
// multiple of four) at every level, because the same call may reach a wide body on another
// processor.
CORVALE_KERNEL_ENTRY YKernelEntry<YCascadeKernels::BiquadProcessDoubleStagedKernel> YCascadeKernels::BiquadProcessDoubleStaged{
    YKernelDispatcher<BiquadProcessDoubleStaged>::Call, kernels::sse2::BiquadProcessDoubleStaged,
    kernels::avx2::BiquadProcessDoubleStaged, kernels::avx512::BiquadProcessDoubleStaged};
// RunBiquadSection is a reference to this very entry, so a first call under either name binds
// both.
CORVALE_KERNEL_ENTRY YKernelEntry<YCascadeKernels::BiquadProcessFloatKernel> YCascadeKernels::BiquadProcessFloat{
    YKernelDispatcher<BiquadProcessFloat>::Call, kernels::sse2::BiquadProcessFloat,
    kernels::avx2::BiquadProcessFloat, kernels::avx512::BiquadProcessFloat};
CORVALE_KERNEL_ENTRY YKernelEntry<YCascadeKernels::BiquadProcessFloatPairKernel> YCascadeKernels::BiquadProcessFloatPair{
    YKernelDispatcher<BiquadProcessFloatPair>::Call, kernels::sse2::BiquadProcessFloatPair,
    kernels::avx2::BiquadProcessFloatPair, kernels::avx512::BiquadProcessFloatPair};
CORVALE_KERNEL_ENTRY YKernelEntry<YCascadeKernels::BiquadProcessFloatSaturatingKernel> YCascadeKernels::BiquadProcessFloatSaturating{
    YKernelDispatcher<BiquadProcessFloatSaturating>::Call, kernels::sse2::BiquadProcessFloatSaturating,
    kernels::avx2::BiquadProcessFloatSaturating, kernels::avx512::BiquadProcessFloatSaturating};
CORVALE_KERNEL_ENTRY YKernelEntry<YCascadeKernels::OnePoleProcessFloatKernel> YCascadeKernels::OnePoleProcessFloat{
    YKernelDispatcher<OnePoleProcessFloat>::Call, kernels::sse2::OnePoleProcessFloat,
    kernels::avx2::OnePoleProcessFloat, kernels::avx512::OnePoleProcessFloat};
CORVALE_KERNEL_ENTRY YKernelEntry<YCascadeKernels::BiquadPairProcessKernel> YCascadeKernels::BiquadPairProcess{
    YKernelDispatcher<BiquadPairProcess>::Call, kernels::sse2::BiquadPairProcess,
    kernels::avx2::BiquadPairProcess, kernels::avx512::BiquadPairProcess};
CORVALE_KERNEL_ENTRY YKernelEntry<YCascadeKernels::BiquadPairCombineKernel> YCascadeKernels::BiquadPairCombine{
    YKernelDispatcher<BiquadPairCombine>::Call, kernels::sse2::BiquadPairCombine,
    kernels::avx2::BiquadPairCombine, kernels::avx512::BiquadPairCombine};
// The bodies go in the order sse2, avx2, avx512. They share one type, so a swapped pair would
// still compile and could hand a processor instructions it lacks.
CORVALE_KERNEL_ENTRY YKernelEntry<YCascadeKernels::BiquadPrepareLookAheadKernel> YCascadeKernels::BiquadPrepareLookAhead{
    YKernelDispatcher<BiquadPrepareLookAhead>::Call, kernels::sse2::BiquadPrepareLookAhead,
    kernels::avx2::BiquadPrepareLookAhead, kernels::avx2::BiquadPrepareLookAhead};
CORVALE_KERNEL_ENTRY YKernelEntry<YCascadeKernels::BiquadPairPrepareLookAheadKernel> YCascadeKernels::BiquadPairPrepareLookAhead{
    YKernelDispatcher<BiquadPairPrepareLookAhead>::Call, kernels::sse2::BiquadPairPrepareLookAhead,
    kernels::avx2::BiquadPairPrepareLookAhead, kernels::avx512::BiquadPairPrepareLookAhead};

// Inside this initializer ProcessFloat means the class's own entry, which the dispatcher takes as
// its template argument. Each entry must name itself there, or the first call would go through
// another entry.
CORVALE_KERNEL_ENTRY YKernelEntry<YIIRCascade::ProcessFloatKernel> YIIRCascade::ProcessFloat{
    YKernelDispatcher<ProcessFloat>::Call, kernels::sse2::CascadeProcessFloat, kernels::avx2::CascadeProcessFloat,
    kernels::avx512::CascadeProcessFloat};
CORVALE_KERNEL_ENTRY YKernelEntry<YIIRCascade::ProcessFloatIndirectKernel> YIIRCascade::ProcessFloatIndirect{
    YKernelDispatcher<ProcessFloatIndirect>::Call, kernels::sse2::CascadeProcessFloatIndirect,
    kernels::avx2::CascadeProcessFloatIndirect, kernels::avx512::CascadeProcessFloatIndirect};
CORVALE_KERNEL_ENTRY YKernelEntry<YIIRCascade::ProcessDoubleKernel> YIIRCascade::ProcessDouble{
    YKernelDispatcher<ProcessDouble>::Call, kernels::sse2::CascadeProcessDouble, kernels::avx2::CascadeProcessDouble,
    kernels::avx512::CascadeProcessDouble};
CORVALE_KERNEL_ENTRY YKernelEntry<YIIRCascade::ProcessDoubleIndirectKernel> YIIRCascade::ProcessDoubleIndirect{
    YKernelDispatcher<ProcessDoubleIndirect>::Call, kernels::sse2::CascadeProcessDoubleIndirect,
    kernels::avx2::CascadeProcessDoubleIndirect, kernels::avx512::CascadeProcessDoubleIndirect};

// The pair is stored on first alone, and second is looked at only through its changed flag, so the
// same two sections have to be passed together each time. This call may allocate, so making it
// once before audio starts keeps the allocation off the audio thread.
YBiquadPair* YIIRCascade::PreparePairedSections(YBiquadSection& first, YBiquadSection& second,
                                                YBiquadState& firstState, YBiquadState& secondState)
{
    // A new pair skips the test of the changed flags and is always filled in below, even when both
    // are 0.
    if (first.pair == nullptr)
    {
        // If the allocation throws, first.pair is still null and neither state has been touched,
        // so the sections can go on running singly and a later call tries again.
        first.pair = new YBiquadPair;
        // The two states now hold the pair's history, which starts silent.
        firstState = YBiquadState();
        secondState = YBiquadState();
    }
    else if (first.changed == 0 && second.changed == 0)
    {
        // The cheap path of a steady filter. One flag is enough to miss it: with first.changed 0
        // and second.changed 1, both sections are prepared again and the product rebuilt, with the
        // states left as they are.
        return first.pair;
    }
    // Both sections are brought up to date before they are combined, since BiquadPairCombine takes
    // them as const and cannot refresh them itself.
    YCascadeKernels::BiquadPrepareLookAhead(first);
    YCascadeKernels::BiquadPrepareLookAhead(second);
    // Rewrites the existing pair in place, so a pointer returned by an earlier call stays valid
    // and sees the new coefficients. That is also why no other thread may be running the pair
    // meanwhile.
    YCascadeKernels::BiquadPairCombine(*first.pair, first, second);
    // The pair kernels find the look-ahead block ready and never refresh it while they run.
    YCascadeKernels::BiquadPairPrepareLookAhead(*first.pair);
    // The section keeps hold of the pair, so the caller only borrows the pointer and must not
    // delete it.
    return first.pair;
}

} // namespace corvale
