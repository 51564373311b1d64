/*
 * Checks how dynamics stages become a transfer curve from input level to output level. The stages
 * first give corners in decibels, which are sorted and turned into linear points, and these fill
 * an envelope, either built anew or rebuilt in place from reserved room. Thresholds go in as
 * linear amplitudes and are compared with corners in dB, so 0.1 shows up as -20. The rebuilding
 * test takes the freshly built envelope as its reference.
 */
#include "dsp/dynamics/YDynamicsCurve.h"

#include "dsp/envelopes/YEnvelope.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace corvale;

namespace
{

using Corners = std::vector<std::pair<double, double>>;

// Returns the corners in dB in list order, with the curve ending at an input of 0 dB. An empty
// stage list is valid and yields the straight line; the smallest threshold is handed out when a
// pointer is given.
Corners Build(std::vector<YDynamicsStage> stages, const YDynamicsOutputStage* output = nullptr,
              double* smallest = nullptr)
{
    YDynamicsBreakpointArray list;
    const double result = BuildDynamicsBreakpoints(stages.data(), static_cast<int32_t>(stages.size()), output,
                                                   0.0, list);
    if (smallest != nullptr)
        *smallest = result;
    Corners corners;
    for (const YDynamicsBreakpoint& b : list)
        corners.emplace_back(b.x, b.y);
    return corners;
}

YDynamicsStage Stage(double threshold, double ratio, bool above, double range = 96.0)
{
    YDynamicsStage stage;
    stage.threshold = threshold;
    stage.ratio = ratio;
    stage.above = above;
    stage.range = range;
    return stage;
}

void ExpectCorners(const Corners& actual, const Corners& expected)
{
    // Asserted first, as the loop below indexes both lists by the length of one.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << i;
    }
}

} // namespace

TEST(YDynamicsCurveTest, StagesGiveTheirCorners)
{
    struct Case
    {
        const char* name;
        std::vector<YDynamicsStage> stages;
        Corners expected;
    };
    // At 4:1 the 20 dB above the threshold shrink to 5, so the curve ends at -15. Ratio 20 is
    // taken as a full limit: the end is -20, where a true 20:1 would give -19. A range of 6 dB
    // counts along the input: at -14 the output is -18.5, and from there it rises one to one to
    // -4.5.
    const Case cases[] = {
        {"none", {}, {{-140, -140}, {0, 0}}},
        {"compressor 4:1", {Stage(0.1, 4.0, true)}, {{-140, -140}, {-20, -20}, {0, -15}}},
        {"limiter", {Stage(0.1, 20.0, true)}, {{-140, -140}, {-20, -20}, {0, -20}}},
        {"compressor with 6 dB range", {Stage(0.1, 4.0, true, 6.0)}, {{-140, -140}, {-20, -20}, {-14, -18.5}, {0, -4.5}}},
        {"expander 1:2", {Stage(0.1, 2.0, false)}, {{-140, -140}, {-80, -140}, {-20, -20}, {0, 0}}},
        {"gate", {Stage(0.1, 20.0, false)}, {{-140, -140}, {-20, -140}, {-20, -20}, {0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectCorners(Build(c.stages), c.expected);
    }
}

TEST(YDynamicsCurveTest, ReturnsTheSmallestThreshold)
{
    double smallest = 0.0;
    Build({}, nullptr, &smallest);
    // With no stage to lower it, the start value of the minimum comes back; a caller has to expect
    // this huge number instead of a threshold.
    EXPECT_EQ(smallest, 1.7e308);
    Build({Stage(0.5, 2.0, true), Stage(0.05, 2.0, false)}, nullptr, &smallest);
    // The result is linear, not in dB, and stages working above and below their thresholds count
    // alike.
    EXPECT_EQ(smallest, 0.05);
}

TEST(YDynamicsCurveTest, GateAndCompressorTogetherStayMonotonic)
{
    const Corners corners = Build({Stage(0.01, 3.0, false), Stage(0.3, 5.0, true)});
    for (size_t i = 1; i < corners.size(); ++i)
    {
        // Equal neighbours are allowed, since a vertical step repeats an input level; the small
        // margin absorbs rounding in the dB values.
        EXPECT_GE(corners[i].first, corners[i - 1].first - 1e-9);
        EXPECT_GE(corners[i].second, corners[i - 1].second - 1e-9);
        EXPECT_GE(corners[i].second, -140.0 - 1e-9);
    }
    // At 0 dB a 5:1 compressor with threshold T in dB gives T + (0 - T) / 5 = T * (1 - 1 / 5). For
    // 0.3, T is about -10.46 and the end lies near -8.37.
    EXPECT_NEAR(corners.back().second, 20.0 * std::log10(0.3) * (1.0 - 1.0 / 5.0), 1e-9);
}

TEST(YDynamicsCurveTest, OutputStageDropsToItsFloor)
{
    YDynamicsOutputStage output;
    output.level = 1.0;
    output.range = 20.0;
    output.floor = 1e-3;
    // From its level of 0 dB the stage falls over 20 dB of input to the floor of 1e-3, which is
    // -60 dB. The corner at the level coincides with the end of the curve, so (0, 0) occurs twice.
    ExpectCorners(Build({}, &output), {{-140, -140}, {-20, -60}, {0, 0}, {0, 0}});
}

TEST(YDynamicsCurveTest, PointsAreLinearAndExtendTo64Db)
{
    YDynamicsBreakpointArray list;
    const YDynamicsStage stage = Stage(0.1, 4.0, true);
    BuildDynamicsBreakpoints(&stage, 1, nullptr, 0.0, list);
    YDynamicsCurvePointArray points;
    AppendDynamicsCurvePoints(list, true, points);
    ASSERT_EQ(points.Count(), 4);
    // The corner at -140 dB becomes exactly 0 rather than 1e-7, so that the curve starts at
    // silence.
    EXPECT_EQ(points[0].x, 0.0);
    EXPECT_EQ(points[0].y, 0.0);
    EXPECT_NEAR(points[1].x, 0.1, 1e-12);
    EXPECT_NEAR(points[1].y, 0.1, 1e-12);
    EXPECT_NEAR(points[2].y, std::pow(10.0, -15.0 / 20.0), 1e-12);
    // 64 dB is 10 to the power 3.2. The extension follows the last slope: -15 + 64 / 4 = 1 dB of
    // output.
    EXPECT_EQ(points[3].x, 1584.893192461113);
    EXPECT_NEAR(points[3].y, std::pow(10.0, 1.0 / 20.0), 1e-12);

    // Appending keeps what the array holds, so it has to be emptied before the second run.
    points.Clear();
    AppendDynamicsCurvePoints(list, false, points);
    EXPECT_EQ(points.Count(), 3);
}

TEST(YDynamicsCurveTest, SortBreakpointsKeepsNearTiesInOrder)
{
    YDynamicsBreakpointArray list;
    // The three values around 1 lie within 8e-11 of each other and count as equal. Their order of
    // entry, 2 3 4, must survive, although the last of them is the smallest; y carries the index
    // of entry.
    const double xs[] = {5.0, -3.0, 1.0, 1.0 + 4e-11, 1.0 - 4e-11, -7.0};
    for (int32_t i = 0; i < 6; ++i)
    {
        YDynamicsBreakpoint b;
        b.x = xs[i];
        b.y = i;
        list.Add(b);
    }
    SortBreakpoints(list);
    const double order[] = {5, 1, 2, 3, 4, 0};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(list[i].y, order[i]) << i;
}

TEST(YDynamicsCurveTest, BuildsASortedEnvelopeWithLockedEnds)
{
    YEnvelope identity;
    // Without stages the envelope is the identity from (0, 0) to (1, 1), and the result is again
    // the start value of the minimum.
    EXPECT_EQ(BuildDynamicsCurve(nullptr, 0, nullptr, identity, 0.0, false), 1.7e308);
    ASSERT_EQ(identity.GetPointCount(), 2);
    EXPECT_EQ(identity.GetPoint(0)->x, 0.0);
    EXPECT_EQ(identity.GetPoint(1)->x, 1.0);
    EXPECT_EQ(identity.GetPoint(1)->y, 1.0);
    EXPECT_NEAR(identity.GetValue(0.5), 0.5, 1e-12);

    YEnvelope compressor;
    YDynamicsStage stage = Stage(0.1, 4.0, true);
    stage.knee = 0.25;
    const int32_t before = compressor.GetChangeCounter();
    BuildDynamicsCurve(&stage, 1, nullptr, compressor, 0.0, false);
    EXPECT_NE(compressor.GetChangeCounter(), before);
    ASSERT_EQ(compressor.GetPointCount(), 3);
    EXPECT_NEAR(compressor.GetPoint(1)->x, 0.1, 1e-12);
    // The knee of the stage goes into both curvature fields of the point at its threshold.
    EXPECT_EQ(compressor.GetPoint(1)->c, 0.25);
    EXPECT_EQ(compressor.GetPoint(1)->cx, 0.25);
    // The two ends are locked in x and the corner between them is free.
    EXPECT_NE(compressor.GetPoint(0)->flags & YEnvelopePoint::kLockedX, 0);
    EXPECT_NE(compressor.GetPoint(2)->flags & YEnvelopePoint::kLockedX, 0);
    EXPECT_EQ(compressor.GetPoint(1)->flags & YEnvelopePoint::kLockedX, 0);
}

TEST(YDynamicsCurveTest, RebuildingInPlaceGivesTheBuiltCurveWithoutAllocating)
{
    struct Case
    {
        const char* name;
        std::vector<YDynamicsStage> stages;
        bool gate;
        double topX;
        bool extend;
    };
    YDynamicsStage kneed = Stage(0.1, 4.0, true);
    kneed.knee = 0.3;
    // The first limiter, at -40 dB, would reach the end of its 96 dB range at +56, beyond the top
    // of 20, and so gets no corner for it.
    const Case cases[] = {
        {"no stage", {}, false, 0.0, false},
        {"a limiter up to +20 dB", {Stage(0.01, 20.0, true)}, false, 20.0, false},
        // 96 dB above a threshold at -80 dB lies below the top: one corner more.
        {"a low limiter with its range end", {Stage(1e-4, 20.0, true)}, false, 20.0, false},
        {"a kneed compressor, extended", {kneed}, false, 0.0, true},
        {"an expander and a compressor with the gate", {Stage(0.01, 2.0, false), Stage(0.3, 3.0, true)}, true, 0.0,
         false},
    };
    // The room and the envelope get their points before the checker runs; rebuilding exchanges
    // points between the two instead of allocating.
    YDynamicsCurveRoom room;
    room.Reserve(16);
    YEnvelope rebuilt;
    rebuilt.Reserve(16);
    YDynamicsOutputStage gate;
    gate.level = 0.001;
    gate.range = 12.0;
    gate.floor = 1e-6;
    // Twice round, so that every count follows every other: surplus points go back to the room.
    for (int32_t round = 0; round < 2; ++round)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const int32_t count = static_cast<int32_t>(c.stages.size());
            // Built anew for each case and outside the checker's scope, since this way of building
            // may allocate.
            YEnvelope built;
            const double expected =
                BuildDynamicsCurve(c.stages.data(), count, c.gate ? &gate : nullptr, built, c.topX, c.extend);
            const int32_t before = rebuilt.GetChangeCounter();
            double smallest = 0.0;
            {
                test::YRealtimeChecker checker;
                smallest = RebuildDynamicsCurve(c.stages.data(), count, c.gate ? &gate : nullptr, rebuilt, c.topX,
                                                c.extend, room);
                EXPECT_REALTIME_CLEAN(checker);
            }
            EXPECT_EQ(smallest, expected);
            // The counter has to move even though the envelope object stays the same, or users
            // that watch it would keep the old curve.
            EXPECT_NE(rebuilt.GetChangeCounter(), before);
            ASSERT_EQ(rebuilt.GetPointCount(), built.GetPointCount());
            for (int32_t i = 0; i < built.GetPointCount(); ++i)
            {
                const YEnvelopePoint& a = *built.GetPoint(i);
                const YEnvelopePoint& b = *rebuilt.GetPoint(i);
                // Exact equality, knees and lock flags included: a point taken back from the room
                // must not keep fields of an earlier curve.
                EXPECT_EQ(b.x, a.x) << i;
                EXPECT_EQ(b.y, a.y) << i;
                EXPECT_EQ(b.c, a.c) << i;
                EXPECT_EQ(b.cx, a.cx) << i;
                EXPECT_EQ(b.flags, a.flags) << i;
            }
        }
}
