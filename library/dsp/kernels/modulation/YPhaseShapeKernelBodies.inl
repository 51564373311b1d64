// Bodies of the shape renderers of types 11 to 19: power curves, phase offset, breakpoint skews,
// reversals and inversions. Included after YOscillatorKernelBodies.inl in the same translation
// unit, once per instruction-set level, and built from its pieces (the table reads, ControlAt,
// EstimatedQuotient, the skew and bend groups, RenderWarped). Besides what that file needs, the
// includer defines:
//   ForEachSignFlipGroup   how type 18 cuts its sign pass: whole groups of the widest lanes, at
//                          the sixteen-lane level then one group of 8, then single samples.
// At the sixteen-lane level (AVX-512 and its emulation) types 18 and 19 also follow that level's
// own grouping: type 18 gathers its control values for every shift and compares phase > c in the
// lanes, type 19 runs its per-sample-control groups of 16 in pairs, and types 15 and 19 load the
// control values of a four-lane group one by one at a reduced control rate.

#include "dsp/kernels/modulation/YWarpPhaseOffset.inl"

#include <cmath>
#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

constexpr bool kSixteenLanes = Wide::kWidth == 16;

// The blocks in which the renderers with a second table read work, on two stack arrays.
constexpr int32_t kShapeChunk = 256;

// The table read from phase into out (the two may be the same array).
inline void ReadTableFrom(const float* table, float* out, const float* phase, int32_t count, bool cubic)
{
    if (cubic)
        ReadTable<true>(table, out, phase, count);
    else
        ReadTable<false>(table, out, phase, count);
}

// The control values of a group of types 15 and 19: as ControlAt, except that at the sixteen-lane
// level a reduced control rate loads the four values of a four-lane group one by one (the wider
// groups gather them).
template <class G>
inline typename G::Value StagedControlAt(G group, const float* control, int32_t offset, int32_t shift, int32_t i)
{
    if constexpr (kSixteenLanes && G::kWidth == 4)
    {
        if (shift != 0)
        {
            alignas(16) float values[4];
            for (int32_t k = 0; k < 4; ++k)
                values[k] = Lane::Load(control + ((offset + i + k) >> (shift & 31)));
            return G::Load(values);
        }
    }
    return ControlAt(group, control, offset, shift, i);
}

// ---- Type 11: the symmetric power curve ----

// One sample with the library: k = e^(8c - 4), m = 2p up to the middle and 2 - 2p after it,
// 0.5 m^k below the middle and min(1 - 0.5 m^k, 1) above it (fused where the level fuses).
inline float SymmetricPowerSample(float p, float c)
{
    const float k = ::expf(c * 8.0f - 4.0f);
    if (p <= 0.5f)
        return 0.5f * ::powf(p + p, k);
    const float upper = Lane::MulAdd(-0.5f, ::powf(2.0f - (p + p), k), 1.0f);
    return Lane::Min(upper, 1.0f);
}

inline void WarpPhaseSymmetricPower(float* out, const float* phase, const float* control, int32_t offset,
                                    int32_t shift, int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        if constexpr (G::kWidth == 1)
            out[i] = SymmetricPowerSample(p, c);
        else if constexpr (kVectorMath)
        {
            const auto one = G::Set(1.0f);
            const auto half = G::Set(0.5f);
            const auto k = lanes::LaneExp<G>(G::MulAdd(G::Set(8.0f), c, G::Set(-4.0f)));
            const auto lower = G::LessEqual(p, half);
            const auto twice = G::Add(p, p);
            const auto m = G::Select(lower, twice, G::Sub(G::Set(2.0f), twice));
            const auto w = G::Mul(half, lanes::LanePow<G>(m, k));
            G::Store(out + i, G::Select(lower, w, G::Min(G::Sub(one, w), one)));
        }
        else
        {
            alignas(64) float ps[G::kWidth];
            alignas(64) float cs[G::kWidth];
            G::Store(ps, p);
            G::Store(cs, c);
            for (int32_t k = 0; k < G::kWidth; ++k)
                ps[k] = SymmetricPowerSample(ps[k], cs[k]);
            G::Store(out + i, G::Load(ps));
        }
    });
}

// ---- Types 13 and 14: the breakpoint skews, b = 0.98c + 0.01 ----

// Split cycle: p / b before the breakpoint, (p - 1) / (1 - b) + 1 from it on; the single samples
// divide exactly by b and by 0.99 - 0.98c.
inline void WarpPhaseSplitCycle(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                                int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        if constexpr (G::kWidth == 1)
        {
            const float f = 0.98f * c;
            const float b = f + 0.01f;
            out[i] = p < b ? p / b : (p - 1.0f) / (0.99f - f) + 1.0f;
        }
        else
        {
            const auto one = G::Set(1.0f);
            const auto b = G::MulAdd(G::Set(0.98f), c, G::Set(0.01f));
            const auto first = EstimatedQuotient(group, p, b);
            const auto second = G::Add(EstimatedQuotient(group, G::Sub(p, one), G::Sub(one, b)), one);
            G::Store(out + i, G::Select(G::Less(p, b), first, second));
        }
    });
}

// Mirror skew: the mirrored phase a = |2p - 1| skewed so that a = b lands on 0.5.
inline void WarpPhaseMirrorSkew(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                                int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        const auto a = G::Abs(G::Sub(G::Add(p, p), G::Set(1.0f)));
        G::Store(out + i, SkewGroup(group, a, c));
    });
}

// ---- Type 15: the mirrored power curve ----

// The mirrored phase a = |2p - 1| bent as type 2 bends the phase: min(a^k, 1) for c >= 0.5, else
// max(1 - (1 - a)^k, 0), k = 2^(3 |2c - 1|).
inline void WarpPhaseMirrorBend(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                                int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = StagedControlAt(group, control, offset, shift, i);
        const auto a = G::Abs(G::Sub(G::Add(p, p), G::Set(1.0f)));
        const auto v = BendGroup(group, a, c);
        if constexpr (G::kWidth == 1)
            out[i] = c >= 0.5f ? G::Min(v, 1.0f) : v;
        else
            G::Store(out + i, G::Select(G::GreaterEqual(c, G::Set(0.5f)), G::Min(v, G::Set(1.0f)), v));
    });
}

// ---- Types 16 to 19: reversals and inversions ----

// max(1 - p, 0): the phase read backwards.
template <class G>
inline typename G::Value BackwardPhase(G, typename G::Value p)
{
    return G::Max(G::Sub(G::Set(1.0f), p), G::Set(0.0f));
}

// Reverse tail: forwards while the phase is below c, backwards from 1 - c after it.
inline void WarpPhaseReverseTail(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                                 int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        if constexpr (G::kWidth == 1)
            out[i] = p < c ? p : BackwardPhase(group, p);
        else
            G::Store(out + i, G::Select(G::Less(p, c), p, BackwardPhase(group, p)));
    });
}

inline void BackwardPhases(float* out, const float* phase, int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        G::Store(out + i, BackwardPhase(group, G::Load(phase + i)));
    });
}

// out[i] + (other[i] - out[i]) c, in place; fused where the level fuses.
inline void CrossfadeByControl(float* out, const float* other, const float* control, int32_t offset, int32_t shift,
                               int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto f = G::Load(out + i);
        const auto g = G::Load(other + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        G::Store(out + i, G::MulAdd(G::Sub(g, f), c, f));
    });
}

// Type 18's sign pass: out[i] negated (its sign bit flipped) where the phase lies above c. The
// single samples keep the sample unless c >= p; so do the lanes, except at the sixteen-lane level,
// whose lanes negate where p > c and gather every control value (the two tests differ only for a
// NaN).
inline void FlipSignsAfterBreakpoint(float* out, const float* phase, const float* control, int32_t offset,
                                     int32_t shift, int32_t count)
{
    ForEachSignFlipGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto y = G::Load(out + i);
        if constexpr (G::kWidth == 1)
        {
            const float c = ControlAt(group, control, offset, shift, i);
            out[i] = c >= p ? y : -y;
        }
        else if constexpr (kSixteenLanes)
        {
            const auto c = G::Gather(control, G::ShiftRightArithmetic(G::IntSequence(offset + i), shift));
            G::Store(out + i, G::Select(G::Greater(p, c), G::FlipSign(y), y));
        }
        else
        {
            const auto c = ControlAt(group, control, offset, shift, i);
            G::Store(out + i, G::Select(G::GreaterEqual(c, p), y, G::FlipSign(y)));
        }
    });
}

// Type 19's flip of one group or sample: values at or above the level L = 2c - 1 become L + 1 - x,
// as (1 - x) + L in the lanes and (c + c) - x in the single samples.
template <class G>
inline typename G::Value FlipAboveGroup(G, typename G::Value y, typename G::Value c)
{
    if constexpr (G::kWidth == 1)
        return y >= (c + c) - 1.0f ? (c + c) - y : y;
    else
    {
        const auto one = G::Set(1.0f);
        const auto level = G::Sub(G::Add(c, c), one);
        return G::Select(G::GreaterEqual(y, level), G::Add(G::Sub(one, y), level), y);
    }
}

// Type 19's pass over out in place. At the sixteen-lane level a per-sample control runs its groups
// of 16 two at a time (both loads of out, then both of the control), then the level's usual groups.
inline void FlipAboveLevel(float* out, const float* control, int32_t offset, int32_t shift, int32_t count)
{
    const auto flip = [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto y = G::Load(out + i);
        const auto c = StagedControlAt(group, control, offset, shift, i);
        G::Store(out + i, FlipAboveGroup(group, y, c));
    };
    int32_t done = 0;
    if constexpr (kSixteenLanes)
    {
        if (shift == 0)
        {
            using G = Wide;
            for (; count - done >= 2 * G::kWidth; done += 2 * G::kWidth)
            {
                const auto y0 = G::Load(out + done);
                const auto y1 = G::Load(out + done + G::kWidth);
                const auto c0 = G::Load(control + offset + done);
                const auto c1 = G::Load(control + offset + done + G::kWidth);
                G::Store(out + done, FlipAboveGroup(G{}, y0, c0));
                G::Store(out + done + G::kWidth, FlipAboveGroup(G{}, y1, c1));
            }
        }
    }
    ForEachOscillatorGroup(count - done, [&](auto group, int32_t i) { flip(group, done + i); });
}

} // namespace

void RenderShapeSymmetricPower(const float* const* tableRef, float* out, const float* phase, const float* control,
                               int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseSymmetricPower, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapePhaseOffset(const float* const* tableRef, float* out, const float* phase, const float* control,
                            int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseOffset, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeSplitCycle(const float* const* tableRef, float* out, const float* phase, const float* control,
                           int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseSplitCycle, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeMirrorSkew(const float* const* tableRef, float* out, const float* phase, const float* control,
                           int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseMirrorSkew, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeMirrorBend(const float* const* tableRef, float* out, const float* phase, const float* control,
                           int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseMirrorBend, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeReverseTail(const float* const* tableRef, float* out, const float* phase, const float* control,
                            int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseReverseTail, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

// The forward read crossfaded by c into the backward read at max(1 - phase, 0), in chunks of 256
// samples that start at multiples of 256 and pass their start as control offset, so the result
// never depends on the chunking.
void RenderShapeReverseBlend(const float* const* tableRef, float* out, const float* phase, const float* control,
                             int32_t controlShift, int32_t count, bool cubic)
{
    if (count <= 0)
        return;
    const float* table = *tableRef;
    alignas(64) float backward[kShapeChunk];
    alignas(64) float reading[kShapeChunk];
    for (int32_t start = 0;; start += kShapeChunk)
    {
        const int32_t left = count - start;
        const int32_t n = left < kShapeChunk ? left : kShapeChunk;
        BackwardPhases(backward, phase + start, n);
        ReadTableFrom(table, out + start, phase + start, n, cubic);
        ReadTableFrom(table, reading, backward, n, cubic);
        CrossfadeByControl(out + start, reading, control, start, controlShift, n);
        if (left <= kShapeChunk)
            break;
    }
}

// The read at the master phase, negated where the phase lies above c.
void RenderShapeInvertTail(const float* const* tableRef, float* out, const float* phase, const float* control,
                           int32_t controlShift, int32_t count, bool cubic)
{
    if (count <= 0)
        return;
    ReadTableFrom(*tableRef, out, phase, count, cubic);
    FlipSignsAfterBreakpoint(out, phase, control, 0, controlShift, count);
}

// The read at the master phase, its values at or above 2c - 1 flipped within [2c - 1, 1].
void RenderShapeFlipAbove(const float* const* tableRef, float* out, const float* phase, const float* control,
                          int32_t controlShift, int32_t count, bool cubic)
{
    if (count <= 0)
        return;
    ReadTableFrom(*tableRef, out, phase, count, cubic);
    FlipAboveLevel(out, control, 0, controlShift, count);
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
