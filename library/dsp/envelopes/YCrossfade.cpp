/*
 * Turns a crossfade position into the gains of two signals, either for one position in double
 * precision or for a whole ramp in single precision. Both ways follow the same eight laws, in
 * which B's gain is A's gain at the mirrored position 1 - x. The ramp builds A in its own output
 * buffer and derives B from it, so the order of its steps matters.
 */
#include "dsp/envelopes/YCrossfade.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kThreeHalvesPi = 4.71238898038469;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSevenHalvesPi = 10.995574287564276;
constexpr double kFourPi = 12.566370614359172;

// Rises from 0 at phase -pi/2 to 1 at pi/2 and stays there. The callers' phases start at -pi/2, so
// no lower bound is needed.
double RaisedSine(double phase) { return 0.5 + 0.5 * std::sin(std::min(phase, kHalfPi)); }

} // namespace

void ComputeCrossfadeGains(const int* law, double x, float* gainA, float* gainB) noexcept
{
    if (law == nullptr || *law < 0 || *law > 7)
        return;
    // Beyond the ends the laws would give gains above 1 or below 0.
    if (!(x >= 0.0))
        x = 0.0;
    else if (x > 1.0)
        x = 1.0;

    double a = 0.0;
    double b = 0.0;
    switch (*law)
    {
    // In the middle both gains are 0.25, so their sum dips to 0.5.
    case kCrossfadeSquare:
        a = x * x;
        b = (1.0 - x) * (1.0 - x);
        break;
    case kCrossfadeLinear:
        a = x;
        b = 1.0 - x;
        break;
    // The squares of the two gains add up to 1; in the middle both are about 0.707.
    case kCrossfadeEqualPower:
        a = std::sin(x * kHalfPi);
        b = std::cos(x * kHalfPi);
        break;
    // A is full from 0.5 on and B up to 0.5. At 0.25 A is 0.5 and B is min(1.5, 1) = 1.
    case kCrossfadeLinearHold:
        a = std::min(2.0 * x, 1.0);
        b = std::min(2.0 - 2.0 * x, 1.0);
        break;
    case kCrossfadeSineHold:
        a = std::sin(std::min(kPi * x, kHalfPi));
        b = std::sin(std::min(kPi - kPi * x, kHalfPi));
        break;
    // A's phase reaches pi/2 at 0.5. At 0.25 the phase is 0 and A is 0.5.
    case kCrossfadeRaisedCosineHold:
        a = RaisedSine(kTwoPi * x - kHalfPi);
        b = RaisedSine(kThreeHalvesPi - kTwoPi * x);
        break;
    // A is already full at 0.25 and B starts to fall at 0.75, so both are held for half the range.
    case kCrossfadeSineWideHold:
        a = std::sin(std::min(kTwoPi * x, kHalfPi));
        b = std::sin(std::min(kTwoPi - kTwoPi * x, kHalfPi));
        break;
    // The range check leaves law 7 alone for this branch. A is 0.5 at 0.125 and full from 0.25 on.
    default:
        a = RaisedSine(kFourPi * x - kHalfPi);
        b = RaisedSine(kSevenHalvesPi - kFourPi * x);
        break;
    }
    *gainA = static_cast<float>(a);
    *gainB = static_cast<float>(b);
}

void ComputeCrossfadeGainRamp(int32_t law, double start, double step, int32_t count, float* gainsA,
                              float* gainsB) noexcept
{
    if (count <= 0)
        return;
    if (law < 0 || law > 7)
    {
        platform::ZeroFloats(gainsA, count);
        platform::FillFloats(1.0f, gainsB, count);
        return;
    }
    constexpr float kHalfPiF = 1.5707963267948966f;
    constexpr float kPiF = 3.141592653589793f;
    constexpr float kTwoPiF = 6.283185307179586f;
    constexpr float kFourPiF = 12.566370614359172f;
    float* a = gainsA;
    float* b = gainsB;
    YVectorKernels::FillRamp(a, count, start, step);
    // Clamping the position before any scaling gives the overshooting ends of a ramp the gains of
    // the end positions.
    YVectorKernels::Clamp(a, a, count, 0.0f, 1.0f);

    // The laws that hold both gains at full level in the middle: A rises on the scaled position,
    // B on its mirror image, both capped.
    auto scaleAndMirror = [a, b, count](float scale)
    {
        platform::MultiplyByConstantInPlace(scale, a, count);
        // B becomes scale x (1 - position) because A is already scaled: with scale 2 and position
        // 0.25, A is 0.5 and B is 1.5.
        YVectorKernels::SubtractFromConstant(b, a, count, scale);
    };
    auto raisedSine = [a, b, count, &scaleAndMirror](float scale)
    {
        scaleAndMirror(scale);
        // The shift comes after mirroring, so B's phase is scale - pi/2 - scale x position, as in
        // the single-position form.
        platform::AddConstantInPlace(-kHalfPiF, a, count);
        platform::AddConstantInPlace(-kHalfPiF, b, count);
        YVectorKernels::Clamp(a, a, count, -kHalfPiF, kHalfPiF);
        YVectorKernels::Clamp(b, b, count, -kHalfPiF, kHalfPiF);
        platform::Sine(a, a, count);
        platform::Sine(b, b, count);
        YVectorKernels::ScaleThenOffset(a, a, count, 0.5f, 0.5f);
        YVectorKernels::ScaleThenOffset(b, b, count, 0.5f, 0.5f);
    };
    auto cappedSine = [a, b, count, &scaleAndMirror](float scale)
    {
        scaleAndMirror(scale);
        YVectorKernels::Clamp(a, a, count, 0.0f, kHalfPiF);
        YVectorKernels::Clamp(b, b, count, 0.0f, kHalfPiF);
        platform::Sine(a, a, count);
        platform::Sine(b, b, count);
    };

    switch (law)
    {
    case kCrossfadeSquare:
        // B has to be taken from A before A is squared.
        YVectorKernels::SubtractFromConstant(b, a, count, 1.0f);
        platform::SquareInPlace(a, count);
        platform::SquareInPlace(b, count);
        break;
    case kCrossfadeLinear:
        YVectorKernels::SubtractFromConstant(b, a, count, 1.0f);
        break;
    case kCrossfadeEqualPower:
        platform::MultiplyByConstantInPlace(kHalfPiF, a, count);
        // A is both the input and the sine output; the cosine goes to B.
        platform::SineCosine(a, a, b, count);
        break;
    case kCrossfadeLinearHold:
        scaleAndMirror(2.0f);
        YVectorKernels::Clamp(a, a, count, 0.0f, 1.0f);
        YVectorKernels::Clamp(b, b, count, 0.0f, 1.0f);
        break;
    case kCrossfadeSineHold:
        cappedSine(kPiF);
        break;
    case kCrossfadeRaisedCosineHold:
        raisedSine(kTwoPiF);
        break;
    case kCrossfadeSineWideHold:
        cappedSine(kTwoPiF);
        break;
    default:
        raisedSine(kFourPiF);
        break;
    }
}

} // namespace corvale
