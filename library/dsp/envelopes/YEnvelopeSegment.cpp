/*
 * Computes the value and slope of a curve piece from coefficients that its constructor packs into
 * the array p. GetValue is the scalar form of each shape; the render methods shown here fill a
 * whole run, either with one level or through a vector kernel that is handed p itself. The order
 * of the slots is therefore a contract between constructor, GetValue and kernels, and has to
 * change in all of them together. No method here compares x with the segment's end, so the caller
 * must pick the right segment first.
 */
#include "dsp/envelopes/YEnvelopeSegment.h"

#include "platform/signalkit/SignalKit.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace
{

constexpr double kSlopeDelta = 1e-10;
// Must stay the reciprocal of kSlopeDelta, since the difference quotients multiply by it instead
// of dividing.
constexpr double kInverseSlopeDelta = 1e10;
constexpr double kHalfPi = 1.5707963267948966;

// Truncation toward zero to a 32-bit integer; out of range and NaN give INT32_MIN, as the
// kernels' conversions do.
int32_t TruncateToInt32(double x)
{
    // The intrinsic is used because a plain cast is undefined for NaN and for values outside the
    // 32-bit range.
    return _mm_cvttsd_si32(_mm_set_sd(x));
}

void CopyPiece(double* to, const double (&piece)[6])
{
    // The array reference keeps the length in the type, so sizeof covers all six doubles; with a
    // pointer parameter it would give only the pointer's size.
    std::memcpy(to, piece, sizeof piece);
}

} // namespace

// Both samples lie at or before x, so at the end of a segment the slope is measured on the curve
// leading up to it.
double YEnvelopeSegment::GetLeftDerivative(double x) const
{
    return (GetValue(x) - GetValue(x - kSlopeDelta)) * kInverseSlopeDelta;
}

// Mirror of the left slope: it samples x and a point just after it, which suits the start of a
// segment. At a corner the two results differ.
double YEnvelopeSegment::GetRightDerivative(double x) const
{
    return (GetValue(x + kSlopeDelta) - GetValue(x)) * kInverseSlopeDelta;
}

YConstantSegment::YConstantSegment(double endX, double level) : YEnvelopeSegment(endX)
{
    p[0] = level;
}
double YConstantSegment::GetValue(double) const
{
    return p[0];
}
void YConstantSegment::RenderRamp(float* out, double, double, int32_t count) const
{
    // A zero or negative count leaves out untouched.
    if (count > 0)
        platform::FillFloats(static_cast<float>(p[0]), out, count);
}
void YConstantSegment::RenderRamp(double* out, double, double, int32_t count) const
{
    if (count > 0)
        platform::FillDoubles(p[0], out, count);
}
void YConstantSegment::RenderBuffer(float* out, const float*, int32_t count) const
{
    if (count > 0)
        platform::FillFloats(static_cast<float>(p[0]), out, count);
}
void YConstantSegment::RenderBuffer(double* out, const double*, int32_t count) const
{
    if (count > 0)
        platform::FillDoubles(p[0], out, count);
}
double YConstantSegment::GetLeftDerivative(double) const
{
    return 0.0;
}
double YConstantSegment::GetRightDerivative(double) const
{
    return 0.0;
}

YLinearSegment::YLinearSegment(double endX, double intercept, double slope) : YKernelSegment(endX)
{
    // The intercept is the value at x = 0, not at the segment's start: a line from (1, 0) to (3,
    // 1) has slope 0.5 and intercept -0.5, which gives 0.5 at x = 2.
    p[0] = intercept;
    p[1] = slope;
}
double YLinearSegment::GetValue(double x) const
{
    return x * p[1] + p[0];
}
double YLinearSegment::GetLeftDerivative(double) const
{
    return p[1];
}
double YLinearSegment::GetRightDerivative(double) const
{
    return p[1];
}

YQuadraticSegment::YQuadraticSegment(double endX, double a, double b, double c) : YKernelSegment(endX)
{
    // Coefficients run from the highest power down and apply to x itself, without an offset to the
    // segment's start.
    p[0] = a;
    p[1] = b;
    p[2] = c;
}
double YQuadraticSegment::GetValue(double x) const
{
    return (p[0] * x + p[1]) * x + p[2];
}
double YQuadraticSegment::GetLeftDerivative(double x) const
{
    return (p[0] + p[0]) * x + p[1];
}
double YQuadraticSegment::GetRightDerivative(double x) const
{
    return (p[0] + p[0]) * x + p[1];
}

YQuarticSegment::YQuarticSegment(double endX, const double (&piece)[6]) : YKernelSegment(endX)
{
    CopyPiece(p, piece);
}
double YQuarticSegment::Evaluate(const double* piece, double x)
{
    // piece[0] is added, so it holds the negated origin of the polynomial. With piece = {-1, 0, 0,
    // 1, 2, 5} and x = 3, u is 2 and the result is 4 + 4 + 5 = 13.
    const double u = x + piece[0];
    const double u2 = u * u;
    return u2 * ((piece[3] + piece[1] * u2) + piece[2] * u) + (piece[4] * u + piece[5]);
}
double YQuarticSegment::GetValue(double x) const
{
    return Evaluate(p, x);
}
double YQuarticSegment::GetLeftDerivative(double x) const
{
    const double u = x + p[0];
    // Derivative of the quartic in u; the shift by p[0] has slope 1 and adds no factor.
    return ((4.0 * p[1] * u + 3.0 * p[2]) * u + 2.0 * p[3]) * u + p[4];
}
double YQuarticSegment::GetRightDerivative(double x) const
{
    return GetLeftDerivative(x);
}

YPowerSegment::YPowerSegment(double endX, const double (&piece)[6]) : YKernelSegment(endX)
{
    CopyPiece(p, piece);
}
double YPowerSegment::Evaluate(const double* piece, double x)
{
    const double u = (x + piece[0]) * piece[1];
    // The clamp matters when rounding carries u slightly past 1: pow of a negative base with a
    // fractional exponent is NaN. With exponents 2 and 0.5, u = 0.6 gives q = 0.8, so the curve
    // has covered 0.2 of its height p[3] above p[2].
    const double q = std::pow(std::max(0.0, 1.0 - std::pow(u, piece[4])), piece[5]);
    return (1.0 - q) * piece[3] + piece[2];
}
double YPowerSegment::GetValue(double x) const
{
    return Evaluate(p, x);
}

YQuadraticBezierSegment::YQuadraticBezierSegment(double endX, double a, double b, double c, bool linear,
                                                 double tOffset, double radicandOffset, double radicandScale,
                                                 double rootScale)
    : YEnvelopeSegment(endX)
{
    p[0] = a;
    p[1] = b;
    p[2] = c;
    // The flag is stored as a number because p holds doubles. a, b and c take the same slots as in
    // YQuadraticSegment, so the quadratic kernels can read this p as well.
    p[3] = linear ? 1.0 : 0.0;
    p[4] = tOffset;
    p[5] = radicandOffset;
    p[6] = radicandScale;
    p[7] = rootScale;
}
double YQuadraticBezierSegment::GetValue(double x) const
{
    double s = x;
    // Solves for the curve parameter at x; the linear case uses x directly as the parameter. The
    // clamp stops a radicand that rounds just below 0 from turning into NaN.
    if (!IsLinear())
        s = std::sqrt(std::max(x * p[6] + p[5], 0.0)) * p[7] + p[4];
    return (p[0] * s + p[1]) * s + p[2];
}
void YQuadraticBezierSegment::RenderRamp(float* out, double start, double step, int32_t count) const
{
    // The choice is made once per run and must agree with the branch in GetValue, or rendered and
    // single values would differ.
    if (IsLinear())
        YVectorKernels::SegmentQuadraticRampF32(p, out, start, step, count);
    else
        YVectorKernels::SegmentQuadraticBezierRampF32(p, out, start, step, count);
}
void YQuadraticBezierSegment::RenderRamp(double* out, double start, double step, int32_t count) const
{
    if (IsLinear())
        YVectorKernels::SegmentQuadraticRampF64(p, out, start, step, count);
    else
        YVectorKernels::SegmentQuadraticBezierRampF64(p, out, start, step, count);
}
void YQuadraticBezierSegment::RenderBuffer(float* out, const float* x, int32_t count) const
{
    if (IsLinear())
        YVectorKernels::SegmentQuadraticBufferF32(p, out, x, count);
    else
        YVectorKernels::SegmentQuadraticBezierBufferF32(p, out, x, count);
}
void YQuadraticBezierSegment::RenderBuffer(double* out, const double* x, int32_t count) const
{
    if (IsLinear())
        YVectorKernels::SegmentQuadraticBufferF64(p, out, x, count);
    else
        YVectorKernels::SegmentQuadraticBezierBufferF64(p, out, x, count);
}

YCubicSegment::YCubicSegment(double endX, double a3, double a2, double a1, double a0) : YKernelSegment(endX)
{
    p[0] = a3;
    p[1] = a2;
    p[2] = a1;
    p[3] = a0;
}
double YCubicSegment::GetValue(double x) const
{
    return ((p[0] * x + p[1]) * x + p[2]) * x + p[3];
}
double YCubicSegment::GetLeftDerivative(double x) const
{
    // Derivative 3 a3 x^2 + 2 a2 x + a1 in nested form. A cubic is smooth, so the right slope
    // reuses it.
    return (3.0 * x * p[0] + 2.0 * p[1]) * x + p[2];
}
double YCubicSegment::GetRightDerivative(double x) const
{
    return GetLeftDerivative(x);
}

YStairsSegment::YStairsSegment(double endX, double x0, double y0, double stepWidth, double stepsPerUnit,
                               double stepHeight)
    : YKernelSegment(endX)
{
    p[0] = x0;
    p[1] = y0;
    p[2] = stepWidth;
    p[3] = stepsPerUnit;
    p[4] = stepHeight;
}
double YStairsSegment::GetValue(double x) const
{
    // Counts the completed steps: with x0 = 0, y0 = 0, 4 steps per unit and height 0.25, x = 0.6
    // gives 2.4, cut to 2, and the level 0.5.
    return TruncateToInt32((x - p[0]) * p[3]) * p[4] + p[1];
}
double YStairsSegment::GetLeftDerivative(double) const
{
    // Treads are flat; the jumps between them are not reported as slope.
    return 0.0;
}
double YStairsSegment::GetRightDerivative(double) const
{
    return 0.0;
}

YPulsesSegment::YPulsesSegment(double endX, double x0, double firstLevel, double secondLevel, double halfPeriod,
                               double rate)
    : YKernelSegment(endX)
{
    p[0] = x0;
    p[1] = firstLevel;
    p[2] = secondLevel;
    p[3] = halfPeriod;
    p[4] = rate;
}
double YPulsesSegment::GetValue(double x) const
{
    // The rate counts half periods per unit, so the lowest bit alternates the levels: at rate 4,
    // an x 0.3 past x0 gives 1.2, cut to 1, which is odd and selects the second level.
    return (TruncateToInt32((x - p[0]) * p[4]) & 1) != 0 ? p[2] : p[1];
}
double YPulsesSegment::GetLeftDerivative(double) const
{
    return 0.0;
}
double YPulsesSegment::GetRightDerivative(double) const
{
    return 0.0;
}

YSawSegment::YSawSegment(double endX, double x0, double startLevel, double amplitude, double rate)
    : YKernelSegment(endX)
{
    p[0] = x0;
    p[1] = startLevel;
    p[2] = amplitude;
    p[3] = rate;
}
double YSawSegment::GetValue(double x) const
{
    const double v = (x - p[0]) * p[3];
    // Keeps the fraction of the current tooth, so v = 2.75 lies three quarters up. At a whole v
    // the curve is already back at the start level.
    return (v - std::floor(v)) * p[2] + p[1];
}

YTrianglesSegment::YTrianglesSegment(double endX, double x0, double startLevel, double amplitude, double rate)
    : YKernelSegment(endX)
{
    p[0] = x0;
    p[1] = startLevel;
    p[2] = amplitude;
    // The rate goes into p[4] here and in YSinesSegment, but into p[3] in YSawSegment.
    p[4] = rate;
}
double YTrianglesSegment::GetValue(double x) const
{
    const double v = (x - p[0]) * p[4];
    // Folds the fraction of the period into a rise and a fall: 0 gives 0, 0.25 gives 0.5, 0.5
    // gives the peak 1, and 0.75 gives 0.5 again.
    return (1.0 - std::fabs(2.0 * (v - std::floor(v)) - 1.0)) * p[2] + p[1];
}

YSinesSegment::YSinesSegment(double endX, double x0, double middle, double halfAmplitude, double rate)
    : YKernelSegment(endX)
{
    p[0] = x0;
    p[1] = middle;
    p[2] = halfAmplitude;
    p[4] = rate;
}
double YSinesSegment::GetValue(double x) const
{
    // The rate is in radians per unit. The quarter-turn shift starts the wave at its trough, p[1]
    // - p[2], when p[2] is positive; half a turn later it reaches p[1] + p[2].
    return std::sin((x - p[0]) * p[4] - kHalfPi) * p[2] + p[1];
}

} // namespace corvale
