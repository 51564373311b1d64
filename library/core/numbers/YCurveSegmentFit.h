#pragma once

#include <cstdint>

namespace corvale
{

// Coefficients of one segment of a curve, computed from its defining points, for the segment
// function objects that draw and render curve shapes piece by piece (the preview curves of the
// envelope graph menu, the shape rendering of the signal generator). Pure functions over the
// caller's records, callable from any thread; all arithmetic is in doubles.

struct YCurvePoint
{
    double x = 0.0;
    double y = 0.0;
};

// y(x) = ((a3 * x + a2) * x + a1) * x + a0, with x the absolute position.
struct YCubicCoefficients
{
    double a3 = 0.0;
    double a2 = 0.0;
    double a1 = 0.0;
    double a0 = 0.0;
};

// A quadratic Bezier segment as y of x. Direct mode (direct = 1): y = (a * x + b) * x + c.
// Parameter mode (direct = 0): t = tOffset + sqrt(g * x + radicandConstant) * reciprocalG, then
// y = (a * t + b) * t + c.
struct YQuadraticCoefficients
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    int32_t direct = 0;
    double tOffset = 0.0;
    double radicandConstant = 0.0;
    double g = 0.0;
    double reciprocalG = 0.0;
};

// y = k4 * u^4 + k3 * u^3 + k2 * u^2 + k1 * u + k0 with u = x + offset. Before FitQuarticSegment
// the k fields hold a unit shape p on 0 <= u <= 1 (normally p(0) = 0 and p(1) = 1).
struct YQuarticCoefficients
{
    double offset = 0.0;
    double k4 = 0.0;
    double k3 = 0.0;
    double k2 = 0.0;
    double k1 = 0.0;
    double k0 = 0.0;
};

// The cubic through start and end with the slope startSlope at the start and endSlope at the end.
void FitCubicSegment(YCubicCoefficients& segment, const YCurvePoint& start, double startSlope, const YCurvePoint& end,
                     double endSlope);

// The quadratic Bezier curve with control points p0, p1, p2, turned into y as a function of x.
// When the three x values are equal the segment has no extent in x; it then holds y0 as a
// constant.
void FitQuadraticSegment(YQuadraticCoefficients& segment, const YCurvePoint& p0, const YCurvePoint& p1,
                         const YCurvePoint& p2);

// Stretches the unit shape held in the record onto the segment from start to end, so that
// y = start.y + (end.y - start.y) * p((x - start.x) / width); a width below 1e-5 counts as 1e-5.
// The points are rewritten into the segment's local frame: start.x becomes 0, end.x the width.
void FitQuarticSegment(YQuarticCoefficients& segment, YCurvePoint& start, YCurvePoint& end);

} // namespace corvale
