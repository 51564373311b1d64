/*
 * Paints an areas item on a 301 x 241 plot and probes single pixels to see which rows and
 * frequencies it covered. The fixture registers the item once; each test then edits the shared
 * area list or its layout switches and calls PaintItem again, so a setting carries over to the
 * later steps of a test until it is set back.
 */
#include "gui/graphs/YGraphAreasGraph.h"

#include "gui/YGraphItemTestSupport.h"
#include "eq/YGraphAreas.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace graph_areas_graph_test
{

// A plot of 301 x 241 pixels: 20 Hz at x = 0, 20 kHz at x = 300, rows counted up from y = 240.
class YGraphAreasGraphTest : public test::YGraphItemFixture
{
protected:
    YGraphAreasGraphTest() : YGraphItemFixture(301, 241) { editor->AddGraph(&areasItem, false); }
    YGraphArea& AddArea(double fromHz, double toHz, int32_t row, int32_t height)
    {
        YGraphArea& area = areas.AddArea();
        area.Min.Write(fromHz);
        area.Max.Write(toHz);
        area.Row = row;
        area.Height = height;
        area.Color = 0xFF0000FFu;
        area.Name = YString("Area");
        return area;
    }

    // Declared before areasItem, which is built on a reference to it: members are destroyed in
    // reverse order, so the list outlives the item.
    YGraphAreas areas;
    YGraphAreasGraph areasItem{areas};
};

TEST_F(YGraphAreasGraphTest, AreasFillTheirRowsBetweenTheirFrequencies)
{
    // The frequency axis is logarithmic: three decades over 300 pixels put 2000 Hz at x = 200. Row
    // 0 covers y 240 to 220.
    AddArea(20.0, 2000.0, 0, 1);
    PaintItem(areasItem);
    EXPECT_NE(At(100, 230), kBackground);
    EXPECT_NE(At(200, 230), kBackground) << "the outline at 2 kHz";
    EXPECT_EQ(At(250, 230), kBackground);
    EXPECT_EQ(At(100, 210), kBackground) << "one row of 20 pixels";

    // Rows from the top.
    areas.FromTop = true;
    PaintItem(areasItem);
    EXPECT_NE(At(100, 10), kBackground);
    EXPECT_EQ(At(100, 230), kBackground);
    areas.FromTop = false;

    // Maximised rows fill the plot's height whatever RowHeight says.
    AddArea(2000.0, 20000.0, 1, 2);
    areas.MaximizeRows = true;
    PaintItem(areasItem);
    EXPECT_NE(At(100, 200), kBackground) << "row 0 of 3 spans 240 .. 160";
    EXPECT_EQ(At(100, 150), kBackground);
    EXPECT_NE(At(250, 10), kBackground) << "rows 1 and 2 reach the top";

    // Inverted rows swap them.
    areas.MaximizeRows = false;
    areas.InvertRows = true;
    PaintItem(areasItem);
    EXPECT_NE(At(100, 190), kBackground) << "row 0 of height 1 becomes row 2";
    EXPECT_EQ(At(100, 230), kBackground);
}

TEST_F(YGraphAreasGraphTest, RowsThatSpanNothingOrNoEnabledAreaDrawNothing)
{
    // Both areas are enabled but have height 0, so the row count that maximising divides the plot
    // height by is 0.
    AddArea(20.0, 2000.0, 0, 0);
    AddArea(200.0, 20000.0, 0, 0);
    areas.MaximizeRows = true;
    PaintItem(areasItem);
    EXPECT_TRUE(IsBlank()) << "no row span: nothing, instead of a division by zero";
    areas[0].Height = 1;
    areas[0].Enabled = false;
    areas[1].Enabled = false;
    areas.MaximizeRows = false;
    areas.InvertRows = true;
    PaintItem(areasItem);
    EXPECT_TRUE(IsBlank());
}

} // namespace graph_areas_graph_test
} // namespace corvale
