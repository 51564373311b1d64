/*
 * Checks the evaluator that turns an envelope's points into a row of curve pieces and reads values
 * from it. Prepare builds the pieces when the envelope, its change counter or the force argument
 * asks for it; GetValue, EvaluateRamp and EvaluateBuffer then only read them and must agree. Its
 * second argument picks the live points and waits for the envelope's lock, while without it the
 * audio side reads the snapshot in snapshot mode and keeps its old curve if the lock is busy.
 * Edits to points count only after Update, and Reserve must come before any rebuild that may not
 * allocate.
 */
#include "dsp/envelopes/YEnvelopeEvaluator.h"

#include "core/YException.h"
#include "dsp/envelopes/YEnvelope.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace corvale::test
{
namespace
{

// One envelope point written as a brace list, so the order of the fields matters. Only x and y
// must be given: the default type with c = 0 makes a straight piece to the next point.
struct Shape
{
    double x;
    double y;
    int32_t type = YEnvelopePoint::kQuartic;
    double c = 0.0;
    double cx = 0.0;
    double smooth = 0.0;
    int32_t smoothingType = 0;
    uint8_t flags = YEnvelopePoint::kDefaultFlags;
};

void SetShapes(YEnvelope& envelope, const std::vector<Shape>& shapes)
{
    // Replaces the whole curve. The fields are filled in after AddPoint, so the closing Update is
    // what lets the next Prepare see them.
    envelope.GetPoints().DeleteAll();
    for (const Shape& s : shapes)
    {
        YEnvelopePoint* point = envelope.AddPoint(new YEnvelopePoint(s.x, s.y, s.c));
        point->type = s.type;
        point->cx = s.cx;
        point->SmoothX1 = s.smooth;
        point->SmoothX2 = s.smooth;
        point->smoothingType = s.smoothingType;
        point->flags = s.flags;
    }
    envelope.Update();
}

// The buffers an evaluator gave for the positions xf and xd are what the reference evaluator
// gives for them, and its values at xd are the reference's.
void ExpectBuffersOf(YEnvelopeEvaluator& evaluator, YEnvelopeEvaluator& want, const std::vector<float>& xf,
                     const std::vector<double>& xd, const std::vector<float>& bufferF, const std::vector<double>& bufferD)
{
    const int32_t count = int32_t(xd.size());
    std::vector<float> wantF(count);
    std::vector<double> wantD(count);
    want.EvaluateBuffer(wantF.data(), xf.data(), count);
    want.EvaluateBuffer(wantD.data(), xd.data(), count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Exact equality is meant: both evaluators should hold the same pieces and do the same
        // arithmetic. NaN equals nothing, not even itself, so this also rejects a NaN that both
        // sides share. A failed assertion only leaves this helper, so callers have to check for
        // it.
        ASSERT_EQ(bufferF[i], wantF[i]) << "buffer at " << xf[i];
        ASSERT_EQ(bufferD[i], wantD[i]) << "buffer at " << xd[i];
        ASSERT_EQ(evaluator.GetValue(xd[i]), want.GetValue(xd[i])) << "value at " << xd[i];
    }
}

TEST(YEnvelopeEvaluator, EmptyAndSinglePointEnvelopesAreConstant)
{
    YEnvelope envelope;
    YEnvelopeEvaluator evaluator;
    EXPECT_EQ(evaluator.GetValue(0.3), 0.5) << "a never-built evaluator answers the empty envelope's value";
    EXPECT_TRUE(evaluator.Prepare(envelope, false, false));
    for (double x : {-5.0, 0.0, 0.5, 7.0})
        EXPECT_EQ(evaluator.GetValue(x), 0.5);
    // A single point sets the value on both sides of it, however far away.
    SetShapes(envelope, {{0.3, 0.7}});
    EXPECT_TRUE(evaluator.Prepare(envelope, false, false));
    for (double x : {-5.0, 0.3, 7.0})
        EXPECT_EQ(evaluator.GetValue(x), 0.7);
}

// Two points (0, 0) and (1, 1) with the left point's shape; the value at x.
TEST(YEnvelopeEvaluator, WorkedExamplesOfTheSegmentTypes)
{
    struct Case
    {
        const char* name;
        int32_t type;
        double c;
        uint8_t flags;
        std::vector<std::pair<double, double>> values;
    };
    const uint8_t whole = YEnvelopePoint::kDefaultFlags;
    const uint8_t unrounded = YEnvelopePoint::kDefaultFlags & ~YEnvelopePoint::kWholeRepeats;
    // For the repeating types the count is 64 * c * c, rounded and at least 1: c = 0.25 gives 4
    // and c = 0.1 gives 0.64, hence 1. Unrounded, c = 0.2 gives 2.56 repeats. The triangles stop
    // half a period early so that they end on the right level: 4 of them make periods of 2/7. With
    // c = 1 the quartic is x to the fourth, and the bezier's control point is (0.5, 1), giving
    // 0.25 * 0 + 0.5 * 1 + 0.25 * 1 = 0.75 in the middle.
    const Case cases[] = {
        {"linear", 1, 0.0, whole, {{0.25, 0.25}, {-1.0, 0.0}, {1.0, 1.0}, {3.0, 1.0}}},
        {"quadratic", 0, 1.0, whole, {{0.5, 0.25}}},
        {"quartic", 1, 1.0, whole, {{0.5, 0.0625}}},
        {"mirrored quartic", 1, -1.0, whole, {{0.5, 0.9375}}},
        {"power, curvature 0 is linear", 2, 0.0, whole, {{0.3, 0.3}}},
        {"power pair, curvature 0 is linear", 5, 0.0, whole, {{0.3, 0.3}, {0.8, 0.8}}},
        {"power", 2, 0.5, whole, {{0.5, 1.0 - std::pow(1.0 - std::pow(0.5, std::exp(1.5)), std::exp(-1.5))}}},
        {"quartic pair", 4, 1.0, whole, {{0.25, 0.5 * 0.0625}, {0.75, 0.5 + 0.5 * 0.9375}}},
        {"4 stairs", 8, 0.25, whole, {{0.1, 0.0}, {0.25, 0.25}, {0.6, 0.5}, {0.99, 0.75}}},
        {"1 stair is constant", 8, 0.1, whole, {{0.5, 0.0}, {0.99, 0.0}}},
        {"pulses start with the right level", 9, 0.25, whole, {{0.0, 1.0}, {0.1, 1.0}, {0.2, 0.0}, {0.3, 1.0}}},
        {"pulses with negative curvature", 9, -0.25, whole, {{0.1, 0.0}, {0.2, 1.0}}},
        {"saw", 10, 0.25, whole, {{0.0, 0.0}, {0.125, 0.5}, {0.25, 0.0}}},
        {"triangles", 11, 0.25, whole, {{0.0, 0.0}, {1.0 / 7.0, 1.0}, {2.0 / 7.0, 0.0}}},
        {"half a sine", 12, 0.125, whole, {{0.0, 0.0}, {0.5, 0.5}, {0.999999, 1.0}}},
        {"falling saw", 10, -0.125, whole, {{0.0, 1.0}, {0.5, 0.5}}},
        {"unrounded repeat count", 10, 0.2, unrounded, {{0.5 / 2.56, 0.5}}},
        {"bezier", 3, 1.0, whole, {{0.5, 0.75}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YEnvelope envelope;
        SetShapes(envelope, {{0, 0, c.type, c.c, 0.0, 0.0, 0, c.flags}, {1, 1}});
        YEnvelopeEvaluator evaluator;
        evaluator.Prepare(envelope, true, false);
        for (const auto& [x, want] : c.values)
            EXPECT_NEAR(evaluator.GetValue(x), want, 1e-6) << "x = " << x;
    }
}

TEST(YEnvelopeEvaluator, SegmentKindsChosenForThePairs)
{
    struct Case
    {
        const char* name;
        std::vector<Shape> shapes;
        std::function<bool(const YEnvelopeSegment&)> is;
    };
    // The argument is a null pointer used only for its type, which names the expected segment
    // class; it is never followed. The returned test asks the segment's dynamic type.
    auto kind = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return std::function<bool(const YEnvelopeSegment&)>(
            [](const YEnvelopeSegment& s) { return dynamic_cast<const T*>(&s) != nullptr; });
    };
    // Shape and geometry both decide the kind: equal heights, or a width of only 1e-9, give a
    // constant piece even though the curvature is 0.7.
    const Case cases[] = {
        {"curvature 0 is linear", {{0, 0, 1}, {1, 1}}, kind((YLinearSegment*)nullptr)},
        {"flat is constant", {{0, 0.5, 1, 0.7}, {1, 0.5}}, kind((YConstantSegment*)nullptr)},
        {"zero width is constant", {{0.5, 0.0, 1, 0.7}, {0.5 + 1e-9, 1.0}}, kind((YConstantSegment*)nullptr)},
        {"type 0", {{0, 0, 0, 0.5}, {1, 1}}, kind((YQuadraticSegment*)nullptr)},
        {"type 3 with cx only", {{0, 0, 3, 0.0, 0.5}, {1, 1}}, kind((YQuadraticBezierSegment*)nullptr)},
        {"type 4", {{0, 0, 4, 0.5}, {1, 1}}, kind((YQuarticPairSegment*)nullptr)},
        {"type 6", {{0, 0, 6}, {1, 1}}, kind((YCubicSegment*)nullptr)},
        {"type 11", {{0, 0, 11, 0.5}, {1, 1}}, kind((YTrianglesSegment*)nullptr)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YEnvelope envelope;
        SetShapes(envelope, c.shapes);
        YEnvelopeEvaluator evaluator;
        evaluator.Prepare(envelope, true, false);
        // Two points make three pieces: one before the first point, one between them and one after
        // the last. The piece under test is therefore number 1.
        ASSERT_EQ(evaluator.GetSegmentCount(), 3);
        EXPECT_TRUE(c.is(evaluator.GetSegment(1)));
    }
}

TEST(YEnvelopeEvaluator, ZeroWidthPairJumpsAtItsPosition)
{
    YEnvelope envelope;
    // Two points at x = 0.5 form a step. Just before it the left value holds, and exactly on it
    // the right point's value already counts.
    SetShapes(envelope, {{0, 0.2}, {0.5, 0.2}, {0.5, 0.8}, {1, 0.8}});
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, false);
    EXPECT_EQ(evaluator.GetValue(0.4999), 0.2);
    EXPECT_EQ(evaluator.GetValue(0.5), 0.8);
}

TEST(YEnvelopeEvaluator, SmoothPointsJoinTheirNeighbours)
{
    // Type 7 at a peak: flat tangents on both sides, a smoothstep from 0 to 1.
    YEnvelope envelope;
    SetShapes(envelope, {{0, 0, 7}, {0.5, 1, 7}, {1, 0}});
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, false);
    // x = 0.25 is half way along the rise, where the smoothstep gives 3 * 0.25 - 2 * 0.125 = 0.5.
    EXPECT_NEAR(evaluator.GetValue(0.25), 0.5, 1e-12);
    EXPECT_NEAR(evaluator.GetSegment(1).GetRightDerivative(0.5), 0.0, 1e-6);
    // Type 6 between two linear pieces takes their slopes.
    SetShapes(envelope, {{0, 0}, {0.25, 0.25, 6}, {0.75, 0.5}, {1, 0.75}});
    evaluator.Prepare(envelope, true, false);
    // Both neighbours rise by 0.25 over a width of 0.25, so the slope to meet is 1 at either end.
    // The slopes are taken 1e-6 inside the piece, which is number 2 because number 0 lies before
    // the first point.
    EXPECT_NEAR(evaluator.GetSegment(2).GetLeftDerivative(0.25 + 1e-6), 1.0, 1e-4);
    EXPECT_NEAR(evaluator.GetSegment(2).GetRightDerivative(0.75 - 1e-6), 1.0, 1e-4);
}

TEST(YEnvelopeEvaluator, CornerSmoothingMakesABezierThroughTheCorner)
{
    YEnvelope envelope;
    SetShapes(envelope, {{0, 0}, {0.5, 1, 1, 0.0, 0.0, 0.5}, {1, 0}});
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, false);
    // The corner adds a piece: lead-in, line, corner, line and tail. A width of 0.5 takes half of
    // the half interval on each side, 0.5 * 0.25 = 0.125, so the corner runs from 0.375 to 0.625.
    ASSERT_EQ(evaluator.GetSegmentCount(), 5);
    EXPECT_DOUBLE_EQ(evaluator.GetSegment(1).end, 0.375);
    const auto* corner = dynamic_cast<const YQuadraticBezierSegment*>(&evaluator.GetSegment(2));
    ASSERT_NE(corner, nullptr);
    EXPECT_DOUBLE_EQ(corner->end, 0.625);
    // The lines are at 0.75 where the corner begins and ends, and the point itself is the control
    // point. The middle is 0.25 * 0.75 + 0.5 * 1 + 0.25 * 0.75 = 0.875, so the curve passes below
    // the point.
    EXPECT_NEAR(evaluator.GetValue(0.5), 0.875, 1e-12);
    EXPECT_NEAR(evaluator.GetValue(0.375), 0.75, 1e-12);
    EXPECT_NEAR(evaluator.GetValue(0.625), 0.75, 1e-12);

    // Cubic smoothing: a Hermite piece over the same interval.
    SetShapes(envelope, {{0, 0}, {0.5, 1, 1, 0.0, 0.0, 0.5, 1}, {1, 0}});
    evaluator.Prepare(envelope, true, false);
    EXPECT_NE(dynamic_cast<const YCubicSegment*>(&evaluator.GetSegment(2)), nullptr);
    // The Hermite piece has end slopes 2 and -2 over a width of 0.25, which adds 0.25 * 4 / 8 =
    // 0.125 to the 0.75 of its ends: the same middle value as the bezier.
    EXPECT_NEAR(evaluator.GetValue(0.5), 0.875, 1e-12);
}

TEST(YEnvelopeEvaluator, ZeroFromIsWhereTheCurveStaysZero)
{
    YEnvelope envelope;
    SetShapes(envelope, {{0, 1}, {0.4, 0}, {1, 0}});
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, false);
    // From 0.4 on both the last piece and the tail after it are 0. A curve that ends on 0.5, as
    // below, never settles at zero and reports the end of the axis instead.
    EXPECT_DOUBLE_EQ(evaluator.GetZeroFrom(), 0.4);
    SetShapes(envelope, {{0, 1}, {1, 0.5}});
    evaluator.Prepare(envelope, true, false);
    EXPECT_EQ(evaluator.GetZeroFrom(), YEnvelopeEvaluator::kEndOfAxis);
}

// One value, a ramp and a buffer give the same curve, in float and double, for every point type,
// with corner smoothing of both kinds.
TEST(YEnvelopeEvaluator, ValueRampAndBufferAgreeForEveryType)
{
    for (int32_t smoothingType : {0, 1})
    {
        for (int32_t type = 0; type < YEnvelopePoint::kTypeCount; ++type)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << ", smoothing " << smoothingType);
            YEnvelope envelope;
            SetShapes(envelope, {{0.0, 0.1, type, 0.25, 0.5},
                                 {0.25, 0.9, type, -0.25, -0.5, 0.4, smoothingType},
                                 {0.5, 0.3, type, 0.5, 0.25},
                                 {0.75, 0.6, type, 0.25, 0.0, 0.3, smoothingType},
                                 {1.0, 0.2}});
            YEnvelopeEvaluator evaluator;
            evaluator.Prepare(envelope, true, false);
            const int32_t count = 1200;
            // Start and step are exact binary fractions (the step is 5/4096), so the float and
            // double positions are the same numbers and any difference lies in the evaluation. The
            // 1200 positions run from -0.125 to about 1.34, past both ends of the curve.
            const double start = -0.125;
            const double step = 1.25 / 1024;
            std::vector<float> rampF(count), bufferF(count);
            std::vector<double> rampD(count), bufferD(count), xd(count);
            std::vector<float> xf(count);
            for (int32_t i = 0; i < count; ++i)
                xf[i] = float(xd[i] = start + i * step);
            evaluator.EvaluateRamp(rampF.data(), start, step, count);
            evaluator.EvaluateRamp(rampD.data(), start, step, count);
            evaluator.EvaluateBuffer(bufferF.data(), xf.data(), count);
            evaluator.EvaluateBuffer(bufferD.data(), xd.data(), count);
            for (int32_t i = 0; i < count; ++i)
            {
                const double want = evaluator.GetValue(xd[i]);
                ASSERT_NEAR(rampD[i], want, 1e-9) << "x = " << xd[i];
                ASSERT_NEAR(bufferD[i], want, 1e-9) << "x = " << xd[i];
                ASSERT_NEAR(rampF[i], want, 2e-5) << "x = " << xd[i];
                ASSERT_NEAR(bufferF[i], want, 2e-5) << "x = " << xd[i];
            }
            // Backwards and in place.
            std::vector<double> reversed(xd.rbegin(), xd.rend());
            // Falling positions show that the lookup does not rely on rising x. Input and output
            // share one array, so each position must be read before its value replaces it.
            evaluator.EvaluateBuffer(reversed.data(), reversed.data(), count);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_NEAR(reversed[count - 1 - i], bufferD[i], 1e-12);
        }
    }
}

TEST(YEnvelopeEvaluator, PrepareRebuildsOnlyWhenTheEnvelopeChanged)
{
    YEnvelope envelope;
    envelope.Reset(0.0, 1.0);
    // A negative seed becomes 0 at its first increase, and 0 always rebuilds: start elsewhere.
    envelope.SetChangeCounter(5);
    YEnvelope other;
    other.Reset(1.0, 0.0);
    other.SetChangeCounter(5);
    YEnvelopeEvaluator evaluator;
    EXPECT_TRUE(evaluator.Prepare(envelope, false, false));
    EXPECT_FALSE(evaluator.Prepare(envelope, false, false));
    EXPECT_TRUE(evaluator.Prepare(envelope, false, true)) << "forced";
    envelope.GetPoint(1)->y = 0.5;
    EXPECT_FALSE(evaluator.Prepare(envelope, false, false)) << "an edit without Update is not seen";
    // The rebuild was refused, so the evaluator still answers from the pieces it built before the
    // edit.
    EXPECT_EQ(evaluator.GetValue(1.0), 1.0);
    envelope.Update();
    EXPECT_TRUE(evaluator.Prepare(envelope, false, false));
    EXPECT_EQ(evaluator.GetValue(1.0), 0.5);
    EXPECT_TRUE(evaluator.Prepare(other, false, false)) << "another envelope";
    // Both calls after this rebuild although nothing changes between them: a counter of 0 is not
    // taken as a match.
    other.SetChangeCounter(0);
    EXPECT_TRUE(evaluator.Prepare(other, false, false));
    EXPECT_TRUE(evaluator.Prepare(other, false, false)) << "counter 0 always rebuilds";

    YEnvelopeEvaluator copy;
    // The copy takes the finished curve, so it answers at once, but not the record of having been
    // built for this envelope.
    copy.CopyFrom(evaluator);
    EXPECT_EQ(copy.GetValue(0.25), evaluator.GetValue(0.25));
    EXPECT_TRUE(copy.Prepare(other, false, false)) << "a copy rebuilds at its next Prepare";
    evaluator.Clear();
    EXPECT_TRUE(evaluator.Prepare(other, false, false));
}

TEST(YEnvelopeEvaluator, SnapshotModeReadsTheSnapshotWithoutLive)
{
    YEnvelope envelope;
    // The mode is switched on before Reset, so the snapshot holds Reset's curve with 1.0 at the
    // right end.
    envelope.flags |= YEnvelope::kSnapshotMode;
    envelope.Reset(0.0, 1.0);
    envelope.GetPoint(1)->y = 0.4; // being edited: not yet in the snapshot
    // Raises the counter without refreshing the snapshot. The audio evaluator thus has a reason to
    // rebuild and still must not see the edit, while the editor, which asks for the live points,
    // gets 0.4.
    envelope.IncreaseChangeCounter();
    YEnvelopeEvaluator audio;
    YEnvelopeEvaluator editor;
    audio.Prepare(envelope, false, false);
    editor.Prepare(envelope, true, false);
    EXPECT_EQ(audio.GetValue(1.0), 1.0);
    EXPECT_EQ(editor.GetValue(1.0), 0.4);
    envelope.Update();
    audio.Prepare(envelope, false, false);
    EXPECT_EQ(audio.GetValue(1.0), 0.4);
}

// Points loaded without an update, or a snapshot taken mid-edit, may be out of x order. The curve is
// then that of the same points in order: finite, and the same whatever the lookups before.
TEST(YEnvelopeEvaluator, PointsOutOfOrderEvaluateAsTheOrderedCurve)
{
    using P = YEnvelopePoint;
    constexpr uint8_t kFractional = P::kDefaultFlags & ~P::kWholeRepeats;
    // In the order of the points in the envelope.
    const std::vector<std::vector<Shape>> cases = {
        // Kept in this order, the corner smoothed between neighbours out of order leaves a power
        // curve serving x before its start, where it is NaN.
        {{-2.0, 0.0, P::kQuadratic, 0.3, -0.4, 0.5181884765625},
         {1.000244140625, 0.0, P::kSines, 0.3, -0.4},
         {-1.25, 0.0, P::kPower, 0.3, -0.4, 0.5, 0, kFractional},
         {-0.75, 4.0, P::kPowerPair, 0.3, -0.4, 0.0, 1},
         {-0.5, 0.0, P::kSmoothSlopes, 0.3, -0.4, 0.0, 0, kFractional},
         {-0.25, 2.0, P::kSmoothPoints, 0.3, -0.4, 0.0, 1},
         {0.0, 4.0, P::kStairs, 0.3, -0.4, 0.0, 0, kFractional}},
        {{0.0, 0.0, P::kQuadratic, 0.3, -0.4, 0.5},
         {1.0, 0.0, P::kSines, 0.3},
         {0.1, 0.0, P::kPower, 0.3},
         {0.25, 1.0, P::kPowerPair, 0.3},
         {0.4, 0.0, P::kSmoothSlopes},
         {0.55, 0.5, P::kSmoothPoints, 0.0, 0.0, 0.0, 1},
         {0.7, 1.0, P::kStairs, 0.3}},
    };
    for (const std::vector<Shape>& loaded : cases)
    {
        SCOPED_TRACE(testing::Message() << "first x " << loaded[0].x);
        std::vector<Shape> ordered = loaded;
        // Stable, so points that share an x would keep their loaded order, which decides the
        // direction of a step.
        std::stable_sort(ordered.begin(), ordered.end(), [](const Shape& a, const Shape& b) { return a.x < b.x; });
        YEnvelope reference;
        reference.minX = reference.minY = -2.0;
        reference.maxX = reference.maxY = 4.0;
        SetShapes(reference, ordered);
        YEnvelope shuffled;
        // The points are added by hand because SetShapes ends in Update, which this case has to do
        // without.
        for (const Shape& s : loaded)
        {
            YEnvelopePoint* point = shuffled.AddPoint(new YEnvelopePoint(s.x, s.y, s.c));
            point->type = s.type;
            point->cx = s.cx;
            point->SmoothX1 = point->SmoothX2 = s.smooth;
            point->smoothingType = s.smoothingType;
            point->flags = s.flags;
        }
        YEnvelopeEvaluator want;
        want.Prepare(reference, true, false);
        const int32_t count = 256;
        const double start = ordered.front().x - 0.25;
        const double step = 1.5 * (ordered.back().x - ordered.front().x) / count;
        std::vector<double> xd(count);
        std::vector<float> xf(count);
        // 7919 is odd and so shares no factor with 256: each of the 256 steps is visited once, in
        // scattered order (0, 239, 222 and so on). A lookup that depended on the position before
        // it would show here. The positions begin 0.25 before the first point.
        for (int32_t i = 0; i < count; ++i)
            xf[i] = float(xd[i] = start + (i * 7919 % count) * step);
        for (bool live : {true, false})
        {
            SCOPED_TRACE(live ? "live" : "from the snapshot");
            if (live)
                shuffled.flags &= ~YEnvelope::kSnapshotMode;
            else
                shuffled.flags |= YEnvelope::kSnapshotMode;
            // Puts the points into the snapshot in their loaded order, so the evaluator meets the
            // disorder on this path too.
            shuffled.RefreshSnapshot();
            YEnvelopeEvaluator evaluator;
            // Forced, because the points were added without an Update and the rebuild should not
            // hang on the counter.
            evaluator.Prepare(shuffled, live, true);
            std::vector<float> rampF(count), bufferF(count), wantF(count);
            std::vector<double> rampD(count), bufferD(count), wantD(count);
            evaluator.EvaluateRamp(rampF.data(), start, step, count);
            evaluator.EvaluateRamp(rampD.data(), start, step, count);
            evaluator.EvaluateBuffer(bufferF.data(), xf.data(), count);
            evaluator.EvaluateBuffer(bufferD.data(), xd.data(), count);
            for (int32_t i = 0; i < count; ++i)
            {
                ASSERT_TRUE(std::isfinite(rampF[i]) && std::isfinite(rampD[i])) << "ramp at " << start + i * step;
                ASSERT_TRUE(std::isfinite(bufferF[i]) && std::isfinite(bufferD[i])) << "buffer at " << xd[i];
            }
            // The reference ramps start at the same place with the same step, so they are compared
            // bit for bit rather than within a tolerance.
            want.EvaluateRamp(wantF.data(), start, step, count);
            want.EvaluateRamp(wantD.data(), start, step, count);
            for (int32_t i = 0; i < count; ++i)
            {
                ASSERT_EQ(rampF[i], wantF[i]) << "ramp at " << start + i * step;
                ASSERT_EQ(rampD[i], wantD[i]) << "ramp at " << start + i * step;
            }
            ASSERT_NO_FATAL_FAILURE(ExpectBuffersOf(evaluator, want, xf, xd, bufferF, bufferD));
        }
    }
}

// A corner's widths are fractions of its halves of the interval: a negative one (a loaded or
// computed value) smooths nothing on its side and one above 1 its whole half, as 0 and 1 do.
// Taken as given, a negative width started the corner after its point and ended it before, and the
// buffer evaluated pieces outside their spans: NaN where the value and the ramp were finite.
TEST(YEnvelopeEvaluator, CornerWidthsOutsideZeroToOneActAsTheirNearestEnd)
{
    using P = YEnvelopePoint;
    // The given width and the one it must act as: -0.5 as 0 and 1.75 as 1.
    const std::vector<std::pair<double, double>> widths = {{-0.5, 0.0}, {1.75, 1.0}};
    for (const auto& [given, held] : widths)
    {
        SCOPED_TRACE(testing::Message() << "width " << given);
        // Only the second point's width differs between the two envelopes, so any difference in
        // the results comes from it.
        const auto shapes = [](double width) {
            return std::vector<Shape>{{0.0, 0.5, P::kPower, 0.3},
                                      {0.25, 0.25, P::kPower, 0.3, 0.0, width},
                                      {0.5, 1.0, P::kQuarticPair, 0.3, -0.4, 0.5},
                                      {1.0, 0.0}};
        };
        YEnvelope envelope;
        SetShapes(envelope, shapes(given));
        YEnvelope reference;
        SetShapes(reference, shapes(held));
        YEnvelopeEvaluator evaluator;
        evaluator.Prepare(envelope, true, false);
        YEnvelopeEvaluator want;
        want.Prepare(reference, true, false);
        const int32_t count = 256;
        const double start = -0.25;
        const double step = 1.5 / count;
        std::vector<double> xd(count);
        std::vector<float> xf(count);
        // The same scattered order as above, over positions from -0.25 to about 1.24. They reach
        // past both ends and into both halves of the corner.
        for (int32_t i = 0; i < count; ++i)
            xf[i] = float(xd[i] = start + (i * 7919 % count) * step);
        std::vector<float> bufferF(count);
        std::vector<double> bufferD(count);
        evaluator.EvaluateBuffer(bufferF.data(), xf.data(), count);
        evaluator.EvaluateBuffer(bufferD.data(), xd.data(), count);
        ASSERT_NO_FATAL_FAILURE(ExpectBuffersOf(evaluator, want, xf, xd, bufferF, bufferD));
    }
}

// A lock whose answer the test sets by hand. A caller that waits gets it at once even while it is
// busy, so the test runs on one thread and cannot hang; a caller that does not wait is turned
// away.
class BusyLock : public YLockable
{
public:
    bool Lock(bool wait, bool, bool) override { return wait || !busy; }
    void Unlock(bool) override {}
    bool busy = false;
};

TEST(YEnvelopeEvaluator, AudioSideKeepsWhatItHasWhileTheLockIsBusy)
{
    BusyLock lock;
    YEnvelope envelope;
    envelope.SetLock(&lock);
    envelope.Reset(0.0, 1.0);
    YEnvelopeEvaluator evaluator;
    lock.busy = true;
    EXPECT_FALSE(evaluator.Prepare(envelope, false, false));
    // Nothing has been built yet, so the value of an empty envelope is all the evaluator can give.
    EXPECT_EQ(evaluator.GetValue(0.9), 0.5);
    lock.busy = false;
    EXPECT_TRUE(evaluator.Prepare(envelope, false, false));
    // Changes the envelope while the lock is free, so the refusal below is due to the busy lock
    // and not to an unchanged counter.
    envelope.Reset(1.0, 1.0);
    lock.busy = true;
    EXPECT_FALSE(evaluator.Prepare(envelope, false, false));
    EXPECT_EQ(evaluator.GetValue(0.0), 0.0) << "the old curve stays";
    EXPECT_TRUE(evaluator.Prepare(envelope, true, false)) << "editors wait";
    EXPECT_EQ(evaluator.GetValue(0.0), 1.0);
}

TEST(YEnvelopeEvaluator, UnknownPointTypeThrowsAndLeavesNothingHalfBuilt)
{
    YEnvelope envelope;
    // Type 13 lies just past the types 0 to 12 used elsewhere here. It sits on the second point,
    // so the piece before it is valid on its own, and a count of 0 shows that it was not kept.
    SetShapes(envelope, {{0, 0, 1}, {0.5, 1, 13}, {1, 0}});
    YEnvelopeEvaluator evaluator;
    try
    {
        evaluator.Prepare(envelope, true, false);
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), YString("Invalid control point type."));
    }
    EXPECT_EQ(evaluator.GetSegmentCount(), 0);
    EXPECT_EQ(evaluator.GetValue(0.25), 0.5);
    envelope.GetPoint(1)->type = 1;
    // The type was corrected without an Update, so the counter stands where it was. The failed
    // build must not have been recorded as done, or this call would return false.
    EXPECT_TRUE(evaluator.Prepare(envelope, true, false)) << "the same counter rebuilds after a failure";
    EXPECT_NEAR(evaluator.GetValue(0.25), 0.5, 1e-12);
}

TEST(YEnvelopeEvaluator, ShapeTexts)
{
    struct Case
    {
        int32_t type;
        double c;
        double cx;
        const char* text;
    };
    // Counts follow 64 * c * c, rounded and at least 1, so 0.5 gives 16 pulses and 0.1 gives a
    // single stair in the singular. Other shapes print c as a whole percentage, with cx in front
    // when the bezier has one. Type 7 takes its shape from its neighbours and has no text.
    const Case cases[] = {
        {8, 0.25, 0, "4 stairs"}, {8, 0.1, 0, "1 stair"},   {3, -0.25, 0.5, "50% x -25%"}, {1, 0.333, 0, "33%"},
        {9, 0.5, 0, "16 pulses"}, {10, 0.0, 0, "1 tooth"},  {12, 0.25, 0, "4 waves"},      {7, 0.5, 0, ""},
        {11, 1.0, 0, "64 triangles"}, {2, 0.125, 0, "12%"},
    };
    for (const Case& c : cases)
    {
        YEnvelopePoint point(0, 0, c.c);
        point.type = c.type;
        point.cx = c.cx;
        EXPECT_EQ(point.GetShapeText(), YString(c.text)) << c.text;
    }
}

// After Reserve, rebuilding and evaluating on the audio thread neither allocates nor waits. The
// reserve is exactly what its count of points can need: the curves below fill it (corner
// smoothing at every point, every shape kind, counts that are no power of two).
TEST(YEnvelopeEvaluator, RebuildWithinTheReserveIsRealtimeClean)
{
    struct Case
    {
        const char* what;
        int32_t last;
        int32_t smoothEvery;
    };
    // The second number is the index of the last point, so the envelopes have 41, 33 and 3 points.
    for (const Case& c : {Case{"mixed", 40, 4}, Case{"smoothed everywhere", 32, 1}, Case{"three points", 2, 1}})
    {
        SCOPED_TRACE(c.what);
        YEnvelope envelope;
        std::vector<Shape> shapes;
        // Spreads x evenly over 0 to 1, cycles y through 0, 0.5 and 1, and steps through the types
        // 0 to 12. The smoothing kind alternates, and a smoothEvery of 1 smooths each point.
        for (int i = 0; i <= c.last; ++i)
            shapes.push_back({double(i) / c.last, (i % 3) / 2.0, i % 13, 0.3, 0.2, i % c.smoothEvery == 0 ? 0.5 : 0.0,
                              i % 2});
        SetShapes(envelope, shapes);
        YEnvelopeEvaluator evaluator;
        // Has to happen before the checker starts. The first Prepare comes inside its scope and
        // must find room for all the pieces, corner pieces included.
        evaluator.Reserve(envelope.GetPointCount());
        std::vector<float> out(512);
        std::vector<float> xs(512);
        // A fixed seed, so a failure comes back with the same block sizes and starts.
        std::mt19937 random(3);
        {
            YRealtimeChecker checker;
            for (int call = 0; call < 1000; ++call)
            {
                const int32_t count = 1 + int32_t(random() % 512);
                // Builds at call 0 and again on each hundredth call. The envelope does not change,
                // so the rebuild has to be forced.
                if (call % 100 == 0)
                    evaluator.Prepare(envelope, false, true);
                const double start = double(random() % 1000) / 1000.0;
                // A start close to 1 with up to 512 steps of 1/512 runs well past the last point,
                // so the tail piece is rendered too.
                evaluator.EvaluateRamp(out.data(), start, 1.0 / 512, count);
                for (int32_t i = 0; i < count; ++i)
                    xs[i] = float(i) / float(count);
                evaluator.EvaluateBuffer(out.data(), xs.data(), count);
                for (int32_t i = 0; i < count; ++i)
                {
                    if (!std::isfinite(out[i]))
                    {
                        // FAIL builds a message and may allocate, so the checker is paused first
                        // and the report does not add a false allocation error.
                        YRealtimeChecker::YPause pause;
                        FAIL() << "value " << i << " is not finite";
                    }
                }
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
    }
}

TEST(YEnvelopeEvaluator, TwoPieceRampsSplitAtTheBreak)
{
    for (int32_t type : {4, 5})
    {
        SCOPED_TRACE(type);
        YEnvelope envelope;
        SetShapes(envelope, {{0, 0, type, 0.6}, {1, 1}});
        YEnvelopeEvaluator evaluator;
        evaluator.Prepare(envelope, true, false);
        // The piece is called directly, without the evaluator's own splitting of a ramp at piece
        // borders. What is tested is how the pair divides a ramp between its two halves.
        const YEnvelopeSegment& pair = evaluator.GetSegment(1);
        // Starting beyond the break, ending before it, and across it.
        for (auto [start, count] : {std::pair{0.6, 8}, std::pair{0.1, 8}, std::pair{0.3, 64}})
        {
            std::vector<double> out(count);
            // With steps of 1/128, eight values from 0.6 stay in the right half, eight from 0.1
            // end near 0.155 in the left half, and 64 from 0.3 reach about 0.79 across the middle.
            pair.RenderRamp(out.data(), start, 1.0 / 128, count);
            for (int32_t i = 0; i < count; ++i)
            {
                const double x = start + i / 128.0;
                // A ramp point on the break is the first piece's end, which the second piece meets.
                ASSERT_NEAR(out[i], pair.GetValue(x), 1e-9) << x;
            }
        }
    }
}

} // namespace
} // namespace corvale::test
