// Bodies of the wavetable reads, the phase accumulator, the table oscillators and the shape
// renderers of types 1 to 10, compiled once per instruction-set level. The includer defines,
// inside the level's namespace:
//   kVectorMath                  whether the vector groups fuse multiply-adds and evaluate sines,
//                                cosines, exponentials and logarithms with the lane math (the AVX
//                                levels) or round every step and call the library per lane (SSE2);
//   ForEachOscillatorGroup       how a block is cut: whole groups of the widest lanes, then the
//                                narrower groups, then single samples (op(Lane{}, i));
//   kPhaseRound                  the samples the phase ramp covers per round of whole vectors;
//   kLinearOscillatorLanes       whether the linear table oscillator runs vector groups at all.
// Every stage is elementwise: the groups only decide which samples take the vector form (lane
// approximations, estimated division) and which the single-sample form (library functions,
// exact division, double-precision windows, guard samples in the oscillators).

#include "dsp/kernels/YLaneMath.h"

#include <cmath>
#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

constexpr int32_t kTableMask = 8191;
constexpr float kTableLength = 8192.0f;
constexpr double kPhaseScale = 4294967295.0;
constexpr double kPhaseToUnit = 1.0 / 4294967295.0;
constexpr float kFractionScale = 1.0f / 524288.0f; // 2^-19

// A float position truncated toward zero as the vector conversion does it: NaN and magnitudes of
// 2^31 or more give INT32_MIN (whose masked index is 0) instead of an undefined conversion.
inline int32_t TruncatePosition(float x)
{
    return (x == x && std::fabs(x) < 2147483648.0f) ? static_cast<int32_t>(x) : INT32_MIN;
}

// Index n + offset wrapped to the cycle, in unsigned arithmetic so that no index overflows.
inline uint32_t Wrapped(int32_t n, int32_t offset)
{
    return (static_cast<uint32_t>(n) + static_cast<uint32_t>(offset)) & kTableMask;
}

// A double phase value as the 32-bit fixed-point phase: its fractional part (negative ones
// wrap) times 2^32 - 1, truncated, low 32 bits. A non-finite value counts as 0.
inline uint32_t FixedPointPhase(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double fraction = value - std::trunc(value);
    return static_cast<uint32_t>(static_cast<int64_t>(fraction * kPhaseScale));
}

// The Catmull-Rom cubic through y(-1), y0, y1, y2 at fraction f, in nested form:
// ((c3 f + c2) f + c1) f + y0.
template <class L>
inline typename L::Value CubicPoint(L, typename L::Value ym1, typename L::Value y0, typename L::Value y1,
                                    typename L::Value y2, typename L::Value f)
{
    const auto half = L::Set(0.5f);
    const auto c1 = L::Mul(half, L::Sub(y1, ym1));
    const auto c2 = L::Sub(L::MulAdd(L::Set(2.0f), y1, ym1), L::Mul(half, L::MulAdd(L::Set(5.0f), y0, y2)));
    const auto c3 = L::Mul(half, L::MulAdd(L::Set(3.0f), L::Sub(y0, y1), L::Sub(y2, ym1)));
    return L::MulAdd(L::MulAdd(L::MulAdd(c3, f, c2), f, c1), f, y0);
}

// One group or sample of the table read at phase[i] into out[i].
template <bool cubic, class G>
inline void ReadGroup(G, const float* table, float* out, const float* phase, int32_t i)
{
    if constexpr (G::kWidth == 1)
    {
        const float x = G::Load(phase + i) * kTableLength;
        const int32_t n = TruncatePosition(x);
        const float f = x - static_cast<float>(n);
        const float y0 = table[Wrapped(n, 0)];
        const float y1 = table[Wrapped(n, 1)];
        if constexpr (cubic)
            out[i] = CubicPoint(G{}, table[Wrapped(n, -1)], y0, y1, table[Wrapped(n, 2)], f);
        else
            out[i] = G::MulAdd(f, y1 - y0, y0);
    }
    else
    {
        const auto x = G::Mul(G::Load(phase + i), G::Set(kTableLength));
        const auto n = G::TruncateToInt(x);
        const auto f = G::Sub(x, G::ToFloat(n));
        const auto mask = G::IntSet(kTableMask);
        const auto y0 = G::Gather(table, G::And(n, mask));
        const auto y1 = G::Gather(table, G::And(G::IntAdd(n, G::IntSet(1)), mask));
        if constexpr (cubic)
        {
            const auto ym1 = G::Gather(table, G::And(G::IntAdd(n, G::IntSet(-1)), mask));
            const auto y2 = G::Gather(table, G::And(G::IntAdd(n, G::IntSet(2)), mask));
            G::Store(out + i, CubicPoint(G{}, ym1, y0, y1, y2, f));
        }
        else
            G::Store(out + i, G::MulAdd(f, G::Sub(y1, y0), y0));
    }
}

template <bool cubic>
inline void ReadTable(const float* table, float* out, const float* phase, int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) { ReadGroup<cubic>(group, table, out, phase, i); });
}

// The read every renderer ends with, in place over out.
inline void ReadTableInPlace(const float* table, float* out, int32_t count, bool cubic)
{
    if (cubic)
        ReadTable<true>(table, out, out, count);
    else
        ReadTable<false>(table, out, out, count);
}

// The control value of stage sample i (or of the group starting there): control[(offset + i) >>
// shift], or control[offset + i] when shift is 0.
template <class G>
inline typename G::Value ControlAt(G, const float* control, int32_t offset, int32_t shift, int32_t i)
{
    if constexpr (G::kWidth == 1)
    {
        const int32_t at = offset + i;
        return shift == 0 ? G::Load(control + at) : G::Load(control + (at >> (shift & 31)));
    }
    else
    {
        if (shift == 0)
            return G::Load(control + offset + i);
        return G::Gather(control, G::ShiftRightArithmetic(G::IntSequence(offset + i), shift));
    }
}

// function applied to every lane of v through memory: the SSE2 groups' library calls.
template <class G, class Function>
inline typename G::Value EachLane(G, typename G::Value v, Function function)
{
    alignas(64) float lanes[G::kWidth];
    G::Store(lanes, v);
    for (float& lane : lanes)
        lane = function(lane);
    return G::Load(lanes);
}

// a / b in a vector group: the reciprocal estimate r refined by one Newton-Raphson step,
// q = a r + (a - b a r) r.
template <class G>
inline typename G::Value EstimatedQuotient(G, typename G::Value a, typename G::Value b)
{
    const auto r = G::Reciprocal(b);
    const auto q = G::Mul(a, r);
    return G::MulAdd(G::NegMulAdd(b, q, a), r, q);
}

// ---- Warp stages: out[i] = warp(phase[i], c). ----

// The skew of one group or sample: [0, b] onto [0, 0.5] and [b, 1] onto [0.5, 1], b = 0.98c + 0.01.
// Type 14 skews its mirrored phase with it.
template <class G>
inline typename G::Value SkewGroup(G group, typename G::Value p, typename G::Value c)
{
    if constexpr (G::kWidth == 1)
    {
        const float a = 0.98f * c;
        const float b = a + 0.01f;
        return p <= b ? 0.5f * p / b : 0.5f + 0.5f * (p - b) / (0.99f - a);
    }
    else
    {
        const auto half = G::Set(0.5f);
        const auto b = G::MulAdd(G::Set(0.98f), c, G::Set(0.01f));
        const auto lower = EstimatedQuotient(group, G::Mul(half, p), b);
        const auto upper =
            G::Add(half, EstimatedQuotient(group, G::Mul(half, G::Sub(p, b)), G::Sub(G::Set(1.0f), b)));
        return G::Select(G::LessEqual(p, b), lower, upper);
    }
}

// Skew: the middle of the cycle moved to the breakpoint.
inline void WarpPhaseSkew(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                          int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        G::Store(out + i, SkewGroup(group, p, c));
    });
}

// The bend of one sample with the library: k = 2^exponent, then p^k or max(1 - (1 - p)^k, 0).
inline float BendSample(float p, float c, float exponent)
{
    const float k = ::exp2f(exponent);
    if (c >= 0.5f)
        return ::powf(p, k);
    const float v = 1.0f - ::powf(1.0f - p, k);
    return v > 0.0f ? v : 0.0f;
}

// The bend of one group or sample: p to the power k = 2^(3 |2c - 1|) from the start (c >= 0.5), or
// max(1 - (1 - p)^k, 0) from the end. Type 15 bends its mirrored phase with it.
template <class G>
inline typename G::Value BendGroup(G, typename G::Value p, typename G::Value c)
{
    if constexpr (G::kWidth == 1)
        return BendSample(p, c, c >= 0.5f ? c * 6.0f - 3.0f : 3.0f - c * 6.0f);
    else if constexpr (kVectorMath)
    {
        const auto one = G::Set(1.0f);
        const auto up = G::GreaterEqual(c, G::Set(0.5f));
        const auto twice = G::Add(c, c);
        const auto d = G::Select(up, G::Sub(twice, one), G::Sub(one, twice));
        // k = e^(d ln 8). Sixteen lanes reduce by the rounding of (d ln 8) log2 e, the narrower
        // groups by 3d rounded.
        const auto x = G::Mul(d, G::Set(2.0794415f));
        typename G::Value k;
        if constexpr (G::kWidth == 16)
            k = lanes::LaneExp<G>(x);
        else
            k = lanes::LaneExpWithStep<G>(x, G::RoundToEven(G::Mul(d, G::Set(3.0f))));
        const auto v = lanes::LanePow<G>(G::Select(up, p, G::Sub(one, p)), k);
        return G::Select(up, v, G::Max(G::Sub(one, v), G::Set(0.0f)));
    }
    else
    {
        alignas(64) float ps[G::kWidth];
        alignas(64) float cs[G::kWidth];
        G::Store(ps, p);
        G::Store(cs, c);
        for (int32_t k = 0; k < G::kWidth; ++k)
            ps[k] = BendSample(ps[k], cs[k], cs[k] >= 0.5f ? (2.0f * cs[k] - 1.0f) * 3.0f
                                                            : (1.0f - 2.0f * cs[k]) * 3.0f);
        return G::Load(ps);
    }
}

// Bend: the phase to the power k = 2^(3 |2c - 1|), from the start (c >= 0.5) or from the end.
inline void WarpPhaseBend(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                          int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        G::Store(out + i, BendGroup(group, p, c));
    });
}

// Compress: p / v up to v = 0.99c + 0.01, 0 after it.
inline void WarpPhaseCompress(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                              int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        const auto v = G::MulAdd(G::Set(0.99f), c, G::Set(0.01f));
        if constexpr (G::kWidth == 1)
            out[i] = p <= v ? p / v : 0.0f;
        else
            G::Store(out + i, G::Select(G::LessEqual(p, v), EstimatedQuotient(group, p, v), G::Set(0.0f)));
    });
}

// Sync: phase (1 + 15c). The fused levels compute phase + phase (15c) in one step; SSE2 rounds
// r = 15c + 1 and then r phase.
inline void WarpPhaseSync(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                          int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        if constexpr (kVectorMath)
            G::Store(out + i, G::MulAdd(p, G::Mul(c, G::Set(15.0f)), p));
        else
            G::Store(out + i, G::Mul(G::Add(G::Mul(c, G::Set(15.0f)), G::Set(1.0f)), p));
    });
}

// Sweep: phase + 15c phase^2.
inline void WarpPhaseSweep(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                           int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        if constexpr (G::kWidth == 1)
            out[i] = G::MulAdd(c * 15.0f, p * p, p);
        else if constexpr (kVectorMath)
            G::Store(out + i, G::MulAdd(G::Mul(G::Mul(p, G::Set(15.0f)), c), p, p));
        else
            G::Store(out + i, G::Add(G::Mul(G::Mul(G::Mul(p, p), G::Set(15.0f)), c), p));
    });
}

// ---- Sample stages: out[i] rewritten from phase[i]. ----

inline float CallCos(float v)
{
    return ::cosf(v);
}
inline float CallSin(float v)
{
    return ::sinf(v);
}

// cos of a group: the lane math where the level has it, else the library per lane.
template <class G>
inline typename G::Value CosineLanes(G group, typename G::Value v)
{
    if constexpr (kVectorMath)
        return lanes::LaneCos<G>(v);
    else
        return EachLane(group, v, CallCos);
}

template <class G>
inline typename G::Value SineLanes(G group, typename G::Value v)
{
    if constexpr (kVectorMath)
        return lanes::LaneSin<G>(v);
    else
        return EachLane(group, v, CallSin);
}

// 0.5 - 0.5 cosine: one fused step where the level fuses.
template <class G>
inline typename G::Value RaisedCosine(G, typename G::Value cosine)
{
    const auto half = G::Set(0.5f);
    if constexpr (kVectorMath)
        return G::NegMulAdd(half, cosine, half);
    else
        return G::Sub(half, G::Mul(cosine, half));
}

// The Tukey window (alpha 0.5) of the master phase: the first and the last quarter of the cycle
// fade by half a raised cosine, the middle half keeps its samples.
inline void ApplyTukeyWindow(float* out, const float* phase, int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        if constexpr (G::kWidth == 1)
        {
            double argument;
            if (p < 0.25f)
                argument = static_cast<double>(p) * 12.566370614359172;
            else if (p > 0.75f)
                argument = static_cast<double>(p) * 12.566370614359172 - 6.283185307179586;
            else
                return;
            out[i] *= static_cast<float>(0.5 - 0.5 * std::cos(argument));
        }
        else
        {
            const auto half = G::Set(0.5f);
            const auto shifted = G::Select(G::Less(p, half), p, G::Sub(p, half));
            const auto w = RaisedCosine(group, CosineLanes(group, G::Mul(shifted, G::Set(12.566371f))));
            const auto edge = G::Greater(G::Abs(G::Sub(p, half)), G::Set(0.25f));
            G::Store(out + i, G::Mul(G::Load(out + i), G::Select(edge, w, G::Set(1.0f))));
        }
    });
}

// The Hann window of the master phase, 0.5 - 0.5 cos(2 pi phase).
inline void ApplyHannWindow(float* out, const float* phase, int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        if constexpr (G::kWidth == 1)
            out[i] *= static_cast<float>(0.5 - 0.5 * std::cos(static_cast<double>(p) * 6.283185307179586));
        else
        {
            const auto w = RaisedCosine(group, CosineLanes(group, G::Mul(p, G::Set(6.2831855f))));
            G::Store(out + i, G::Mul(G::Load(out + i), w));
        }
    });
}

// out[i] times sin(2 pi phase (1 + 15c)).
inline void MultiplySyncSine(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                             int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        typename G::Value x;
        if constexpr (kVectorMath)
        {
            const auto angle = G::Mul(p, G::Set(6.2831855f));
            x = G::MulAdd(angle, G::Mul(c, G::Set(15.0f)), angle);
        }
        else
            x = G::Mul(G::Mul(p, G::Set(6.2831855f)), G::Add(G::Mul(c, G::Set(15.0f)), G::Set(1.0f)));
        if constexpr (G::kWidth == 1)
            out[i] *= ::sinf(x);
        else
            G::Store(out + i, G::Mul(G::Load(out + i), SineLanes(group, x)));
    });
}

enum class Window
{
    None,
    Tukey,
    Hann,
};

using WarpStage = void (*)(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                           int32_t count);

// The frame of the warping renderers: the warped phase of every sample into out, the table read
// over it in place, then the window of the master phase.
template <WarpStage warp, Window window>
inline void RenderWarped(const float* const* tableRef, float* out, const float* phase, const float* control,
                         int32_t controlShift, int32_t count, bool cubic)
{
    if (count <= 0)
        return;
    warp(out, phase, control, 0, controlShift, count);
    ReadTableInPlace(*tableRef, out, count, cubic);
    if constexpr (window == Window::Tukey)
        ApplyTukeyWindow(out, phase, count);
    else if constexpr (window == Window::Hann)
        ApplyHannWindow(out, phase, count);
}

// ---- The oscillators: P(i) = P0 + i S in 32-bit fixed point. ----

// The phases of one group of G::kWidth lanes from P: lane k holds P + k S.
template <class G>
inline typename G::Int GroupPhases(G, uint32_t start, const int32_t* laneSteps)
{
    return G::IntAdd(G::IntSet(static_cast<int32_t>(start)), G::IntLoad(laneSteps));
}

template <int32_t width>
struct LaneSteps
{
    alignas(64) int32_t steps[width];
    explicit LaneSteps(uint32_t step)
    {
        for (int32_t k = 0; k < width; ++k)
            steps[k] = static_cast<int32_t>(static_cast<uint32_t>(k) * step);
    }
};

template <bool cubic>
inline void OscillateGroup(const float* table, float* out, typename Wide::Int phases)
{
    using G = Wide;
    const auto n = G::template ShiftRight<19>(phases);
    const auto f = G::Mul(G::ToFloat(G::And(phases, G::IntSet(0x7FFFF))), G::Set(kFractionScale));
    const auto mask = G::IntSet(kTableMask);
    const auto y0 = G::Gather(table, n);
    const auto y1 = G::Gather(table, G::And(G::IntAdd(n, G::IntSet(1)), mask));
    if constexpr (cubic)
    {
        const auto ym1 = G::Gather(table, G::And(G::IntAdd(n, G::IntSet(-1)), mask));
        const auto y2 = G::Gather(table, G::And(G::IntAdd(n, G::IntSet(2)), mask));
        G::Store(out, CubicPoint(G{}, ym1, y0, y1, y2, f));
    }
    else
        G::Store(out, G::MulAdd(f, G::Sub(y1, y0), y0));
}

// One sample at P, its neighbours read beside the index: the guard samples T[-1], T[8192] and
// T[8193] at the ends of the cycle.
template <bool cubic>
inline float OscillateSample(const float* table, uint32_t phase)
{
    const int32_t n = static_cast<int32_t>(phase >> 19);
    const float f = static_cast<float>(phase & 0x7FFFFu) * kFractionScale;
    const float y0 = table[n];
    const float y1 = table[n + 1];
    if constexpr (cubic)
        return CubicPoint(Lane{}, table[n - 1], y0, y1, table[n + 2], f);
    else
        return Lane::MulAdd(f, y1 - y0, y0);
}

template <bool cubic>
inline double OscillateTable(const float* const* tableRef, float* out, double startPhase, double increment,
                             int32_t count)
{
    uint32_t phase = FixedPointPhase(startPhase);
    const uint32_t step = FixedPointPhase(increment);
    if (count > 0)
    {
        const float* table = *tableRef;
        int32_t i = 0;
        if constexpr (cubic || kLinearOscillatorLanes)
        {
            const LaneSteps<Wide::kWidth> steps(step);
            const uint32_t advance = static_cast<uint32_t>(Wide::kWidth) * step;
            for (; count - i >= Wide::kWidth; i += Wide::kWidth, phase += advance)
                OscillateGroup<cubic>(table, out + i, GroupPhases(Wide{}, phase, steps.steps));
        }
        for (; i < count; ++i, phase += step)
            out[i] = OscillateSample<cubic>(table, phase);
    }
    return static_cast<double>(phase) * kPhaseToUnit;
}

} // namespace

void WavetableReadLinear(const float* const* tableRef, float* out, const float* phase, int32_t count)
{
    if (count > 0)
        ReadTable<false>(*tableRef, out, phase, count);
}

void WavetableReadCubic(const float* const* tableRef, float* out, const float* phase, int32_t count)
{
    if (count > 0)
        ReadTable<true>(*tableRef, out, phase, count);
}

double GeneratePhaseRamp(float* out, double startPhase, double increment, int32_t count)
{
    uint32_t phase = FixedPointPhase(startPhase);
    const uint32_t step = FixedPointPhase(increment);
    int32_t i = 0;
    if (count >= kPhaseRound)
    {
        const LaneSteps<Wide::kWidth> steps(step);
        const uint32_t advance = static_cast<uint32_t>(Wide::kWidth) * step;
        for (; count - i >= kPhaseRound;)
        {
            for (int32_t k = 0; k < kPhaseRound; k += Wide::kWidth, i += Wide::kWidth, phase += advance)
                Wide::Store(out + i, Wide::UnitPhase(GroupPhases(Wide{}, phase, steps.steps)));
        }
    }
    for (; i < count; ++i, phase += step)
        out[i] = static_cast<float>(static_cast<double>(phase) * kPhaseToUnit);
    return static_cast<double>(static_cast<float>(phase) * 0x1p-32f);
}

double OscillateTableLinear(const float* const* tableRef, float* out, double startPhase, double increment,
                            int32_t count)
{
    return OscillateTable<false>(tableRef, out, startPhase, increment, count);
}

double OscillateTableCubic(const float* const* tableRef, float* out, double startPhase, double increment,
                           int32_t count)
{
    return OscillateTable<true>(tableRef, out, startPhase, increment, count);
}

void RenderShapeSkew(const float* const* tableRef, float* out, const float* phase, const float* control,
                     int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseSkew, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeBend(const float* const* tableRef, float* out, const float* phase, const float* control,
                     int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseBend, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeCompress(const float* const* tableRef, float* out, const float* phase, const float* control,
                         int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseCompress, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeSync(const float* const* tableRef, float* out, const float* phase, const float* control,
                     int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseSync, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeSyncTukey(const float* const* tableRef, float* out, const float* phase, const float* control,
                          int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseSync, Window::Tukey>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeSyncHann(const float* const* tableRef, float* out, const float* phase, const float* control,
                         int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseSync, Window::Hann>(tableRef, out, phase, control, controlShift, count, cubic);
}

// The table read at the unwarped phase, then the synced ring sine.
void RenderShapeSyncRing(const float* const* tableRef, float* out, const float* phase, const float* control,
                         int32_t controlShift, int32_t count, bool cubic)
{
    if (count <= 0)
        return;
    if (cubic)
        ReadTable<true>(*tableRef, out, phase, count);
    else
        ReadTable<false>(*tableRef, out, phase, count);
    MultiplySyncSine(out, phase, control, 0, controlShift, count);
}

void RenderShapeSweep(const float* const* tableRef, float* out, const float* phase, const float* control,
                      int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseSweep, Window::None>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeSweepTukey(const float* const* tableRef, float* out, const float* phase, const float* control,
                           int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseSweep, Window::Tukey>(tableRef, out, phase, control, controlShift, count, cubic);
}

void RenderShapeSweepHann(const float* const* tableRef, float* out, const float* phase, const float* control,
                          int32_t controlShift, int32_t count, bool cubic)
{
    RenderWarped<WarpPhaseSweep, Window::Hann>(tableRef, out, phase, control, controlShift, count, cubic);
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
