/*
 * Turns a crossfade position into two gains by a selectable curve. The position is clamped to
 * 0..1, then the first gain rises from 0 to 1 while the second mirrors it, being the same curve
 * read at 1 - x. The hold laws keep a gain at 1 for part of the travel by capping the ramp or the
 * sine's phase.
 */
#include "dsp/YCrossfade.h"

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

// Maps a phase of -pi/2 to 0 and pi/2 to 1; the cap holds the gain at 1 instead of letting the
// sine fall again.
double RaisedSine(double phase) { return 0.5 + 0.5 * std::sin(std::min(phase, kHalfPi)); }

} // namespace

void ComputeCrossfadeGains(const int* law, double x, float* gainA, float* gainB) noexcept
{
    // A null or unknown law leaves both outputs untouched.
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
    case kCrossfadeSquare:
        a = x * x;
        b = (1.0 - x) * (1.0 - x);
        break;
    case kCrossfadeLinear:
        a = x;
        b = 1.0 - x;
        break;
    case kCrossfadeEqualPower:
        a = std::sin(x * kHalfPi);
        b = std::cos(x * kHalfPi);
        break;
    case kCrossfadeLinearHold:
        a = std::min(2.0 * x, 1.0);
        b = std::min(2.0 - 2.0 * x, 1.0);
        break;
    case kCrossfadeSineHold:
        a = std::sin(std::min(kPi * x, kHalfPi));
        b = std::sin(std::min(kPi - kPi * x, kHalfPi));
        break;
    case kCrossfadeRaisedCosineHold:
        a = RaisedSine(kTwoPi * x - kHalfPi);
        b = RaisedSine(kThreeHalvesPi - kTwoPi * x);
        break;
    case kCrossfadeSineWideHold:
        a = std::sin(std::min(kTwoPi * x, kHalfPi));
        b = std::sin(std::min(kTwoPi - kTwoPi * x, kHalfPi));
        break;
    default:
        // The first gain is full from x = 0.25 and the second until x = 0.75; at x = 0.125 the
        // phase is 0 and a is 0.5.
        a = RaisedSine(kFourPi * x - kHalfPi);
        b = RaisedSine(kSevenHalvesPi - kFourPi * x);
        break;
    }
    *gainA = static_cast<float>(a);
    *gainB = static_cast<float>(b);
}

} // namespace corvale
