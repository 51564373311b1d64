// Bodies of the stereo width kernels, compiled once per instruction-set level:
// YWidthKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and then
// this file. The constant kernels form their coefficients once per call in double precision and
// round them once, so every level mixes with the same coefficients.

#include "dsp/kernels/stereo/YStereoMix.inl"
#include "platform/BlockCode.h"
#include "platform/signalkit/SignalKit.h"

#include <cmath>
#include <type_traits>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

// The normalisation k of a width w: 0.5, or 0.5 / sqrt((w^2 + 1) / 2) when the power of each
// output is to stay the same for every width.
inline double WidthNormalisation(double width, bool powerPreserving)
{
    return powerPreserving ? 0.5 / std::sqrt(width * width * 0.5 + 0.5) : 0.5;
}

// u1 = in1 d + in2 c, u2 = in1 c + in2 d for the group of samples at i.
template <class L>
inline void WidenStereo(L, float* out1, float* out2, const float* in1, const float* in2, int32_t i,
                        typename L::Value direct, typename L::Value cross)
{
    const auto a = L::Load(in1 + i);
    const auto b = L::Load(in2 + i);
    const auto y1 = L::MulAdd(a, direct, L::Mul(b, cross));
    const auto y2 = L::MulAdd(a, cross, L::Mul(b, direct));
    L::Store(out1 + i, y1);
    L::Store(out2 + i, y2);
}

// The direct and cross coefficients (w + 1) k and (1 - w) k of ramped widths, in double.
template <bool kPowerPreserving, class D>
inline void WidthCoefficients(typename D::Value width, typename D::Value& direct, typename D::Value& cross)
{
    const auto half = D::Set(0.5);
    const auto one = D::Set(1.0);
    if constexpr (kPowerPreserving)
    {
        const auto k = D::Div(half, D::Sqrt(D::MulAdd(D::Mul(width, width), half, half)));
        direct = D::Mul(D::Add(width, one), k);
        cross = D::Mul(D::Sub(one, width), k);
    }
    else
    {
        direct = D::MulAdd(half, width, half);
        cross = D::FlipSign(D::MulSub(half, width, half));
    }
}

} // namespace

// Width exactly 1 (or NaN) only copies, and in place does nothing at all.
CORVALE_BLOCK_CODE void StereoWidth(float* out1, float* out2, const float* in1, const float* in2,
                                    int32_t count, float width, bool powerPreserving)
{
    const float offset = width - 1.0f;
    if (std::fabs(offset) < 1e-10f || std::isnan(width))
    {
        if (out1 != in1)
            platform::CopyFloats(in1, out1, count);
        if (out2 != in2)
            platform::CopyFloats(in2, out2, count);
        return;
    }
    if (count <= 0)
        return;
    const double k = WidthNormalisation(width, powerPreserving);
    const float direct = static_cast<float>(k * (1.0 + width));
    const float cross = static_cast<float>(k * (1.0 - width));
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        WidenStereo(lanes, out1, out2, in1, in2, i, L::Set(direct), L::Set(cross));
    });
}

// The width runs in double, start + i x step, each stage restarting from start + m x step at its
// first sample m; the coefficients are formed in double per sample and rounded to float.
void StereoWidthRamp(float* out1, float* out2, const float* in1, const float* in2, int32_t count,
                     double widthStart, double widthStep, bool powerPreserving)
{
    if (count <= 0)
        return;
    auto run = [&](auto powerMode) {
        constexpr bool kPowerPreserving = decltype(powerMode)::value;
        ForEachStage(count, [&](auto lanes, int32_t begin, int32_t end) {
            using L = decltype(lanes);
            using D = typename DoubleFor<L>::Type;
            const double restart =
                begin == 0 ? widthStart
                           : DoubleLane::MulAdd(static_cast<double>(begin), widthStep, widthStart);
            if constexpr (L::kWidth == 1)
            {
                double width = restart;
                for (int32_t i = begin; i < end; ++i)
                {
                    double direct, cross;
                    WidthCoefficients<kPowerPreserving, DoubleLane>(width, direct, cross);
                    WidenStereo(lanes, out1, out2, in1, in2, i, static_cast<float>(direct),
                                static_cast<float>(cross));
                    width += widthStep;
                }
            }
            else
            {
                auto low = D::MulAdd(D::Iota(), D::Set(widthStep), D::Set(restart));
                auto high =
                    D::MulAdd(D::Add(D::Iota(), D::Set(D::kWidth)), D::Set(widthStep), D::Set(restart));
                const auto advance = D::Set(L::kWidth * widthStep);
                for (int32_t i = begin; i < end; i += L::kWidth)
                {
                    typename D::Value directLow, crossLow, directHigh, crossHigh;
                    WidthCoefficients<kPowerPreserving, D>(low, directLow, crossLow);
                    WidthCoefficients<kPowerPreserving, D>(high, directHigh, crossHigh);
                    WidenStereo(lanes, out1, out2, in1, in2, i, ToFloats(lanes, directLow, directHigh),
                                ToFloats(lanes, crossLow, crossHigh));
                    low = D::Add(low, advance);
                    high = D::Add(high, advance);
                }
            }
        });
    };
    if (powerPreserving)
        run(std::true_type{});
    else
        run(std::false_type{});
}

// The power-preserving width stage folded with the panorama rows of gain and position into four
// coefficients, once per call: F11 = P11 d + P21 c, F21 = P11 c + P21 d, F12 = P12 d + P22 c,
// F22 = P12 c + P22 d. A NaN position takes the row of p >= 0.
void PanStereoWidth(float* out1, float* out2, const float* in1, const float* in2, int32_t count, float gain,
                    float position, float width, bool add, const float* gains)
{
    if (count <= 0)
        return;
    const double k = WidthNormalisation(width, true);
    const double direct = k * (1.0 + width);
    const double cross = k * (1.0 - width);
    const double a = gain;
    const double p = position;
    const bool right = !(p < 0.0);
    const double p11 = right ? (1.0 - p) * a : a;
    const double p21 = right ? 0.0 : -p * a;
    const double p12 = right ? p * a : 0.0;
    const double p22 = right ? a : (1.0 + p) * a;
    const StereoCoefficients<Lane> folded{
        static_cast<float>(p11 * direct + p21 * cross), static_cast<float>(p11 * cross + p21 * direct),
        static_cast<float>(p12 * direct + p22 * cross), static_cast<float>(p12 * cross + p22 * direct)};
    MixStereoConstant(out1, out2, in1, in2, count, add, gains, folded);
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
