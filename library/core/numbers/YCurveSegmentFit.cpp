#include "core/numbers/YCurveSegmentFit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// |g| below this means x is linear in the curve parameter.
constexpr double kLinearThreshold = 1e-10;
// The narrowest width a quartic shape is stretched onto.
constexpr double kMinimumQuarticWidth = 1e-5;

} // namespace

void FitCubicSegment(YCubicCoefficients& segment, const YCurvePoint& start, double startSlope, const YCurvePoint& end,
                     double endSlope)
{
    const double x0 = start.x;
    const double width = end.x - x0;
    const double rise = end.y - start.y;
    const double widthSquared = width * width;
    // In the local variable t = x - x0: y = y0 + s0 * t + d * t^2 + c * t^3.
    const double d = (3.0 * rise - (2.0 * startSlope + endSlope) * width) / widthSquared;
    const double c = (rise - (widthSquared * d + width * startSlope)) / (widthSquared * width);
    segment.a3 = c;
    segment.a2 = d - 3.0 * c * x0;
    segment.a1 = 3.0 * c * x0 * x0 - 2.0 * d * x0 + startSlope;
    segment.a0 = d * x0 * x0 + start.y - (c * x0 * x0 + startSlope) * x0;
}

void FitQuadraticSegment(YQuadraticCoefficients& segment, const YCurvePoint& p0, const YCurvePoint& p1,
                         const YCurvePoint& p2)
{
    const double a = p0.y - 2.0 * p1.y + p2.y;
    const double b = 2.0 * (p1.y - p0.y);
    const double c = p0.y;
    const double g = p0.x - 2.0 * p1.x + p2.x;
    if (std::fabs(g) >= kLinearThreshold)
    {
        // t is the root of g * t^2 + 2 * (x1 - x0) * t + (x0 - x) = 0 taken with the positive
        // square root.
        segment.a = a;
        segment.b = b;
        segment.c = c;
        segment.direct = 0;
        segment.tOffset = (p0.x - p1.x) / g;
        segment.radicandConstant = p1.x * p1.x - p2.x * p0.x;
        segment.g = g;
        segment.reciprocalG = 1.0 / g;
        return;
    }
    segment.direct = 1;
    const double span = p2.x - p0.x;
    if (span == 0.0)
    {
        // No extent in x: there is no position-to-parameter mapping, so the segment holds its
        // start value instead of dividing by zero.
        segment.a = 0.0;
        segment.b = 0.0;
        segment.c = p0.y;
        return;
    }
    // x is linear in t: t = (x - x0) * f, and y becomes a polynomial in x.
    const double f = 1.0 / span;
    const double scaledA = a * f * f;
    segment.a = scaledA;
    segment.b = 2.0 * (-p0.x * scaledA) + f * b;
    segment.c = p0.y - (-p0.x * scaledA + f * b) * p0.x;
}

void FitQuarticSegment(YQuarticCoefficients& segment, YCurvePoint& start, YCurvePoint& end)
{
    const double width = end.x - start.x;
    segment.offset = -start.x;
    start.x = 0.0;
    end.x = width;
    const double scale = 1.0 / std::max(width, kMinimumQuarticWidth);
    const double rise = end.y - start.y;
    const double scale2 = scale * scale;
    segment.k4 = segment.k4 * rise * (scale2 * scale2);
    segment.k3 = segment.k3 * rise * (scale2 * scale);
    segment.k2 = segment.k2 * rise * scale2;
    segment.k1 = segment.k1 * rise * scale;
    segment.k0 = start.y + segment.k0 * rise;
}

} // namespace corvale
