/*
 * Resets, copies and labels the shape of the curve that starts at a point. GetShapeText builds its
 * label from the raw parameters or, for the repeating types, from the count that GetRepeatCount
 * derives from the curvature.
 */
#include "dsp/envelopes/YEnvelopePoint.h"

#include "core/strings/YFormatter.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

void YEnvelopePoint::ResetShape()
{
    cx = 0.0;
    c = 0.0;
    SmoothX1 = 0.0;
    SmoothX2 = 0.0;
    type = kQuartic;
    smoothingType = 0;
    flags = static_cast<uint8_t>((flags & 0x33) | kDefaultFlags);
}

void YEnvelopePoint::CopyShape(const YEnvelopePoint& other)
{
    constexpr uint8_t kShapeFlags = kSymmetricSmoothing | kCenteredSmoothing | kWholeRepeats;
    type = other.type;
    smoothingType = other.smoothingType;
    // The lock and selection bits stay with the target, as do its cx, c and smoothing widths: 0x11
    // taking from 0x8C becomes 0x9D.
    flags = static_cast<uint8_t>((flags & ~kShapeFlags) | (other.flags & kShapeFlags));
}

double YEnvelopePoint::GetRepeatCount() const
{
    // Squaring drops the sign, so c = 0.25 and c = -0.25 both give 4. c = 0.05 gives 0.16, which
    // is raised to 1 for whole repeats and to 0.5 otherwise.
    const double t = c * c * 64.0;
    if ((flags & kWholeRepeats) != 0)
        return std::max(std::floor(t + 0.5), 1.0);
    return std::max(t, 0.5);
}

YString YEnvelopePoint::GetShapeText() const
{
    // Percentages and counts round half to even (the default rounding mode).
    auto percent = [](double value) { return static_cast<int64_t>(std::nearbyint(value * 100.0)); };
    switch (type)
    {
    case kQuadratic:
    case kQuartic:
    case kPower:
    case kQuarticPair:
    case kPowerPair:
    {
        YString text = YString::FromInteger(percent(c));
        text += "%";
        return text;
    }
    case kQuadraticBezier:
        return YFormatter("{0}% x {1}%").AddInteger(percent(cx)).AddInteger(percent(c)).GetResult();
    case kStairs:
    case kPulses:
    case kSaw:
    case kTriangles:
    case kSines:
    {
        static const char* const kOne[] = {"1 stair", "1 pulse", "1 tooth", "1 triangle", "1 wave"};
        static const char* const kMany[] = {" stairs", " pulses", " teeth", " triangles", " waves"};
        // Indexes both tables, so types 8 to 12 must stay consecutive and in table order.
        const int32_t kind = type - kStairs;
        const double n = std::nearbyint(GetRepeatCount());
        // A count of 0.5 rounds to 0 and still reads as one.
        if (n < 2.0)
            return YString(kOne[kind]);
        YString text = YString::FromInteger(static_cast<int64_t>(n));
        text += kMany[kind];
        return text;
    }
    default:
        return YString();
    }
}

} // namespace corvale
