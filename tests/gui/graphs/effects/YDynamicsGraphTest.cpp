#include "gui/graphs/effects/YDynamicsGraph.h"

#include "gui/YGraphItemTestSupport.h"
#include "dsp/envelopes/YEnvelope.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace corvale
{
namespace dynamics_graph_test
{

// A section with a straight transfer curve, a level set by the test and two threshold handles
// over 0.01 .. 1 amplitude parameters.
struct FakeSection : YDynamicsGraphModel
{
    FakeSection()
    {
        curve.Reset(0.0, 1.0);
        for (int32_t i = 0; i < 2; ++i)
        {
            thresholds[i].property.SetRange(0.01, 1.0);
            // The marker points into this same object, so a section has to stay where it was
            // built.
            markers[i].parameter = &thresholds[i];
            markers[i].Moved.Subscribe(&log, [this](const YParameterEventPayload&) { ++moves; });
        }
        // Written after SetRange, so both start values already lie within 0.01 .. 1.
        thresholds[0].property.Write(0.5);
        thresholds[1].property.Write(0.25);
    }
    // The handlers capture this, so they are detached before the members they use are destroyed.
    ~FakeSection() override { log.UnsubscribeAll(); }

    YEnvelope& GetTransferCurve() noexcept override { return curve; }
    double GetDetectorLevel() const noexcept override { return level; }
    int32_t GetThresholdCount() const noexcept override { return 2; }
    YThresholdMarker& GetThreshold(int32_t index) noexcept override { return markers[index]; }
    YString FormatReadout(double x, double) const override { return YString::FromDouble(x, 2); }

    YEnvelope curve;
    // Lies outside 0 .. 1, so no level line shows until a test sets one.
    double level = -1.0;
    YNumberParameter thresholds[2];
    YThresholdMarker markers[2];
    YEventSubscriber log;
    // One counter for both markers; it tells how often a handle moved, not which one.
    int32_t moves = 0;
};

// The graph in a 41 x 41 plot: values 0 .. 1 over the pixels 0 .. 40 on both axes.
class YDynamicsGraphTest : public test::YGraphItemFixture
{
protected:
    YDynamicsGraphTest() : YGraphItemFixture(41, 41), graph(section) { graph.AddTo(*editor); }

    int32_t Red(int32_t x, int32_t y) const { return int32_t((At(x, y) >> 16) & 0xFFu); }
    // True only if all rows of the column differ from the background; a single gap fails it.
    bool ColumnLit(int32_t x) const
    {
        for (int32_t y = 0; y < height; ++y)
            if (At(x, y) == kBackground)
                return false;
        return true;
    }
    // Sends exactly one move between press and release, so a drag that works adds one to the
    // section's moves. toX may lie outside the plot.
    void Drag(YGraph& item, int32_t fromX, int32_t toX)
    {
        SendTo(item, YControlEvent::kLeftDown, YPoint{fromX, 20});
        SendTo(item, YControlEvent::kMouseMove, YPoint{toX, 20});
        SendTo(item, YControlEvent::kLeftUp, YPoint{toX, 20});
    }

    // Declared before graph, which is built on it, so the section is constructed first and
    // destroyed last.
    FakeSection section;
    YDynamicsGraph graph;
};

TEST_F(YDynamicsGraphTest, TheLevelLineStandsAtTheDetectorLevelAtAReducedAlpha)
{
    YDynamicsLevelMarker& marker = graph.GetLevelMarker();
    marker.color = 0xFFFF0000u;
    struct Case
    {
        double level;
        int32_t column; // -1: no line
    };
    // Level times 40 gives the column: 0.25 lands on 10, and the end values 0 and 1 on the first
    // and last columns. Levels outside 0 .. 1 draw no line instead of sticking to an edge.
    const Case cases[] = {{0.5, 20}, {0.0, 0}, {1.0, 40}, {0.25, 10}, {1.5, -1}, {-1.0, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        section.level = c.level;
        PaintItem(marker);
        if (c.column < 0)
        {
            EXPECT_TRUE(IsBlank());
            continue;
        }
        EXPECT_TRUE(ColumnLit(c.column));
        // Opaque red at alpha (255 x 100 + 100) >> 8 = 100 over black.
        EXPECT_LE(std::abs(Red(c.column, 20) - 100), 1);
        for (int32_t x = 0; x < width; ++x)
            if (x != c.column)
            {
                EXPECT_EQ(At(x, 20), kBackground) << x;
            }
    }
}

TEST_F(YDynamicsGraphTest, ThresholdHandlesHoldValuesToTheirRangeFollowTheirStageAndMoveTheirParameter)
{
    YThresholdMarkerGraph& gate = graph.GetThreshold(0);
    struct Case
    {
        double in, out;
    };
    // Values below or above the range come back as its nearest end, in both directions of the
    // mapping.
    const Case cases[] = {{0.001, 0.01}, {-3.0, 0.01}, {0.5, 0.5}, {2.0, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(gate.GetPosition(c.in), c.out);
        EXPECT_DOUBLE_EQ(gate.GetValue(c.in), c.out);
    }

    // Off stage: nothing painted, nothing dragged.
    PaintItem(gate);
    EXPECT_TRUE(IsBlank());
    EXPECT_EQ(SendTo(gate, YControlEvent::kLeftDown, YPoint{20, 20}), 0);

    section.markers[0].shown = true;
    PaintItem(gate);
    EXPECT_NE(At(20, 30), kBackground);
    EXPECT_EQ(At(30, 30), kBackground);
    // The parameter moved elsewhere: the line follows it.
    section.thresholds[0].property.Write(0.75);
    PaintItem(gate);
    EXPECT_NE(At(30, 30), kBackground);
    EXPECT_EQ(At(20, 30), kBackground);

    // A drag writes the parameter and announces each step; below the range it holds at 0.01.
    Drag(gate, 30, 10);
    // Column 10 of 40 is 0.25.
    EXPECT_NEAR(section.thresholds[0].property.Get(), 0.25, 1e-9);
    EXPECT_EQ(section.moves, 1);
    // The handle now stands at column 10, so the drag has to start there. Column -20 would be
    // -0.5.
    Drag(gate, 10, -20);
    EXPECT_NEAR(section.thresholds[0].property.Get(), 0.01, 1e-9);
    EXPECT_EQ(section.moves, 2);
    // The other handle stays as it was.
    EXPECT_DOUBLE_EQ(section.thresholds[1].property.Get(), 0.25);
}

TEST_F(YDynamicsGraphTest, TheCurveIsTheSectionsEnvelopeAndStaysTheSections)
{
    EXPECT_EQ(graph.GetEnvelope(), &section.curve);
    // The curve is a plain member of the section, so a graph that owned it would delete memory
    // that was not allocated with new.
    EXPECT_EQ(graph.GetOptions() & YEnvelopeGraph::kOwnsEnvelope, 0);
    // The straight curve from (0, 0) to (1, 1) crosses the plot's diagonal.
    PaintItem(graph);
    for (const int32_t x : {5, 20, 35})
    {
        bool lit = false;
        // The diagonal at column x is row 40 - x; one row either side is allowed for line
        // rounding.
        for (int32_t y = 39 - x; y <= 41 - x; ++y)
            lit = lit || At(x, y) != kBackground;
        EXPECT_TRUE(lit) << x;
    }
    // Above the curve stays clear.
    EXPECT_EQ(At(20, 5), kBackground);
    // At column 10 the curve runs at row 30, well below this pixel.
    EXPECT_EQ(At(10, 12), kBackground);
    // Point 1 is the curve's end at x = 1, which the section's FormatReadout writes with two
    // decimals.
    EXPECT_EQ(graph.PointText(graph, *editor, *section.curve.GetPoint(1)), YString("1.00"));
}

} // namespace dynamics_graph_test
} // namespace corvale
