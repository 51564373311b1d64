#include "core/numbers/YCurveSegmentFit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace corvale
{
namespace
{

double Evaluate(const YCubicCoefficients& s, double x)
{
    return ((s.a3 * x + s.a2) * x + s.a1) * x + s.a0;
}

double Evaluate(const YQuadraticCoefficients& s, double x)
{
    if (s.direct != 0)
        return (s.a * x + s.b) * x + s.c;
    const double t = s.tOffset + std::sqrt(s.g * x + s.radicandConstant) * s.reciprocalG;
    return (s.a * t + s.b) * t + s.c;
}

double Evaluate(const YQuarticCoefficients& s, double x)
{
    const double u = x + s.offset;
    return (((s.k4 * u + s.k3) * u + s.k2) * u + s.k1) * u + s.k0;
}

// The Bezier curve at parameter t, for comparing against the fitted y of x.
YCurvePoint Bezier(const YCurvePoint& p0, const YCurvePoint& p1, const YCurvePoint& p2, double t)
{
    const double u = 1.0 - t;
    return {u * u * p0.x + 2.0 * t * u * p1.x + t * t * p2.x, u * u * p0.y + 2.0 * t * u * p1.y + t * t * p2.y};
}

TEST(YCurveSegmentFitTest, CubicPassesThroughItsPointsWithItsSlopes)
{
    YCubicCoefficients unit;
    FitCubicSegment(unit, {0.0, 0.0}, 2.0, {1.0, 1.0}, 3.0);
    EXPECT_DOUBLE_EQ(unit.a3, 3.0);
    EXPECT_DOUBLE_EQ(unit.a2, -4.0);
    EXPECT_DOUBLE_EQ(unit.a1, 2.0);
    EXPECT_DOUBLE_EQ(unit.a0, 0.0);

    // Away from the origin the expansion in absolute x still meets points and slopes.
    const YCurvePoint start{2.0, -1.0};
    const YCurvePoint end{5.0, 4.0};
    YCubicCoefficients shifted;
    FitCubicSegment(shifted, start, 0.5, end, -1.5);
    EXPECT_NEAR(Evaluate(shifted, start.x), start.y, 1e-12);
    EXPECT_NEAR(Evaluate(shifted, end.x), end.y, 1e-12);
    const double h = 1e-6;
    EXPECT_NEAR((Evaluate(shifted, start.x + h) - Evaluate(shifted, start.x - h)) / (2 * h), 0.5, 1e-6);
    EXPECT_NEAR((Evaluate(shifted, end.x + h) - Evaluate(shifted, end.x - h)) / (2 * h), -1.5, 1e-6);
}

TEST(YCurveSegmentFitTest, QuadraticFollowsTheBezierCurveInBothModes)
{
    struct Case
    {
        YCurvePoint p0, p1, p2;
        int32_t direct;
    };
    const Case cases[] = {
        {{0.0, 0.2}, {0.5, 1.0}, {1.0, 0.4}, 1},
        {{0.0, 0.2}, {0.9, 1.0}, {1.0, 0.4}, 0},
        {{0.0, 1.0}, {0.1, 0.0}, {1.0, 0.5}, 0},
        {{2.0, -3.0}, {3.0, 5.0}, {4.0, 1.0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        YQuadraticCoefficients segment;
        FitQuadraticSegment(segment, c.p0, c.p1, c.p2);
        EXPECT_EQ(segment.direct, c.direct);
        EXPECT_NEAR(Evaluate(segment, c.p0.x), c.p0.y, 1e-12);
        EXPECT_NEAR(Evaluate(segment, c.p2.x), c.p2.y, 1e-12);
        for (double t = 0.0; t <= 1.0; t += 0.125)
        {
            const YCurvePoint p = Bezier(c.p0, c.p1, c.p2, t);
            EXPECT_NEAR(Evaluate(segment, p.x), p.y, 1e-9) << "t = " << t;
        }
    }

    // Control x values 0, 0.9, 1 give t = 0 at x = 0 and t = 1 at x = 1.
    YQuadraticCoefficients segment;
    FitQuadraticSegment(segment, {0.0, 0.2}, {0.9, 1.0}, {1.0, 0.4});
    EXPECT_NEAR(segment.tOffset + std::sqrt(segment.radicandConstant) * segment.reciprocalG, 0.0, 1e-12);
    EXPECT_NEAR(segment.tOffset + std::sqrt(segment.g + segment.radicandConstant) * segment.reciprocalG, 1.0, 1e-12);
}

TEST(YCurveSegmentFitTest, QuadraticWithoutExtentInXHoldsItsStartValue)
{
    YQuadraticCoefficients segment;
    FitQuadraticSegment(segment, {0.5, 0.25}, {0.5, 1.0}, {0.5, 0.75});
    EXPECT_EQ(segment.direct, 1);
    EXPECT_TRUE(std::isfinite(segment.a) && std::isfinite(segment.b) && std::isfinite(segment.c));
    EXPECT_DOUBLE_EQ(Evaluate(segment, 0.5), 0.25);
}

TEST(YCurveSegmentFitTest, QuarticStretchesTheUnitShapeOntoTheSegment)
{
    // The two pieces of the envelope graph menu's preview curve join at (0.5, 0.5).
    YQuarticCoefficients first{0.0, 0.9, 0.0, 0.0, 0.1, 0.0};
    YCurvePoint start{0.0, 0.0};
    YCurvePoint middle{0.5, 0.5};
    FitQuarticSegment(first, start, middle);
    YQuarticCoefficients second{0.0, -0.9, 3.6, -5.4, 3.7, 0.0};
    YCurvePoint secondStart{0.5, 0.5};
    YCurvePoint end{1.0, 1.0};
    FitQuarticSegment(second, secondStart, end);

    EXPECT_NEAR(Evaluate(first, 0.0), 0.0, 1e-12);
    EXPECT_NEAR(Evaluate(first, 0.5), 0.5, 1e-12);
    EXPECT_NEAR(Evaluate(second, 0.5), 0.5, 1e-12);
    EXPECT_NEAR(Evaluate(second, 1.0), 1.0, 1e-12);
    // y = y0 + dy * p((x - x0) / width) inside the segment.
    const double u = 0.3;
    EXPECT_NEAR(Evaluate(second, 0.5 + 0.5 * u),
                0.5 + 0.5 * (-0.9 * std::pow(u, 4) + 3.6 * std::pow(u, 3) - 5.4 * u * u + 3.7 * u), 1e-12);
    // The points are rewritten into the segment's own frame.
    EXPECT_EQ(secondStart.x, 0.0);
    EXPECT_DOUBLE_EQ(end.x, 0.5);
    EXPECT_DOUBLE_EQ(second.offset, -0.5);

    // A segment narrower than 1e-5 is stretched as if it were 1e-5 wide.
    YQuarticCoefficients narrow{0.0, 0.0, 0.0, 0.0, 1.0, 0.0};
    YCurvePoint a{1.0, 2.0};
    YCurvePoint b{1.0 + 1e-7, 3.0};
    FitQuarticSegment(narrow, a, b);
    EXPECT_NEAR(narrow.k1, 1e5, 1e-6);
    EXPECT_NEAR(Evaluate(narrow, 1.0 + 5e-6), 2.5, 1e-9);
}

} // namespace
} // namespace corvale
