#pragma once

#include "dsp/YBiquadSection.h"
#include "dsp/kernels/YVectorKernels.h"

#include <cstdint>

namespace corvale
{

// The cascade runners: run a chain of second-order sections over one channel's block in double
// precision, each section with its own state, in one of two modes. Plain: every section runs its
// own recurrence. Paired (usePairs set and the first section pairable): sections 0 and 1, 2 and
// 3 ... run as fourth-order products, an odd last section alone. Blocks of 16 samples and more
// (32 paired) pass through double work buffers in chunks of 256 samples; the last 0 to 3 samples,
// and shorter blocks, run in pieces of up to eight samples held in registers, each section (or
// pair) over the piece in turn with its history in registers. Each runner is a kernel entry bound
// at its first call to the body for the processor; they allocate nothing (except a pair's first
// creation) and run on whatever thread calls them, never on two threads for cascades that share
// sections.
class YIIRCascade
{
public:
    // (sections, states, section count, input, output, sample count, usePairs); the output may be
    // the input. A sample count of 0 or less does nothing; no sections copy the input.
    using ProcessFloatKernel = void(YBiquadSection* sections, YBiquadState* states, int32_t sectionCount,
                                    const float* input, float* output, int32_t count, bool usePairs);
    using ProcessFloatIndirectKernel = void(YBiquadSection* const* sections, YBiquadState* const* states,
                                            int32_t sectionCount, const float* input, float* output,
                                            int32_t count, bool usePairs);
    using ProcessDoubleKernel = void(YBiquadSection* sections, YBiquadState* states, int32_t sectionCount,
                                     const double* input, double* output, int32_t count, bool usePairs);
    using ProcessDoubleIndirectKernel = void(YBiquadSection* const* sections, YBiquadState* const* states,
                                             int32_t sectionCount, const double* input, double* output,
                                             int32_t count, bool usePairs);

    // Contiguous arrays of sections and states (state i belongs to section i).
    static YKernelEntry<ProcessFloatKernel> ProcessFloat;
    // Arrays of pointers: a chain gathered from several owners.
    static YKernelEntry<ProcessFloatIndirectKernel> ProcessFloatIndirect;
    static YKernelEntry<ProcessDoubleKernel> ProcessDouble;
    static YKernelEntry<ProcessDoubleIndirectKernel> ProcessDoubleIndirect;

    // The pair of first and second, ready to run: created on first use (which zeroes both states),
    // recombined when either section was redesigned (states kept, so the filter changes without a
    // reset). Throws std::bad_alloc when the pair cannot be created.
    static YBiquadPair* PreparePairedSections(YBiquadSection& first, YBiquadSection& second,
                                              YBiquadState& firstState, YBiquadState& secondState);
};

// The second-order section kernels. Every section output is limited to [-100000, 100000] (a NaN
// becomes 0), so a runaway section never leaves that range; state values below 1e-20 in
// magnitude are flushed to zero after each call, so a silent input settles to exact zeros and
// never into denormals. Kernel entries, bound at the first call to the body for the processor;
// none allocates or reports an error; any thread, never two at once on one section or state.
class YCascadeKernels
{
public:
    // One section over a block: (section, state, input, output, count); input may be output.
    using BiquadProcessDoubleKernel = void(YBiquadSection& section, YBiquadState& state, const double* input,
                                           double* output, int32_t count);
    // One section between two different 32-byte aligned double buffers; the two doubles before the
    // input belong to the kernel; count a multiple of four.
    using BiquadProcessDoubleStagedKernel = void(YBiquadSection& section, YBiquadState& state, double* input,
                                                 double* output, int32_t count);
    using BiquadProcessFloatKernel = void(YBiquadSection& section, YBiquadState& state, const float* input,
                                          float* output, int32_t count);
    // Two sections, each over its own block of count samples, as two BiquadProcessFloat calls
    // would run them (the same outputs and states), at once: (first, its state, input, output,
    // second, its state, input, output, count). Each input may be its own output; the two blocks
    // must not overlap.
    using BiquadProcessFloatPairKernel = void(YBiquadSection& first, YBiquadState& firstState,
                                              const float* firstInput, float* firstOutput,
                                              YBiquadSection& second, YBiquadState& secondState,
                                              const float* secondInput, float* secondOutput, int32_t count);
    // As BiquadProcessFloat, the feedback history saturated by amount (0 .. 1).
    using BiquadProcessFloatSaturatingKernel = void(YBiquadSection& section, YBiquadState& state,
                                                    const float* input, float* output, int32_t count,
                                                    double amount);
    // y = feedback x y[n-1] + gain x x[n] from state: (output, input, count, gain, feedback,
    // state) -> the last y (state when count <= 0).
    using OnePoleProcessFloatKernel = double(float* output, const float* input, int32_t count, double gain,
                                             double feedback, double state);
    // One pair in place over a 32-byte aligned double buffer; count a multiple of four.
    using BiquadPairProcessKernel = void(YBiquadPair& pair, YBiquadPairState& state, double* buffer,
                                         int32_t count);
    using BiquadPairCombineKernel = void(YBiquadPair& pair, const YBiquadSection& first,
                                         const YBiquadSection& second);
    using BiquadPrepareLookAheadKernel = void(YBiquadSection& section);
    using BiquadPairPrepareLookAheadKernel = void(YBiquadPair& pair);

    static YKernelEntry<BiquadProcessDoubleKernel> BiquadProcessDouble;
    static YKernelEntry<BiquadProcessDoubleStagedKernel> BiquadProcessDoubleStaged;
    static YKernelEntry<BiquadProcessFloatKernel> BiquadProcessFloat;
    static YKernelEntry<BiquadProcessFloatPairKernel> BiquadProcessFloatPair;
    static YKernelEntry<BiquadProcessFloatSaturatingKernel> BiquadProcessFloatSaturating;
    static YKernelEntry<OnePoleProcessFloatKernel> OnePoleProcessFloat;
    static YKernelEntry<BiquadPairProcessKernel> BiquadPairProcess;
    static YKernelEntry<BiquadPairCombineKernel> BiquadPairCombine;
    static YKernelEntry<BiquadPrepareLookAheadKernel> BiquadPrepareLookAhead;
    static YKernelEntry<BiquadPairPrepareLookAheadKernel> BiquadPairPrepareLookAhead;

    // The names the signal blocks use: one section over a float block, a cascade over a float
    // block (usePairs: the double-precision paired path for a pairable cascade), and the one-pole
    // smoother (destination, source, count, input factor, feedback, state).
    static constexpr YKernelEntry<BiquadProcessFloatKernel>& RunBiquadSection = BiquadProcessFloat;
    static constexpr YKernelEntry<YIIRCascade::ProcessFloatKernel>& RunBiquadCascade = YIIRCascade::ProcessFloat;
    static constexpr YKernelEntry<OnePoleProcessFloatKernel>& OnePoleSmooth = OnePoleProcessFloat;
};

// Outputs and histories of the section kernels stay within +-kBiquadOutputLimit.
inline constexpr double kBiquadOutputLimit = 100000.0;
// State values below this magnitude are flushed to zero at the end of each kernel call.
inline constexpr double kBiquadFlushThreshold = 1e-20;

} // namespace corvale
