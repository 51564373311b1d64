/*
 * Paints one marker item into a small off-screen plot and checks the pixels that come out. Each
 * test sets the marker's public fields, calls PaintItem, then reads row 10 back through Columns
 * and Grey. Field changes need a new PaintItem before they show in the pixels.
 */
#include "gui/graphs/YMarkerGraph.h"

#include "gui/YGraphItemTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace marker_graph_test
{

// A plot of 101 x 20 pixels, so that view positions map to x = 100 x position; the marker is
// opaque white (the test style's colour 1 at alpha factor 1).
class YMarkerGraphTest : public test::YGraphItemFixture
{
protected:
    YMarkerGraphTest() : YGraphItemFixture(101, 20)
    {
        marker.count = 1;
        marker.wholePixels = true;
        editor->AddGraph(&marker, false);
    }
    // The columns with any painted pixel in row 10.
    std::vector<int32_t> Columns() const
    {
        // Filled left to right, so the result is in ascending order: tests can compare it with a
        // literal list or take front and back as the extremes. Even a faint pixel counts.
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < width; ++x)
            if (At(x, 10) != kBackground)
                columns.push_back(x);
        return columns;
    }
    // One channel is enough as brightness because the marker is white over black.
    uint32_t Grey(int32_t x) const { return At(x, 10) & 0xFFu; }

    YMarkerGraph marker;
};

TEST_F(YMarkerGraphTest, AMarkerInsideTheViewWindowIsDrawnAcrossThePlotIncludingBothEnds)
{
    struct Case
    {
        double minX, maxX, position;
        std::vector<int32_t> columns;
    };
    // With the view 0.2 to 0.6, position 0.4 gives (0.4 - 0.2) / 0.4 x 100 = column 50. Position
    // 0.1999 gives -0.025, which would round to column 0, so the empty result shows that clipping
    // goes by the view window, not by the rounded pixel.
    for (const Case& c : {Case{0.0, 1.0, 0.5, {50}}, Case{0.2, 0.6, 0.2, {0}}, Case{0.2, 0.6, 0.6, {100}},
                          Case{0.2, 0.6, 0.4, {50}}, Case{0.2, 0.6, 0.1999, {}}, Case{0.2, 0.6, 0.6001, {}},
                          // No visible window: no pixel for any position.
                          Case{0.5, 0.5, 0.5, {}}})
    {
        editor->SetView(c.minX, c.maxX, 0.0, 1.0);
        marker.value = c.position;
        PaintItem(marker);
        EXPECT_EQ(Columns(), c.columns) << c.minX << ".." << c.maxX << " at " << c.position;
    }
    // From the top of the plot to its bottom.
    editor->SetView(0.0, 1.0, 0.0, 1.0);
    marker.value = 0.3;
    PaintItem(marker);
    EXPECT_EQ(At(30, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(30, 19), 0xFFFFFFFFu);

    marker.count = 0;
    PaintItem(marker);
    EXPECT_TRUE(IsBlank()) << "count 0 draws nothing";
}

TEST_F(YMarkerGraphTest, SideWidthsAddLinesAtFallingAlphaAndTheBoundValueWins)
{
    double bound = 0.5;
    marker.value = 0.9;
    marker.boundValue = &bound;
    marker.leftWidth = 3;
    marker.rightWidth = 2;
    PaintItem(marker);
    // Each width counts the centre line: left 3 covers 50, 49 and 48, right 2 covers 50 and 51.
    // Using value instead of the bound 0.5 would centre the group on column 90.
    EXPECT_EQ(Columns(), (std::vector<int32_t>{48, 49, 50, 51}));
    EXPECT_EQ(Grey(50), 255u);
    // White at alpha 255 / 2 and 255 / 3 over black.
    EXPECT_NEAR(double(Grey(49)), 127.0, 1.0);
    EXPECT_NEAR(double(Grey(48)), 85.0, 1.0);
    EXPECT_NEAR(double(Grey(51)), 127.0, 1.0);
}

TEST_F(YMarkerGraphTest, ThePaintEventRunsFirstSoThatTheOwnerCanMoveTheMarker)
{
    struct Owner : YEventSubscriber
    {
        int32_t calls = 0;
    } owner;
    Owner* seen = &owner;
    marker.paintEvent.Subscribe(&owner, [seen](const YMarkerGraphPayload& payload) {
        ++seen->calls;
        // Overwrites 0.75 during the paint; a line at column 75 would mean the position was read
        // before the event ran.
        payload.item->value = 0.25;
    });
    marker.value = 0.75;
    PaintItem(marker);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(Columns(), (std::vector<int32_t>{25}));
}

TEST_F(YMarkerGraphTest, FractionalMarkersShareTheirPixelsBetweenNeighbouringColumns)
{
    marker.wholePixels = false;
    // Maps to x = 50.5, halfway between two columns.
    marker.value = 0.505;
    PaintItem(marker);
    const std::vector<int32_t> columns = Columns();
    ASSERT_FALSE(columns.empty());
    EXPECT_GE(columns.front(), 49);
    EXPECT_LE(columns.back(), 52);
    EXPECT_LT(Grey(50), 255u) << "no column takes the whole line";
    EXPECT_LT(Grey(51), 255u);
}

} // namespace marker_graph_test
} // namespace corvale
