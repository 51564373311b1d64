// Bodies of the waveshaper block functions and their selector, compiled once per instruction-set
// level over that level's lanes (see ForEachShaperGroup for how a block is cut into groups).

#include "dsp/YWaveshaper.h"

#include <cmath>
#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

namespace
{

// The record's numeric fields, read once per block.
struct ShaperFields
{
    float mix;
    float threshold;
    float even;
    float outputScale;
    float saturationLevel;
    float preGain;
    float postGain;
    float foldGain;
};

inline float CallSin(float v)
{
    return ::sinf(v);
}
inline float CallTanh(float v)
{
    return ::tanhf(v);
}
inline float CallAtan(float v)
{
    return ::atanf(v);
}

// sin, tanh and arctan of a group: the lane math where the level has it, else the library per lane.
template <class L>
inline typename L::Value SineLanes(L, typename L::Value v)
{
    if constexpr (L::kWidth > 1 && kShaperLaneMath)
        return lanes::LaneSin<L>(v);
    else
        return MapLanes(v, CallSin);
}
template <class L>
inline typename L::Value TanhLanes(L, typename L::Value v)
{
    if constexpr (L::kWidth > 1 && kShaperLaneMath)
        return lanes::LaneTanh<L>(v);
    else
        return MapLanes(v, CallTanh);
}
template <class L>
inline typename L::Value AtanLanes(L, typename L::Value v)
{
    if constexpr (L::kWidth > 1 && kShaperLaneMath)
        return lanes::LaneAtan<L>(v);
    else
        return MapLanes(v, CallAtan);
}

// The plain curve C(e) of each family for a magnitude e, in single precision.
template <int family, class L>
inline typename L::Value Curve(L, typename L::Value e, const ShaperFields& f)
{
    const auto p = L::Set(f.preGain);
    const auto q = L::Set(f.postGain);
    if constexpr (family == 0)
        return L::Mul(q, SineLanes(L{}, L::Mul(p, e)));
    else if constexpr (family == 1)
    {
        const auto v = L::Mul(p, e);
        const auto v2 = L::Mul(v, v);
        if constexpr (L::kWidth == 1)
            return q * (v - (0.15f * v2 * v + 0.15f * v2));
        else
        {
            // w = -0.15 v^2, P = w v + (w + v).
            const auto w = L::Mul(L::Set(-0.15f), v2);
            return L::Mul(q, L::MulAdd(w, v, L::Add(w, v)));
        }
    }
    else if constexpr (family == 2)
    {
        const auto d = L::Sub(L::Mul(e, p), L::Set(1.0f));
        return L::Mul(L::Sub(L::Set(1.0f), L::Mul(d, d)), q);
    }
    else if constexpr (family == 3)
    {
        const auto v = L::Mul(p, e);
        return EstimatedDivide(e, L::MulAdd(v, v, L::Set(1.0f)));
    }
    else if constexpr (family == 4)
        return L::Mul(q, TanhLanes(L{}, L::Mul(p, e)));
    else if constexpr (family == 5)
    {
        const auto v = L::Mul(p, e);
        const auto v2 = L::Mul(v, v);
        const auto numerator = L::Mul(L::Add(v2, L::Set(27.0f)), L::Mul(v, q));
        return EstimatedDivide(numerator, L::MulAdd(v2, L::Set(9.0f), L::Set(27.0f)));
    }
    else
        return L::Mul(q, AtanLanes(L{}, L::Mul(p, e)));
}

// Triangle fold of period 2 in float: r = v - floor(v), mirrored where floor(v) is odd.
template <class L>
inline typename L::Value FoldLanes(L, typename L::Value v)
{
    const auto n = L::Floor(v);
    const auto r = L::Sub(v, n);
    const auto odd = NotEqualMask(L::Mul(L::Floor(L::Mul(n, L::Set(0.5f))), L::Set(2.0f)), n);
    return SelectLanes(odd, L::Sub(L::Set(1.0f), r), r);
}

// The shaped value s of x for a variant. Vector groups compute every branch and blend; single
// samples fold only above full scale, where the fold changes the value.
template <int family, bool thresholded, bool folded, class L>
inline typename L::Value ShapeLanes(L lanes, typename L::Value x, const ShaperFields& f)
{
    constexpr bool single = L::kWidth == 1;
    const auto one = L::Set(1.0f);
    const auto u = L::Abs(x);
    const auto scale = L::Set(f.outputScale);
    const auto level = L::Set(f.saturationLevel);
    typename L::Value magnitude;
    if constexpr (!thresholded && !folded)
    {
        magnitude = SelectLanes(LessMask(u, one), L::Mul(scale, Curve<family>(lanes, u, f)), level);
    }
    else if constexpr (!thresholded)
    {
        typename L::Value e;
        if constexpr (single)
            e = u > 1.0f ? FoldLanes(lanes, u) : u;
        else
            e = FoldLanes(lanes, u);
        magnitude = L::Mul(scale, Curve<family>(lanes, e, f));
    }
    else
    {
        const auto t = L::Set(f.threshold);
        const auto excess = L::Sub(u, t);
        typename L::Value e;
        if constexpr (!folded)
            e = excess;
        else if constexpr (single)
            e = u > 1.0f ? FoldLanes(lanes, excess * f.foldGain) * (1.0f - f.threshold) : excess;
        else
            e = L::Mul(FoldLanes(lanes, L::Mul(excess, L::Set(f.foldGain))), L::Set(1.0f - f.threshold));
        auto curved = L::Mul(scale, L::Add(t, Curve<family>(lanes, e, f)));
        if constexpr (!folded)
            curved = SelectLanes(LessMask(u, one), curved, level);
        magnitude = SelectLanes(LessMask(u, t), L::Mul(scale, u), curved);
    }
    return CopySign(magnitude, x);
}

// out = x mixed with s: vector groups as x (1 - mix) + (s + even m^2) mix, single samples as
// x + mix ((s - x) + even m^2), with m = min(|s|, |s - x|).
template <bool withEven, class L>
inline typename L::Value MixLanes(L, typename L::Value x, typename L::Value s, const ShaperFields& f)
{
    if constexpr (L::kWidth == 1)
    {
        if constexpr (withEven)
        {
            const float m = L::Min(L::Abs(s), L::Abs(s - x));
            return x + f.mix * ((s - x) + f.even * m * m);
        }
        else
            return x + f.mix * (s - x);
    }
    else
    {
        const auto mix = L::Set(f.mix);
        const auto dry = L::Mul(x, L::Set(1.0f - f.mix));
        if constexpr (withEven)
        {
            const auto m = L::Min(L::Abs(s), L::Abs(L::Sub(s, x)));
            return L::MulAdd(L::MulAdd(L::Mul(L::Set(f.even), m), m, s), mix, dry);
        }
        else
            return L::MulAdd(s, mix, dry);
    }
}

template <int family, bool thresholded, bool folded, bool withEven>
inline void ShapeRun(const ShaperFields& f, const float* in, float* out, int32_t count)
{
    ForEachShaperGroup(count, [&](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(in + i);
        L::Store(out + i, MixLanes<withEven>(lanes, x, ShapeLanes<family, thresholded, folded>(lanes, x, f), f));
    });
}

template <int family, bool thresholded, bool folded>
void ShapeBlock(const YWaveshaper& shaper, YWaveshaperState*, const float* in, float* out, int32_t count)
{
    if (count <= 0)
        return;
    const ShaperFields f{shaper.mix,         shaper.threshold,       shaper.evenHarmonics,
                         shaper.outputScale, shaper.saturationLevel, shaper.preGain,
                         shaper.postGain,    shaper.foldGain};
    if (static_cast<double>(f.even) > 1e-8)
        ShapeRun<family, thresholded, folded, true>(f, in, out, count);
    else
        ShapeRun<family, thresholded, folded, false>(f, in, out, count);
}

template <int family>
constexpr YWaveshaperBlockFunction* kShapeVariants[4] = {
    ShapeBlock<family, false, false>, ShapeBlock<family, false, true>, ShapeBlock<family, true, false>,
    ShapeBlock<family, true, true>};

} // namespace

YWaveshaperBlockFunction* SelectWaveshaperKernel(bool antialiased, bool thresholded, bool folded, int32_t kind)
{
    static YWaveshaperBlockFunction* const* const families[9] = {
        kShapeVariants<0>, kShapeVariants<1>, kShapeVariants<2>, kShapeVariants<3>, kShapeVariants<4>,
        kShapeVariants<5>, kShapeVariants<6>, kShapeVariants<1>, kShapeVariants<6>};
    if (kind < 0 || kind > 8)
        return nullptr;
    if (antialiased)
        return YWaveshaper::AntialiasedBlock(kind);
    return families[kind][(thresholded ? 2 : 0) + (folded ? 1 : 0)];
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
