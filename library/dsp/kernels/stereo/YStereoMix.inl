// The mixing step shared by the stereo panorama and width kernel bodies: two inputs into two
// outputs through four coefficients, written or added, with optional per-sample gains. Included
// once per level by YPanoramaKernelBodies.inl and YWidthKernelBodies.inl, inside the level's
// namespace; everything has internal linkage.

#include <type_traits>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

// The four coefficients of a stereo mix, named by input and output.
template <class L>
struct StereoCoefficients
{
    typename L::Value firstToFirst;
    typename L::Value secondToFirst;
    typename L::Value firstToSecond;
    typename L::Value secondToSecond;
};

template <class L>
inline StereoCoefficients<L> Broadcast(L, const StereoCoefficients<Lane>& c)
{
    return {L::Set(c.firstToFirst), L::Set(c.secondToFirst), L::Set(c.firstToSecond),
            L::Set(c.secondToSecond)};
}

// The panorama rows for gain A and position p, per lane: for p >= 0, ((1 - p) A, 0, p A, A); for
// p < 0 (and NaN), (A, -p A, 0, (1 + p) A). (1 - p) A is formed as A - p A, one rounding where
// multiply-adds are fused.
template <class L>
inline StereoCoefficients<L> PanRows(L lanes, typename L::Value gain, typename L::Value position)
{
    const auto scaled = L::Mul(position, gain);
    const auto zero = L::Set(0.0f);
    const auto right = NonNegativeMask(lanes, position);
    return {Select(lanes, right, L::FlipSign(L::MulSub(position, gain, gain)), gain),
            Select(lanes, right, zero, L::FlipSign(scaled)), Select(lanes, right, scaled, zero),
            Select(lanes, right, gain, L::MulAdd(position, gain, gain))};
}

// The rows times the pan-law factor s = (law - 1) |p| + 1.
template <class L>
inline StereoCoefficients<L> ApplyPanLaw(L, StereoCoefficients<L> c, typename L::Value position,
                                         typename L::Value law)
{
    const auto s = L::MulAdd(L::Sub(law, L::Set(1.0f)), L::Abs(position), L::Set(1.0f));
    return {L::Mul(c.firstToFirst, s), L::Mul(c.secondToFirst, s), L::Mul(c.firstToSecond, s),
            L::Mul(c.secondToSecond, s)};
}

// One group of samples at i: a = g in1, b = g in2 (g the per-sample gain when given), then
// out1 = [out1 +] a c11 + b c21 and out2 = [out2 +] a c12 + b c22. Both inputs are read before
// either output is written, so an output may be the input of its own side.
template <bool kAdd, bool kGains, class L>
inline void MixStereo(L, float* out1, float* out2, const float* in1, const float* in2, const float* gains,
                      int32_t i, const StereoCoefficients<L>& c)
{
    auto a = L::Load(in1 + i);
    auto b = L::Load(in2 + i);
    if constexpr (kGains)
    {
        const auto g = L::Load(gains + i);
        a = L::Mul(g, a);
        b = L::Mul(g, b);
    }
    typename L::Value y1, y2;
    if constexpr (kAdd)
    {
        y1 = L::MulAdd(b, c.secondToFirst, L::MulAdd(a, c.firstToFirst, L::Load(out1 + i)));
        y2 = L::MulAdd(b, c.secondToSecond, L::MulAdd(a, c.firstToSecond, L::Load(out2 + i)));
    }
    else
    {
        y1 = L::MulAdd(b, c.secondToFirst, L::Mul(a, c.firstToFirst));
        y2 = L::MulAdd(b, c.secondToSecond, L::Mul(a, c.firstToSecond));
    }
    L::Store(out1 + i, y1);
    L::Store(out2 + i, y2);
}

// Calls body(addMode, gainsMode) with the two choices as compile-time constants, so that each of
// the four loops is compiled without a per-sample test.
template <class Body>
inline void WithStereoModes(bool add, const float* gains, Body&& body)
{
    if (add)
    {
        if (gains != nullptr)
            body(std::true_type{}, std::true_type{});
        else
            body(std::true_type{}, std::false_type{});
    }
    else
    {
        if (gains != nullptr)
            body(std::false_type{}, std::true_type{});
        else
            body(std::false_type{}, std::false_type{});
    }
}

// The whole block mixed with one set of coefficients, in the mode add and gains select.
inline void MixStereoConstant(float* out1, float* out2, const float* in1, const float* in2, int32_t count,
                              bool add, const float* gains, const StereoCoefficients<Lane>& coefficients)
{
    WithStereoModes(add, gains, [&](auto addMode, auto gainsMode) {
        ForEach(count, [&](auto lanes, int32_t i) {
            MixStereo<decltype(addMode)::value, decltype(gainsMode)::value>(
                lanes, out1, out2, in1, in2, gains, i, Broadcast(lanes, coefficients));
        });
    });
}

// A float ramp over the lanes of L from sample begin on: lane k holds r + k x step with
// r = start + begin x step (formed once, with begin converted to float), and each Advance adds
// the vector's width times step. A stage thus never carries rounding over from an earlier one.
template <class L>
class FloatRamp
{
public:
    FloatRamp(float start, float step, int32_t begin)
    {
        const float restart = begin == 0 ? start : Lane::MulAdd(static_cast<float>(begin), step, start);
        if constexpr (L::kWidth == 1)
            value = restart;
        else
            value = L::MulAdd(IotaFloats(L{}), L::Set(step), L::Set(restart));
        advance = L::Set(static_cast<float>(L::kWidth) * step);
    }
    typename L::Value Value() const { return value; }
    void Advance() { value = L::Add(value, advance); }

private:
    typename L::Value value;
    typename L::Value advance;
};

} // namespace
} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
