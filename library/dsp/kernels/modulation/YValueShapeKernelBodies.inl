// Bodies of the shape renderers of types 20 to 29 (slots 24 to 33): the level floor, gate,
// amplitude-power and phase-step shapes, the offset and reverse rings, and the self-waveshaping and
// self-modulating chains, compiled once per instruction-set level after the oscillator and
// phase-shape bodies (YOscillatorKernelBodies.inl, YPhaseShapeKernelBodies.inl), whose reads,
// control stream, estimated quotient, offset warp, backward phases, crossfade and block cuts they
// use: ForEachOscillatorGroup cuts a block into the level's groups and single samples, and
// ForEachSignFlipGroup into the cut of the level floor and the gate (at the sixteen-lane level
// groups of 16, one of 8, then single samples). Every table read is one call of the level's read
// over a block, so a sample's value does not depend on the block it falls in; renderers that need
// a second block of values work in chunks of 256 samples with two scratch blocks on their own
// stack and pass the chunk's first sample index as the control offset.

#include "platform/signalkit/SignalKit.h"

#if defined(__AVX512F__) && defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics fill their unused results with a self-initialised value, which its
// own uninitialised-use check then reports where the lane math is inlined; the values are never read.
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <cmath>
#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

// The control value of a group: gathered by index whatever the shift at the sixteen-lane level
// (its level floor), else as ControlAt reads it.
template <class G>
inline typename G::Value StageControl(G group, const float* control, int32_t offset, int32_t shift, int32_t i)
{
    if constexpr (G::kWidth > 1 && kSixteenLanes)
        return G::Gather(control, G::ShiftRightArithmetic(G::IntSequence(offset + i), shift));
    else
        return ControlAt(group, control, offset, shift, i);
}

// Runs op over the vector groups of samples [*done, count) and leaves in *done the first sample it
// did not process, for the caller to finish one sample at a time.
template <class Op>
inline void RunLaneGroups(int32_t* done, int32_t count, Op&& op)
{
    const int32_t start = *done;
    int32_t end = start;
    ForEachOscillatorGroup(count - start, [&](auto group, int32_t i) {
        using G = decltype(group);
        if constexpr (G::kWidth > 1)
        {
            op(group, start + i);
            end = start + i + G::kWidth;
        }
    });
    *done = end;
}

// A stage over count samples: one pass at one control value per sample, and at a reduced control
// rate on the AVX levels a lane stage that reports how far it got, then single samples from there.
template <class Op>
inline void RunStage(int32_t shift, int32_t count, Op&& op)
{
    if (kVectorMath && shift != 0)
    {
        int32_t done = 0;
        RunLaneGroups(&done, count, op);
        for (int32_t i = done; i < count; ++i)
            op(Lane{}, i);
    }
    else
        ForEachOscillatorGroup(count, op);
}

// ---- Types 20 to 23 ----

// out[i] raised to the level L = 2c - 1 where L is above it; a NaN level leaves out[i] as it is.
inline void RaiseToLevel(float* out, const float* control, int32_t shift, int32_t count)
{
    ForEachSignFlipGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto level = G::MulAdd(StageControl(group, control, 0, shift, i), G::Set(2.0f), G::Set(-1.0f));
        G::Store(out + i, G::Max(level, G::Load(out + i)));
    });
}

// out[i] kept where |out[i]| >= c, +0 elsewhere (a NaN sample or control gates to +0).
inline void GateBelowLevel(float* out, const float* control, int32_t shift, int32_t count)
{
    ForEachSignFlipGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto c = ControlAt(group, control, 0, shift, i);
        const auto x = G::Load(out + i);
        if constexpr (G::kWidth == 1)
            out[i] = G::Abs(x) >= c ? x : 0.0f;
        else
            G::Store(out + i, G::Select(G::GreaterEqual(G::Abs(x), c), x, G::Set(0.0f)));
    });
}

// sign(x) |x|^k with k = 2^((2c - 1) log2 20) through the library: d = c 2 log2 20 - log2 20.
inline float AmplitudePowerSample(float x, float c)
{
    const float k = ::exp2f(Lane::MulSub(c, 8.643856f, 4.321928f));
    return x >= 0.0f ? ::powf(x, k) : -::powf(-x, k);
}

// The same over a group: the lane math on the AVX levels (k = e^((2c - 1) ln 20), whose step the
// 8- and 4-lane groups take as (2c - 1) log2 20 rounded), the library per lane on SSE2.
template <class G>
inline typename G::Value AmplitudePowerGroup(G, typename G::Value x, typename G::Value c)
{
    if constexpr (kVectorMath)
    {
        const auto e = G::MulAdd(c, G::Set(2.0f), G::Set(-1.0f));
        const auto exponent = G::Mul(e, G::Set(2.9957323f));
        typename G::Value k;
        if constexpr (G::kWidth == 16)
            k = lanes::LaneExp<G>(exponent);
        else
            k = lanes::LaneExpWithStep<G>(exponent, G::RoundToEven(G::Mul(e, G::Set(4.321928f))));
        const auto y = lanes::LanePow<G>(G::Abs(x), k);
        return G::Select(G::Less(x, G::Set(0.0f)), G::FlipSign(y), y);
    }
    else
    {
        alignas(64) float xs[G::kWidth];
        alignas(64) float cs[G::kWidth];
        G::Store(xs, x);
        G::Store(cs, c);
        for (int32_t k = 0; k < G::kWidth; ++k)
        {
            const float power = ::exp2f(((cs[k] + cs[k]) - 1.0f) * 4.321928f);
            xs[k] = xs[k] >= 0.0f ? ::powf(xs[k], power) : -::powf(-xs[k], power);
        }
        return G::Load(xs);
    }
}

inline void ApplyAmplitudePower(float* out, const float* control, int32_t offset, int32_t shift, int32_t count)
{
    RunStage(shift, count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto c = ControlAt(group, control, offset, shift, i);
        const auto x = G::Load(out + i);
        if constexpr (G::kWidth == 1)
            out[i] = AmplitudePowerSample(x, c);
        else
            G::Store(out + i, AmplitudePowerGroup(group, x, c));
    });
}

// out[i] = floor(phase a) / a with a = 100 c^2 + 2: the estimated quotient refined once in the
// vector groups, an exact division for single samples.
inline void WarpPhaseSteps(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                           int32_t count)
{
    RunStage(shift, count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto c = ControlAt(group, control, offset, shift, i);
        const auto a = G::MulAdd(G::Mul(c, c), G::Set(100.0f), G::Set(2.0f));
        const auto steps = G::Floor(G::Mul(G::Load(phase + i), a));
        if constexpr (G::kWidth == 1)
            out[i] = steps / a;
        else
            G::Store(out + i, EstimatedQuotient(group, steps, a));
    });
}

// ---- Types 24 and 25 ----

// out[j] = y + (z y - y) c with y = out[j], z = other[j]: every step rounded on SSE2, y - (y - z y) c
// in two fused steps on the AVX levels. c = 0 gives y exactly.
inline void RingMixByControl(float* out, const float* other, const float* control, int32_t offset, int32_t shift,
                             int32_t count)
{
    RunStage(shift, count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto y = G::Load(out + i);
        const auto z = G::Load(other + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        if constexpr (kVectorMath)
        {
            const auto u = G::MulAdd(G::FlipSign(z), y, y);
            G::Store(out + i, G::MulAdd(G::FlipSign(u), c, y));
        }
        else
            G::Store(out + i, G::Add(G::Mul(G::Sub(G::Mul(z, y), y), c), y));
    });
}

// ---- Types 26 to 29 ----

// positions[j] = 0.5 v + 0.5 with v = values[j]: [-1, 1] onto the cycle, limited to [0, 1] (above
// 1 first, then below 0; NaN gives 1).
inline void ValuesToCycle(float* positions, const float* values, int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto u = G::MulAdd(G::Load(values + i), G::Set(0.5f), G::Set(0.5f));
        G::Store(positions + i, G::Max(G::Min(u, G::Set(1.0f)), G::Set(0.0f)));
    });
}

// out[i] = (v + 1) g with v = out[i] limited to [-1, 1] (above 1 first; NaN gives 1) and the drive
// g = c^2 scale + 0.5: positions over 2g cycles.
inline void DrivePositions(float* out, const float* control, int32_t shift, int32_t count, float scale)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto c = ControlAt(group, control, 0, shift, i);
        const auto g = G::MulAdd(G::Mul(c, c), G::Set(scale), G::Set(0.5f));
        const auto v = G::Max(G::Min(G::Load(out + i), G::Set(1.0f)), G::Set(-1.0f));
        if constexpr (kVectorMath)
            G::Store(out + i, G::MulAdd(v, g, g));
        else
            G::Store(out + i, G::Mul(G::Add(v, G::Set(1.0f)), g));
    });
}

// Types 26 and 27: the plain read, then per chunk the read at u(x) (and at u of that for the
// second link), crossfaded in by c.
inline void RenderSelfWaveshape(const float* const* tableRef, float* out, const float* phase, const float* control,
                                int32_t controlShift, int32_t count, bool cubic, int32_t links)
{
    if (count <= 0)
        return;
    ReadTableFrom(*tableRef, out, phase, count, cubic);
    alignas(64) float positions[kShapeChunk];
    alignas(64) float values[kShapeChunk];
    for (int32_t start = 0; start < count; start += kShapeChunk)
    {
        const int32_t n = count - start < kShapeChunk ? count - start : kShapeChunk;
        const float* source = out + start;
        for (int32_t link = 0; link < links; ++link, source = values)
        {
            ValuesToCycle(positions, source, n);
            ReadTableFrom(*tableRef, values, positions, n, cubic);
        }
        CrossfadeByControl(out + start, values, control, start, controlShift, n);
    }
}

// Types 28 and 29: the plain read, then drive and read in place once or twice.
inline void RenderSelfModulate(const float* const* tableRef, float* out, const float* phase, const float* control,
                               int32_t controlShift, int32_t count, bool cubic, int32_t links, float scale)
{
    if (count <= 0)
        return;
    ReadTableFrom(*tableRef, out, phase, count, cubic);
    for (int32_t link = 0; link < links; ++link)
    {
        DrivePositions(out, control, controlShift, count, scale);
        ReadTableFrom(*tableRef, out, out, count, cubic);
    }
}

} // namespace

void RenderShapeClipBelow(const float* const* tableRef, float* out, const float* phase, const float* control,
                          int32_t controlShift, int32_t count, bool cubic)
{
    if (count <= 0)
        return;
    ReadTableFrom(*tableRef, out, phase, count, cubic);
    RaiseToLevel(out, control, controlShift, count);
}

void RenderShapeGate(const float* const* tableRef, float* out, const float* phase, const float* control,
                     int32_t controlShift, int32_t count, bool cubic)
{
    if (count <= 0)
        return;
    ReadTableFrom(*tableRef, out, phase, count, cubic);
    GateBelowLevel(out, control, controlShift, count);
}

void RenderShapeAmplitudePower(const float* const* tableRef, float* out, const float* phase, const float* control,
                               int32_t controlShift, int32_t count, bool cubic)
{
    if (count <= 0)
        return;
    ReadTableFrom(*tableRef, out, phase, count, cubic);
    ApplyAmplitudePower(out, control, 0, controlShift, count);
}

void RenderShapePhaseSteps(const float* const* tableRef, float* out, const float* phase, const float* control,
                           int32_t controlShift, int32_t count, bool cubic)
{
    if (count <= 0)
        return;
    WarpPhaseSteps(out, phase, control, 0, controlShift, count);
    ReadTableFrom(*tableRef, out, out, count, cubic);
}

// The read at the phase times the read at phase + c, per chunk: the offset positions into one
// stack block, the plain read into the output, the offset read into the other block, then the
// kit's in-place multiply.
void RenderShapeOffsetRing(const float* const* tableRef, float* out, const float* phase, const float* control,
                           int32_t controlShift, int32_t count, bool cubic)
{
    alignas(64) float positions[kShapeChunk];
    alignas(64) float values[kShapeChunk];
    for (int32_t start = 0; start < count; start += kShapeChunk)
    {
        const int32_t n = count - start < kShapeChunk ? count - start : kShapeChunk;
        WarpPhaseOffset(positions, phase + start, control, start, controlShift, n);
        ReadTableFrom(*tableRef, out + start, phase + start, n, cubic);
        ReadTableFrom(*tableRef, values, positions, n, cubic);
        platform::MultiplyInPlace(values, out + start, n);
    }
}

// The forward read mixed with its product with the read at max(1 - phase, 0), per chunk.
void RenderShapeReverseRing(const float* const* tableRef, float* out, const float* phase, const float* control,
                            int32_t controlShift, int32_t count, bool cubic)
{
    alignas(64) float positions[kShapeChunk];
    alignas(64) float values[kShapeChunk];
    for (int32_t start = 0; start < count; start += kShapeChunk)
    {
        const int32_t n = count - start < kShapeChunk ? count - start : kShapeChunk;
        BackwardPhases(positions, phase + start, n);
        ReadTableFrom(*tableRef, out + start, phase + start, n, cubic);
        ReadTableFrom(*tableRef, values, positions, n, cubic);
        RingMixByControl(out + start, values, control, start, controlShift, n);
    }
}

void RenderShapeSelfWaveshape(const float* const* tableRef, float* out, const float* phase, const float* control,
                              int32_t controlShift, int32_t count, bool cubic)
{
    RenderSelfWaveshape(tableRef, out, phase, control, controlShift, count, cubic, 1);
}

void RenderShapeSelfWaveshapeTwice(const float* const* tableRef, float* out, const float* phase,
                                   const float* control, int32_t controlShift, int32_t count, bool cubic)
{
    RenderSelfWaveshape(tableRef, out, phase, control, controlShift, count, cubic, 2);
}

void RenderShapeSelfModulate(const float* const* tableRef, float* out, const float* phase, const float* control,
                             int32_t controlShift, int32_t count, bool cubic)
{
    RenderSelfModulate(tableRef, out, phase, control, controlShift, count, cubic, 1, 8.0f);
}

void RenderShapeSelfModulateTwice(const float* const* tableRef, float* out, const float* phase,
                                  const float* control, int32_t controlShift, int32_t count, bool cubic)
{
    RenderSelfModulate(tableRef, out, phase, control, controlShift, count, cubic, 2, 2.0f);
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
