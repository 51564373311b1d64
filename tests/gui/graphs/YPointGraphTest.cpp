/*
 * Tests the point graph through a small subclass whose points live in a vector owned by the
 * fixture. The fixture connects that vector, the selected index, the held flag and a change
 * listener to the graph before adding it to the editor, so tests set up state and read effects
 * through plain fields. They call the drag, notify, release and paint steps themselves instead of
 * sending events, which is why a band is started before it is updated and changes are notified
 * before a release is reported.
 */
#include "gui/graphs/YPointGraph.h"

#include "gui/YGraphItemTestSupport.h"
#include "gui/windows/YControlEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace point_graph_test
{

struct Point
{
    double x = 0.0;
    double y = 0.0;
    bool enabled = true;
    bool selected = false;
};

// A point graph over a list it does not own, in a plot of 101 x 101 pixels with the range 0..100
// on both axes (value v at x = v, y = 100 - v).
class YListPointGraph : public YPointGraph
{
public:
    int32_t GetPointCount() const override { return static_cast<int32_t>(list->size()); }
    double GetPointX(int32_t index) const override { return (*list)[index].x; }
    double GetPointY(int32_t index) const override { return (*list)[index].y; }
    void SetPointPosition(int32_t index, double x, double y) override
    {
        (*list)[index].x = x;
        (*list)[index].y = y;
    }
    bool IsPointEnabled(int32_t index) const override { return (*list)[index].enabled; }
    bool IsPointSelected(int32_t index) const override { return (*list)[index].selected; }
    void SetPointSelected(int32_t index, bool selected) override { (*list)[index].selected = selected; }

    // Must point at a vector before the graph asks for points: the accessors dereference it
    // directly and expect an index below GetPointCount().
    std::vector<Point>* list = nullptr;
};

class YPointGraphTest : public test::YGraphItemFixture
{
protected:
    YPointGraphTest() : YGraphItemFixture(101, 101)
    {
        graph.list = &points;
        graph.minX = graph.minY = 0.0;
        graph.maxX = graph.maxY = 100.0;
        graph.selectedPoint = &selected;
        graph.pointHeld = &held;
        graph.changeEvent.Subscribe(&listener, [this](const YPointGraphPayload& p) { changes.push_back(p.index); });
        editor->AddGraph(&graph, false);
    }

    struct Listener : YEventSubscriber
    {
    } listener;
    std::vector<Point> points{{10, 10}, {50, 50, false}, {60, 40}, {90, 90}};
    std::vector<int32_t> changes;
    int32_t selected = -1;
    bool held = false;
    YListPointGraph graph;
};

TEST_F(YPointGraphTest, MapsValuesToPixelsAndBackThroughTheEditorsPlot)
{
    EXPECT_DOUBLE_EQ(graph.ToPixelX(25.0), 25.0);
    EXPECT_DOUBLE_EQ(graph.ToPixelY(25.0), 75.0);
    EXPECT_DOUBLE_EQ(graph.ToValueY(75.0), 25.0);
    // The fraction tells the two centres apart: 10.6 is painted at column 11 (rounded) but hit at
    // column 10 (truncated).
    points[0] = {10.6, 10.4};
    EXPECT_EQ(graph.GetPaintCentre(0).x, 11);
    EXPECT_EQ(graph.GetHitCentre(0).x, 10);
    points[0] = {-5.0, 140.0};
    graph.ClampAllPoints();
    EXPECT_EQ(points[0].x, 0.0);
    EXPECT_EQ(points[0].y, 100.0);
}

TEST_F(YPointGraphTest, TheRubberBandMarksExactlyTheEnabledPointsBetweenItsCorners)
{
    points[3].selected = true;
    YPointerDragState& mouse = graph.GetPointer(0);
    // In values the band covers x 40..70 and y 30..60, since pixel rows 70 and 40 are 100 - 70 and
    // 100 - 40. Points 1 and 2 lie inside it; point 3 at (90, 90) lies outside and loses the mark
    // it was given above.
    graph.StartRubberBand(mouse, YPoint{40, 70});
    graph.UpdateRubberBand(mouse, YPoint{70, 40});
    EXPECT_FALSE(points[0].selected);
    EXPECT_FALSE(points[1].selected) << "disabled points are never marked";
    EXPECT_TRUE(points[2].selected);
    EXPECT_FALSE(points[3].selected);
    EXPECT_EQ(graph.CountSelected(), 1);

    // The band is painted for the mouse: colour 3 of the style, outlined in 0xFF030000.
    PaintItem(graph);
    graph.PaintRubberBand(drawer);
    EXPECT_EQ(At(40, 40), 0xFF030000u);
    EXPECT_NE(At(55, 55), kBackground);
    EXPECT_EQ(At(20, 20), kBackground);
}

TEST_F(YPointGraphTest, ChangesAreReportedAtOnceOrCollectedUntilTheRelease)
{
    YPointerDragState& mouse = graph.GetPointer(0);
    graph.NotifyPointChanged(mouse, 2);
    EXPECT_EQ(changes, (std::vector<int32_t>{2}));

    changes.clear();
    graph.viewOptions &= ~point_view_options::kReportAtOnce;
    graph.NotifyPointChanged(mouse, 3);
    graph.NotifyPointChanged(mouse, 0);
    graph.NotifyPointChanged(mouse, 300); // beyond the changed bits: dropped
    EXPECT_TRUE(changes.empty());
    // Point 2 has no change pending, so it enters the report through the selected index and is
    // sorted between 0 and 3. Point 3 is both pending and the pointer's own point, yet it is
    // reported once.
    selected = 2;
    held = true;
    mouse.pointIndex = 3;
    EXPECT_TRUE(graph.ReportRelease(mouse));
    EXPECT_EQ(changes, (std::vector<int32_t>{0, 2, 3})) << "in point order, the selected point included";
    EXPECT_EQ(selected, -1);
    EXPECT_FALSE(held);
    EXPECT_FALSE(mouse.IsDragging());
    changes.clear();
    EXPECT_FALSE(graph.ReportRelease(mouse));
    EXPECT_TRUE(changes.empty());
}

TEST_F(YPointGraphTest, PointerNumbersWithoutARecordAreIgnored)
{
    YControlEvent event;
    for (const int32_t touch : {-1, 15, 40})
    {
        event.touch = touch;
        EXPECT_EQ(graph.GetPointerState(event), nullptr) << touch;
    }
    event.touch = 14;
    EXPECT_EQ(graph.GetPointerState(event), &graph.GetPointer(14));
}

TEST_F(YPointGraphTest, TheRingIsACachedMaskRebuiltWhenItsSideChanges)
{
    // The mask's side is 2 * 16 + 1 = 33, a centre pixel plus 16 on either side, and likewise 41
    // for 20. The pixel sampled at row 36 is 14 from the centre, between the hole's 8 and the
    // outer 16.
    graph.PaintRing(drawer, YPoint{50, 50}, 16, 8, 0xFFFFFFFFu);
    EXPECT_EQ(graph.ringMask.GetWidth(), 33);
    EXPECT_NE(At(50, 36), kBackground) << "inside the ring";
    EXPECT_EQ(At(50, 50), kBackground) << "the hole";
    // A rebuilt mask of the same side would have the same width, so the coverage address is
    // compared to show that the second paint reused it.
    const uint8_t* cached = graph.ringMask.GetCoverage();
    graph.PaintRing(drawer, YPoint{20, 20}, 16, 8, 0xFFFFFFFFu);
    EXPECT_EQ(graph.ringMask.GetCoverage(), cached);
    graph.PaintRing(drawer, YPoint{20, 20}, 20, 8, 0xFFFFFFFFu);
    EXPECT_EQ(graph.ringMask.GetWidth(), 41);
}

} // namespace point_graph_test
} // namespace corvale
