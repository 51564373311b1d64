#pragma once

#include "core/threads/YProcessorInfo.h"

#include <atomic>
#include <type_traits>
#include <cstdint>

namespace corvale
{

class YWaveshaper;
struct YWaveshaperState;

// The functions MapLaneFunction evaluates over a buffer.
enum class YLaneFunction : int32_t
{
    Sine,
    Cosine,
    Exponential,
    Logarithm,
    Power, // in[i] raised to exponents[i]
    HyperbolicTangent,
    ArcTangent,
};

// A waveshaper block function: (record, channel state, in, out, count). in and out may be the same
// buffer; the state is read and written only by the anti-aliased functions.
using YWaveshaperBlockFunction = void(const YWaveshaper& shaper, YWaveshaperState* state, const float* in,
                                      float* out, int32_t count);

// One entry of the kernel table: a single pointer that starts at the kernel's dispatcher and, at
// the entry's first call, is rebound to the body for the processor's instruction-set level.
// Callable from any thread; the binding is one pointer store without a lock, and every body a
// racing first call may pick is valid on this processor and computes the same operation.
template <typename Signature>
class YKernelEntry;

// Opens the definition of every kernel entry: constinit, aligned as the pointers it holds. Left to
// itself the compiler aligns a global object of 32 bytes or more to 32 bytes, so that each 40-byte
// entry took a cache line of its own; packed, the entries that one block calls share lines.
#define CORVALE_KERNEL_ENTRY alignas(void*) constinit

template <typename Result, typename... Args>
class YKernelEntry<Result(Args...)>
{
public:
    using Signature = Result(Args...);
    using Function = Result (*)(Args...);

    // dispatcher: the function the entry starts at (see YKernelDispatcher below); the three bodies
    // are the ones it chooses between. A kernel without a distinct body for a level passes the
    // body that level runs instead.
    constexpr YKernelEntry(Function dispatcher, Function sse2Body, Function avx2Body, Function avx512Body)
        : bound(dispatcher), dispatcherFunction(dispatcher), sse2(sse2Body), avx2(avx2Body), avx512(avx512Body)
    {
    }

    YKernelEntry(const YKernelEntry&) = delete;
    YKernelEntry& operator=(const YKernelEntry&) = delete;

    // Calls the kernel: the dispatcher before the first call, the bound body afterwards.
    Result operator()(Args... args) const { return bound.load(std::memory_order_relaxed)(args...); }

    // The pointer the entry holds now. A pointer taken before the first call is the dispatcher,
    // which stays a complete implementation of the kernel.
    Function Get() const { return bound.load(std::memory_order_relaxed); }

    // The body the dispatcher picks for an instruction-set level: AVX-512 above level 8, AVX2 with
    // FMA at level 8, SSE2 below.
    constexpr Function BodyForLevel(int32_t level) const
    {
        if (level > kInstructionSetAVX2)
            return avx512;
        return level < kInstructionSetAVX2 ? sse2 : avx2;
    }

    // Whether the entry has been bound to a body.
    bool IsBound() const { return Get() != dispatcherFunction; }

    // Called by the dispatcher only.
    void Bind(Function body) { bound.store(body, std::memory_order_relaxed); }

    // Test hook: points the entry back at its dispatcher, so that the next call binds again (for
    // instance after SetInstructionSetLevelForTesting). Not for use while other threads call it.
    void ResetForTesting() { bound.store(dispatcherFunction, std::memory_order_relaxed); }

private:
    std::atomic<Function> bound;
    const Function dispatcherFunction;
    const Function sse2;
    const Function avx2;
    const Function avx512;
};

// The dispatcher of one entry: asks for the processor's level once, binds the entry to the body
// for that level and hands the call on with all arguments unchanged.
template <auto& entry, typename Signature = typename std::remove_reference_t<decltype(entry)>::Signature>
struct YKernelDispatcher;

template <auto& entry, typename Result, typename... Args>
struct YKernelDispatcher<entry, Result(Args...)>
{
    static Result Call(Args... args)
    {
        const auto body = entry.BodyForLevel(GetInstructionSetLevel());
        entry.Bind(body);
        return body(args...);
    }
};

// The process-wide table of elementwise signal kernels. Every caller, on any thread, reaches a
// kernel through its entry: YVectorKernels::AddScaled(dst, src, count, gain). Each entry binds
// itself at its first call to the SSE2, AVX2+FMA or AVX-512 body (see YKernelEntry).
//
// Shared rules: buffer pointers come first (destinations before sources), then the element count
// as a signed 32-bit integer, then scalars and flags. A count of zero or less writes nothing. No
// kernel needs aligned buffers or a minimum count. A destination may be the very buffer of a
// source unless the kernel says otherwise; a partial overlap never. Bodies of one kernel compute
// the same operation and differ at most in the roundings the kernel names (fused multiply-add,
// ramp lane seeding). Kernels allocate nothing, take no lock and may run on the audio thread.
//
// How a kernel family is built (YGainKernels is the model):
// - YGainKernelBodies.inl holds the bodies once, written against the lanes of a level (Lane, Wide,
//   ForEach, RampLanes... from YKernelLevel_SSE2.h, _AVX2.h, _AVX512.h, whose arithmetic rounds
//   or fuses as that level does) in namespace corvale::kernels::CORVALE_KERNEL_LEVEL.
// - YGainKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level header and then the
//   .inl; the build compiles each for its level only, and everything they share has internal
//   linkage, so no AVX code can stand in for an SSE2 caller. A body a level cannot express in
//   the shared form may be written in that level's file instead.
// - YGainKernels.cpp declares the bodies in kernels::sse2, kernels::avx2 and kernels::avx512 with
//   the signature types below and defines each entry (constinit) with its YKernelDispatcher.
class YVectorKernels
{
public:
    // Threshold test, sign flip and clamped affine maps.
    using AnyAbsAtLeastKernel = bool(const float* src, int32_t count, float threshold);
    using NegateInPlaceKernel = void(float* data, int32_t count);
    using FractionalPartKernel = void(float* dst, const float* src, int32_t count);
    using SubtractFromConstantKernel = void(float* dst, const float* src, int32_t count, float c);
    using ClampKernel = void(float* dst, const float* src, int32_t count, float low, float high);
    // A NaN, a subnormal or a zero becomes +0; every other sample is held to -bound..bound.
    using BoundSamplesKernel = void(float* dst, const float* src, int32_t count, float bound);
    // The same for two channels of one block at once (a stereo output in one call).
    using BoundSamplesPairKernel = void(float* dst0, const float* src0, float* dst1, const float* src1, int32_t count,
                                        float bound);
    using OffsetThenScaleKernel = void(float* dst, const float* src, int32_t count, float offset, float gain);
    using OffsetScaleClampKernel = void(float* dst, const float* src, int32_t count, float offset, float gain,
                                        float low, float high);
    using ScaleThenOffsetKernel = void(float* dst, const float* src, int32_t count, float gain, float offset);

    // Ramps: the ramp runs in double and is rounded to float per sample; the result is the ramp
    // value after the last sample (start when count <= 0).
    using FillRampKernel = double(float* dst, int32_t count, double start, double step);
    using MultiplyByRampKernel = double(float* dst, const float* src, int32_t count, double start, double step);
    using AddScaledByRampKernel = void(float* dst, const float* src, int32_t count, double start, double step);

    // Gains, products and two destinations.
    using AddScaledKernel = void(float* dst, const float* src, int32_t count, float gain);
    // dst += sources[j] x gains[j] for j = 0 .. sourceCount - 1 in turn, each step rounded as
    // AddScaled rounds it (the result of sourceCount AddScaled calls), in one pass over dst.
    using AddScaledSourcesKernel = void(float* dst, const float* const* sources, const float* gains,
                                        int32_t sourceCount, int32_t count);
    using ScaleIntoTwoKernel = void(float* first, float* second, const float* src, int32_t count, float gain);
    using MultiplyIntoTwoKernel = void(float* first, float* second, const float* a, const float* b, int32_t count);
    using MultiplyScaledKernel = void(float* dst, const float* a, const float* b, int32_t count, float gain);

    // Mixes.
    using WeightedSumKernel = void(float* dst, const float* a, const float* b, int32_t count, float gainA,
                                   float gainB);
    using WeightedSumInPlaceKernel = void(float* dst, const float* src, int32_t count, float gainDst,
                                          float gainSrc);
    using WeightedSumPerSampleKernel = void(float* dst, const float* a, const float* b, int32_t count,
                                            const float* weightA, const float* weightB);
    using WeightedSumPerSampleInPlaceKernel = void(float* dst, const float* src, int32_t count,
                                                   const float* weightDst, const float* weightSrc);
    using WeightedSumRampedKernel = void(float* dst, const float* a, const float* b, int32_t count, double startA,
                                         double stepA, double startB, double stepB);
    using InterpolatePerSampleKernel = void(float* dst, const float* a, const float* b, int32_t count,
                                            const float* position);
    using AddInPlaceKernel = void(float* dst, const float* src, int32_t count);
    // The allpass step over a delay line's stretch, in place on the line: d = line x lineDecay,
    // h = input - coefficient x d, output = coefficient x h + d, line = h. Each product and sum is
    // rounded on its own (no fused steps), so every level gives the same bits as the plain loop.
    // output may be input; the line overlaps neither.
    using AllpassLineKernel = void(float* line, const float* input, float* output, int32_t count, float coefficient,
                                   float lineDecay);

    // Powers, channel sums, mid/side and complex products.
    using MultiplyConjugateKernel = void(float* dst, const float* x, const float* y, int32_t pairCount);
    using FourthPowerKernel = void(float* dst, const float* src, int32_t count);
    using ChannelPowerSumKernel = void(float* dst, const float* const* channels, int32_t channelCount,
                                       int32_t count);
    using ChannelPowerSumScaledKernel = void(float* dst, const float* const* channels, int32_t channelCount,
                                             int32_t count, float scale);
    using MidSideKernel = void(float* out1, float* out2, const float* a, const float* b, int32_t count);

    // Pair splitting and strided moves.
    using DeinterleavePairsKernel = void(float* first, float* second, const float* src, int32_t count);
    using StridedKernel = void(float* dst, const float* src, int32_t count, int32_t stride);

    // Stereo panorama and width.
    using PanStereoKernel = void(float* out1, float* out2, const float* in1, const float* in2, int32_t count,
                                 float gain, float position, bool add, const float* gains);
    using PanStereoRampKernel = void(float* out1, float* out2, const float* in1, const float* in2, int32_t count,
                                     float gainStart, float gainStep, float positionStart, float positionStep,
                                     bool add, const float* gains);
    using PanStereoLawKernel = void(float* out1, float* out2, const float* in1, const float* in2, int32_t count,
                                    float gain, float position, float law, bool add, const float* gains);
    using PanStereoLawRampKernel = void(float* out1, float* out2, const float* in1, const float* in2,
                                        int32_t count, float gainStart, float gainStep, float positionStart,
                                        float positionStep, float lawStart, float lawStep, bool add,
                                        const float* gains);
    using PanStereoWidthKernel = void(float* out1, float* out2, const float* in1, const float* in2, int32_t count,
                                      float gain, float position, float width, bool add, const float* gains);
    using StereoWidthKernel = void(float* out1, float* out2, const float* in1, const float* in2, int32_t count,
                                   float width, bool powerPreserving);
    using StereoWidthRampKernel = void(float* out1, float* out2, const float* in1, const float* in2,
                                       int32_t count, double widthStart, double widthStep, bool powerPreserving);

    // Buffer utilities.
    using SwapKernel = void(float* a, float* b, int32_t count);
    using MultiplySquareMatricesKernel = void(float* dst, const float* a, const float* b, int32_t n);
    using CenteredMovingAverageKernel = void(float* dst, const float* src, int32_t count, int32_t window,
                                             bool clampAtZero);
    using MultiplyGeometricRampKernel = void(float* dst, const float* src, int32_t count, double ratio);

    // Modulation combining: x[i] combined in place with a constant or a buffer under an amount.
    using CombineConstantKernel = void(float* block, int32_t count, float value, float amount);
    using CombineBufferKernel = void(float* block, const float* src, int32_t count, float amount);

    // Double precision.
    using NegateInPlaceDoubleKernel = void(double* buf, int32_t count);
    using FillRampDoubleKernel = double(double* dst, int32_t count, double start, double step);
    using ClampDoubleKernel = void(double* dst, const double* src, int32_t count, double low, double high);
    using AffineDoubleKernel = void(double* dst, const double* src, int32_t count, double first, double second);
    using PairsDoubleKernel = void(double* dst, const double* src, int32_t pairCount);
    using UnaryDoubleKernel = void(double* dst, const double* src, int32_t count);
    using SwapDoubleKernel = void(double* a, double* b, int32_t count);

    // Special readers and the byte scrambler.
    using FixedPointPositionRampKernel = int64_t(int64_t* dst, int32_t count, int64_t start, int64_t step,
                                                 int64_t limit, int32_t* stored);
    using ResampleReadCubicKernel = void(float* out, int32_t count, const float* src, int32_t length, double start,
                                         double step);
    using ApplySpectralTiltKernel = void(float* out, const float* in, int32_t count, double slope, double scale);
    using XorScrambleBytesKernel = void(uint8_t* data, int32_t length, uint8_t* state);

    // Curve segment kernels: (fields, out, start, step, count) over the ramp start + i step, or
    // (fields, out, x, count) over a buffer; fields is the segment's block of doubles.
    using SegmentRampF32Kernel = void(const double* fields, float* out, double start, double step, int32_t count);
    using SegmentRampF64Kernel = void(const double* fields, double* out, double start, double step, int32_t count);
    using SegmentBufferF32Kernel = void(const double* fields, float* out, const float* x, int32_t count);
    using SegmentBufferF64Kernel = void(const double* fields, double* out, const double* x, int32_t count);

    // The entries, in table order.
    static YKernelEntry<AnyAbsAtLeastKernel> AnyAbsAtLeast;
    static YKernelEntry<NegateInPlaceKernel> NegateInPlace;
    static YKernelEntry<FillRampKernel> FillRamp;
    static YKernelEntry<FractionalPartKernel> FractionalPart;
    static YKernelEntry<SubtractFromConstantKernel> SubtractFromConstant;
    static YKernelEntry<ClampKernel> Clamp;
    static YKernelEntry<BoundSamplesKernel> BoundSamples;
    static YKernelEntry<BoundSamplesPairKernel> BoundSamplesPair;
    static YKernelEntry<DeinterleavePairsKernel> DeinterleavePairs;
    static YKernelEntry<StridedKernel> GatherStrided;
    static YKernelEntry<StridedKernel> AccumulateStrided;
    static YKernelEntry<MultiplyByRampKernel> MultiplyByRamp;
    static YKernelEntry<AddScaledKernel> AddScaled;
    static YKernelEntry<AddScaledSourcesKernel> AddScaledSources;
    static YKernelEntry<AllpassLineKernel> AllpassLine;
    static YKernelEntry<AddScaledByRampKernel> AddScaledByRamp;
    static YKernelEntry<OffsetThenScaleKernel> OffsetThenScale;
    static YKernelEntry<OffsetScaleClampKernel> OffsetScaleClamp;
    static YKernelEntry<ScaleThenOffsetKernel> ScaleThenOffset;
    static YKernelEntry<ScaleIntoTwoKernel> ScaleIntoTwo;
    static YKernelEntry<ScaleIntoTwoKernel> AddScaledIntoTwo;
    static YKernelEntry<MultiplyIntoTwoKernel> MultiplyIntoTwo;
    static YKernelEntry<MultiplyIntoTwoKernel> AddProductIntoTwo;
    static YKernelEntry<MultiplyScaledKernel> MultiplyScaled;
    static YKernelEntry<MultiplyScaledKernel> AddScaledProduct;
    static YKernelEntry<WeightedSumKernel> WeightedSum;
    static YKernelEntry<WeightedSumInPlaceKernel> WeightedSumInPlace;
    static YKernelEntry<WeightedSumPerSampleKernel> WeightedSumPerSample;
    static YKernelEntry<WeightedSumPerSampleInPlaceKernel> WeightedSumPerSampleInPlace;
    static YKernelEntry<WeightedSumRampedKernel> WeightedSumRamped;
    static YKernelEntry<InterpolatePerSampleKernel> InterpolatePerSample;
    static YKernelEntry<MultiplyConjugateKernel> MultiplyConjugate;
    static YKernelEntry<FourthPowerKernel> FourthPower;
    static YKernelEntry<ChannelPowerSumKernel> ChannelPowerSum;
    static YKernelEntry<ChannelPowerSumScaledKernel> ChannelPowerSumScaled;
    static YKernelEntry<AddInPlaceKernel> AddInPlace;
    static YKernelEntry<MidSideKernel> MidSideEncode;
    static YKernelEntry<MidSideKernel> MidSideDecode;
    static YKernelEntry<PanStereoKernel> PanStereo;
    static YKernelEntry<PanStereoRampKernel> PanStereoRamp;
    static YKernelEntry<PanStereoLawKernel> PanStereoLaw;
    static YKernelEntry<PanStereoLawRampKernel> PanStereoLawRamp;
    static YKernelEntry<PanStereoWidthKernel> PanStereoWidth;
    static YKernelEntry<StereoWidthKernel> StereoWidth;
    static YKernelEntry<StereoWidthRampKernel> StereoWidthRamp;
    static YKernelEntry<SwapKernel> Swap;
    static YKernelEntry<MultiplySquareMatricesKernel> MultiplySquareMatrices;
    static YKernelEntry<CenteredMovingAverageKernel> CenteredMovingAverage;
    static YKernelEntry<MultiplyGeometricRampKernel> MultiplyGeometricRamp;
    static YKernelEntry<CombineConstantKernel> CombineAddConstant;
    static YKernelEntry<CombineConstantKernel> CombineSubtractConstant;
    static YKernelEntry<CombineConstantKernel> CombineMaxConstant;
    static YKernelEntry<CombineConstantKernel> CombineMinConstant;
    static YKernelEntry<CombineBufferKernel> CombineMultiplyBuffer;
    static YKernelEntry<CombineBufferKernel> CombineAddBuffer;
    static YKernelEntry<CombineBufferKernel> CombineSubtractBuffer;
    static YKernelEntry<CombineBufferKernel> CombineMaxBuffer;
    static YKernelEntry<CombineBufferKernel> CombineMinBuffer;
    static YKernelEntry<NegateInPlaceDoubleKernel> NegateInPlaceDouble;
    static YKernelEntry<FillRampDoubleKernel> FillRampDouble;
    static YKernelEntry<ClampDoubleKernel> ClampDouble;
    static YKernelEntry<AffineDoubleKernel> OffsetThenScaleDouble; // (dst, src, count, offset, gain)
    static YKernelEntry<AffineDoubleKernel> ScaleThenOffsetDouble; // (dst, src, count, gain, offset)
    static YKernelEntry<PairsDoubleKernel> Normalize2DDouble;
    static YKernelEntry<PairsDoubleKernel> Rotate90Double;
    static YKernelEntry<UnaryDoubleKernel> CubeDouble;
    static YKernelEntry<UnaryDoubleKernel> FourthPowerDouble;
    static YKernelEntry<SwapDoubleKernel> SwapDouble;
    static YKernelEntry<FixedPointPositionRampKernel> FixedPointPositionRamp;
    static YKernelEntry<ResampleReadCubicKernel> ResampleReadCubic;
    static YKernelEntry<ApplySpectralTiltKernel> ApplySpectralTilt;
    static YKernelEntry<XorScrambleBytesKernel> XorScrambleBytes;

    // Curve segment kernels.
    static YKernelEntry<SegmentRampF32Kernel> SegmentLinearRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentLinearRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentLinearBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentLinearBufferF64;
    static YKernelEntry<SegmentRampF32Kernel> SegmentQuadraticRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentQuadraticRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentQuadraticBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentQuadraticBufferF64;
    static YKernelEntry<SegmentRampF32Kernel> SegmentQuadraticBezierRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentQuadraticBezierRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentQuadraticBezierBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentQuadraticBezierBufferF64;
    static YKernelEntry<SegmentRampF32Kernel> SegmentCubicRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentCubicRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentCubicBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentCubicBufferF64;
    static YKernelEntry<SegmentRampF32Kernel> SegmentQuarticRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentQuarticRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentQuarticBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentQuarticBufferF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentQuarticPairBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentQuarticPairBufferF64;
    static YKernelEntry<SegmentRampF32Kernel> SegmentPowerRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentPowerRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentPowerBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentPowerBufferF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentPowerPairBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentPowerPairBufferF64;
    static YKernelEntry<SegmentRampF32Kernel> SegmentStairsRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentStairsRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentStairsBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentStairsBufferF64;
    static YKernelEntry<SegmentRampF32Kernel> SegmentPulsesRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentPulsesRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentPulsesBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentPulsesBufferF64;
    static YKernelEntry<SegmentRampF32Kernel> SegmentSawRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentSawRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentSawBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentSawBufferF64;
    static YKernelEntry<SegmentRampF32Kernel> SegmentTrianglesRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentTrianglesRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentTrianglesBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentTrianglesBufferF64;
    static YKernelEntry<SegmentRampF32Kernel> SegmentSinesRampF32;
    static YKernelEntry<SegmentRampF64Kernel> SegmentSinesRampF64;
    static YKernelEntry<SegmentBufferF32Kernel> SegmentSinesBufferF32;
    static YKernelEntry<SegmentBufferF64Kernel> SegmentSinesBufferF64;

    // Waveshaper block functions: (antialiased, thresholded, folded, kind) -> the block function
    // of that curve family and variant at this level, or null for a kind outside 0 to 8.
    using SelectWaveshaperKernelKernel = YWaveshaperBlockFunction*(bool antialiased, bool thresholded,
                                                                     bool folded, int32_t kind);
    static YKernelEntry<SelectWaveshaperKernelKernel> SelectWaveshaperKernel;

    // out[i] = function(in[i]) (Power: in[i] to the exponents[i], otherwise exponents is unread)
    // for count values: whole vectors with the lane math of the AVX levels, the values left over
    // and every value of the SSE2 level with the standard single-precision functions. in and out
    // may be the same buffer.
    using MapLaneFunctionKernel = void(YLaneFunction function, const float* in, const float* exponents, float* out,
                                       int32_t count);
    static YKernelEntry<MapLaneFunctionKernel> MapLaneFunction;

    // Oscillator and wavetable kernels. A wavetable is one cycle of 8192 floats T[0..8191] inside
    // a block of 8195: one guard sample before (T[-1] = T[8191] when the table is periodic) and
    // two after (T[8192], T[8193]). tableRef points at the pointer to T[0], loaded at every call so
    // that the owner may swap the table between calls. A phase is a float in cycles; its table
    // position is phase x 8192. Every table read wraps its indices to the cycle with the 13-bit
    // mask, on every path and level, so a value never depends on where its sample falls in the
    // block; positions that are negative, NaN or too large to convert read as index
    // 0x80000000, masked.
    //
    // Slots 0 and 1: out[i] = the table's value at phase[i], linear or cubic (Catmull-Rom); out
    // may be phase itself.
    using WavetableReadKernel = void(const float* const* tableRef, float* out, const float* phase, int32_t count);
    // Slot 2: the 32-bit fixed-point phase P(i) = P0 + i S (mod 2^32) of every sample as a float,
    // P x (1 / (2^32 - 1)); P0 and S are the fractional parts of startPhase and increment times
    // 2^32 - 1, truncated (negative values wrap; a non-finite one counts as 0). Returns the next
    // start phase, float(P(count)) x 2^-32 (single precision).
    using PhaseRampKernel = double(float* out, double startPhase, double increment, int32_t count);
    // Slots 3 and 4: the table read at P(i) (index P >> 19, fraction of the low 19 bits), linear
    // or cubic. Whole vectors wrap the neighbours with the mask, the samples after the last one
    // read the guards. Returns P(count) / (2^32 - 1) in double.
    using OscillateTableKernel = double(const float* const* tableRef, float* out, double startPhase,
                                        double increment, int32_t count);
    // Slots 5 to 33, shape types 1 to 29: out[i] from the master phase phase[i] (out and phase
    // distinct) and the control value c = control[i >> controlShift] (controlShift taken modulo
    // 32; control[i] when it is 0), through table reads that are cubic when cubic is set.
    using ShapeRendererKernel = void(const float* const* tableRef, float* out, const float* phase,
                                     const float* control, int32_t controlShift, int32_t count, bool cubic);

    // The entries in slot order.
    static YKernelEntry<WavetableReadKernel> WavetableReadLinear;
    static YKernelEntry<WavetableReadKernel> WavetableReadCubic;
    static YKernelEntry<PhaseRampKernel> GeneratePhaseRamp;
    static YKernelEntry<OscillateTableKernel> OscillateTableLinear;
    static YKernelEntry<OscillateTableKernel> OscillateTableCubic;
    // Type 1: the middle of the cycle moved to the breakpoint b = 0.98c + 0.01.
    static YKernelEntry<ShapeRendererKernel> RenderShapeSkew;
    // Type 2: the phase bent by the power k = 2^(3 |2c - 1|): p^k for c >= 0.5, else
    // max(1 - (1 - p)^k, 0).
    static YKernelEntry<ShapeRendererKernel> RenderShapeBend;
    // Type 3: the whole cycle in the first v = 0.99c + 0.01 of the period, T[0] after it.
    static YKernelEntry<ShapeRendererKernel> RenderShapeCompress;
    // Types 4 to 6: sync, the phase times 1 + 15c; plain, under a Tukey window (the first and last
    // quarter faded) or under a Hann window of the master phase.
    static YKernelEntry<ShapeRendererKernel> RenderShapeSync;
    static YKernelEntry<ShapeRendererKernel> RenderShapeSyncTukey;
    static YKernelEntry<ShapeRendererKernel> RenderShapeSyncHann;
    // Type 7: the plain read times sin(2 pi phase (1 + 15c)).
    static YKernelEntry<ShapeRendererKernel> RenderShapeSyncRing;
    // Types 8 to 10: sweep, the phase plus 15c phase^2; plain, Tukey or Hann.
    static YKernelEntry<ShapeRendererKernel> RenderShapeSweep;
    static YKernelEntry<ShapeRendererKernel> RenderShapeSweepTukey;
    static YKernelEntry<ShapeRendererKernel> RenderShapeSweepHann;
    // Type 11: an S-curve point-symmetric about the middle of the cycle, 0.5 (2p)^k up to it and
    // min(1 - 0.5 (2 - 2p)^k, 1) after it, k = e^(8c - 4).
    static YKernelEntry<ShapeRendererKernel> RenderShapeSymmetricPower;
    // Type 12: the read at phase + c (not wrapped before the read).
    static YKernelEntry<ShapeRendererKernel> RenderShapePhaseOffset;
    // Type 13: the table once before the breakpoint b = 0.98c + 0.01 and once after it.
    static YKernelEntry<ShapeRendererKernel> RenderShapeSplitCycle;
    // Type 14: the mirrored phase |2p - 1| skewed so that it reaches 0.5 at the breakpoint b.
    static YKernelEntry<ShapeRendererKernel> RenderShapeMirrorSkew;
    // Type 15: the mirrored phase a = |2p - 1| bent by k = 2^(3 |2c - 1|): min(a^k, 1) for
    // c >= 0.5, else max(1 - (1 - a)^k, 0).
    static YKernelEntry<ShapeRendererKernel> RenderShapeMirrorBend;
    // Type 16: forwards while the phase is below c, then max(1 - phase, 0).
    static YKernelEntry<ShapeRendererKernel> RenderShapeReverseTail;
    // Type 17: the forward read crossfaded by c into the read at max(1 - phase, 0), in chunks of
    // 256 samples on the stack.
    static YKernelEntry<ShapeRendererKernel> RenderShapeReverseBlend;
    // Type 18: the read negated where the phase lies above c.
    static YKernelEntry<ShapeRendererKernel> RenderShapeInvertTail;
    // Type 19: read values at or above L = 2c - 1 become L + 1 - value.
    static YKernelEntry<ShapeRendererKernel> RenderShapeFlipAbove;
    // Type 20: the read raised to the level 2c - 1 where it lies below it.
    static YKernelEntry<ShapeRendererKernel> RenderShapeClipBelow;
    // Type 21: the read where its magnitude is at least c, +0 elsewhere.
    static YKernelEntry<ShapeRendererKernel> RenderShapeGate;
    // Type 22: the read x as sign(x) |x|^k, k = 20^(2c - 1).
    static YKernelEntry<ShapeRendererKernel> RenderShapeAmplitudePower;
    // Type 23: the read at the phase quantised to floor(phase a) / a, a = 100c^2 + 2.
    static YKernelEntry<ShapeRendererKernel> RenderShapePhaseSteps;
    // Type 24: the read at the phase times the read at phase + c (not wrapped before the read).
    static YKernelEntry<ShapeRendererKernel> RenderShapeOffsetRing;
    // Type 25: y + (y z - y) c of the read y at the phase and z at max(1 - phase, 0).
    static YKernelEntry<ShapeRendererKernel> RenderShapeReverseRing;
    // Types 26 and 27: x + (W(u) - x) c of the read x, with W(u) the read at u = 0.5x + 0.5 limited
    // to [0, 1] (type 27: that read taken through the same map once more).
    static YKernelEntry<ShapeRendererKernel> RenderShapeSelfWaveshape;
    static YKernelEntry<ShapeRendererKernel> RenderShapeSelfWaveshapeTwice;
    // Types 28 and 29: the read at (v + 1) g, v the read limited to [-1, 1], g = 8c^2 + 0.5 (type
    // 29: twice in a chain with g = 2c^2 + 0.5).
    static YKernelEntry<ShapeRendererKernel> RenderShapeSelfModulate;
    static YKernelEntry<ShapeRendererKernel> RenderShapeSelfModulateTwice;

    // The number of generator shape types (0 to 29).
    static constexpr int32_t kShapeTypeCount = 30;

    // Renders shape type `type`: type 0 is the plain table read (slot 1 when cubic, else slot
    // 0); types 1 to 29 call their renderer (slot type + 4) with all seven arguments. A type
    // outside 0 to 29 writes nothing.
    static void RenderGeneratorShape(const float* const* tableRef, int32_t type, float* out, const float* phase,
                                     const float* control, int32_t controlShift, int32_t count, bool cubic);
};

} // namespace corvale
