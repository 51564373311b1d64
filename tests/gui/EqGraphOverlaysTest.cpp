/*
 * Paints frequency areas and a listening probe onto a small plot and checks single pixels, then
 * drives the probe with hand-built mouse events and reads the equalizer's fields. A fixture shared
 * by the graph tests holds the models and the items drawing them, so a test changes a model,
 * repaints and looks again. State carries over between the steps of a test, so their order
 * matters. The marker test needs no plot and checks the mapping alone.
 */
#include "gui/graphs/EqGraphOverlays.h"

#include "YGraphItemTestSupport.h"
#include "eq/YGraphAreas.h"
#include "eq/YIntegratedEqualizer.h"
#include "gui/controls/YControlEvent.h"
#include "gui/graphs/YEqualizerGraph.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace eq_graph_overlays_test
{

using Ev = YControlEvent;

// A plot of 301 x 241 pixels: 20 Hz at x = 0, 20 kHz at x = 300, rows counted up from y = 240.
class EqGraphOverlaysTest : public test::YGraphItemFixture
{
protected:
    EqGraphOverlaysTest() : YGraphItemFixture(301, 241)
    {
        // The band graph is not added here: listen reaches it by pointer, and the tests read just
        // its viewOptions.
        editor->AddGraph(&areasItem, false);
        editor->AddGraph(&listen, false);
    }
    YGraphArea& AddArea(double fromHz, double toHz, int32_t row, int32_t height)
    {
        // Frequencies are in Hz, row and height in whole rows. The colour only has to differ from
        // kBackground, since the pixel checks compare with nothing else.
        YGraphArea& area = areas.AddArea();
        area.Min.Write(fromHz);
        area.Max.Write(toHz);
        area.Row = row;
        area.Height = height;
        area.Color = 0xFF0000FFu;
        area.Name = YString("Area");
        return area;
    }
    int32_t Send(YGraph& item, int32_t kind, YPoint at, uint8_t modifiers = 0)
    {
        // Calls the item directly, so the result is its own answer: the tests expect 1 for an
        // event it takes and 0 for one it leaves.
        YControlEvent event;
        event.kind = kind;
        event.position = at;
        event.modifiers = modifiers;
        return item.HandleEvent(*editor, event);
    }

    // Members are built in this order and destroyed in reverse, so the models and points come
    // before the items that refer to them.
    YGraphAreas areas;
    YGraphAreasGraph areasItem{areas};
    YIntegratedEqualizer equalizer;
    YEqualizerGraph points{equalizer};
    EqListenGraph listen{equalizer, &points};
};

TEST_F(EqGraphOverlaysTest, AreasFillTheirRowsBetweenTheirFrequencies)
{
    // Three decades share 300 pixels, so 2 kHz lies at x = 200: x = 100 is inside, 250 outside.
    // Row 0 covers y = 240 up to 220.
    AddArea(20.0, 2000.0, 0, 1);
    PaintItem(areasItem);
    EXPECT_NE(At(100, 230), kBackground);
    EXPECT_NE(At(200, 230), kBackground) << "the outline at 2 kHz";
    EXPECT_EQ(At(250, 230), kBackground);
    EXPECT_EQ(At(100, 210), kBackground) << "one row of 20 pixels";

    // Rows from the top.
    areas.FromTop = true;
    // Each paint has to start from a blank plot, as (100, 230) was filled by the previous one.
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
    // Of three rows, row 0 with height 1 moves to 3 - 0 - 1 = 2, which at 20 pixels a row is y =
    // 200 up to 180.
    areas.InvertRows = true;
    PaintItem(areasItem);
    EXPECT_NE(At(100, 190), kBackground) << "row 0 of height 1 becomes row 2";
    EXPECT_EQ(At(100, 230), kBackground);
}

TEST_F(EqGraphOverlaysTest, RowsThatSpanNothingOrNoEnabledAreaDrawNothing)
{
    AddArea(20.0, 2000.0, 0, 0);
    AddArea(200.0, 20000.0, 0, 0);
    areas.MaximizeRows = true;
    PaintItem(areasItem);
    EXPECT_TRUE(IsBlank()) << "no row span: nothing, instead of a division by zero";
    // Area 0 gets a height again, so being disabled is what keeps it from being drawn.
    areas[0].Height = 1;
    areas[0].Enabled = false;
    areas[1].Enabled = false;
    areas.MaximizeRows = false;
    areas.InvertRows = true;
    PaintItem(areasItem);
    EXPECT_TRUE(IsBlank());
}

TEST_F(EqGraphOverlaysTest, TheListenProbeFollowsThePointerAndItsReleaseOnlyMarksTheEqualizerChanged)
{
    EXPECT_EQ(Send(listen, Ev::kLeftDown, YPoint{150, 120}), 0) << "auto-listen off and no Shift";
    EXPECT_EQ(Send(listen, Ev::kMouseMove, YPoint{150, 120}), 0);
    EXPECT_EQ(Send(listen, Ev::kLeftUp, YPoint{150, 120}), 0);
    EXPECT_EQ(Send(listen, Ev::kLeftDown, YPoint{400, 120}, Ev::kShiftKey), 0) << "outside the editor";

    equalizer.needsUpdate = false;
    EXPECT_EQ(Send(listen, Ev::kLeftDown, YPoint{0, 240}, Ev::kShiftKey), 1);
    EXPECT_TRUE(equalizer.listening);
    EXPECT_NEAR(equalizer.listenFrequency, 20.0, 1e-9);
    EXPECT_NEAR(equalizer.listenPosition, 0.0, 1e-12);
    EXPECT_TRUE(equalizer.needsUpdate);
    // Moves need no Shift once a press has begun listening. Half the width is 1.5 decades: 20 *
    // 10^1.5, about 632 Hz.
    Send(listen, Ev::kMouseMove, YPoint{150, 0});
    EXPECT_NEAR(equalizer.listenFrequency, 20.0 * std::sqrt(1000.0), 1e-6);
    EXPECT_NEAR(equalizer.listenPosition, 1.0, 1e-12);
    Send(listen, Ev::kMouseMove, YPoint{-80, 300});
    EXPECT_NEAR(equalizer.listenFrequency, 20.0, 1e-9) << "held at the range's end";
    Send(listen, Ev::kMouseMove, YPoint{300, 120});
    EXPECT_NEAR(equalizer.listenFrequency, 20000.0, 1e-6);

    // While listening the read-out shows the frequency; the band graph's rubber band follows
    // auto-listen.
    PaintItem(listen);
    EXPECT_TRUE(IsBlank());
    EXPECT_GT(editor->hintText.GetLength(), 0);
    EXPECT_NE(points.viewOptions & point_view_options::kRubberBand, 0);
    equalizer.autoListenEnabled = true;
    // The rubber-band flag follows auto-listen when the item is painted, so the paint has to come
    // before the check.
    PaintItem(listen);
    EXPECT_EQ(points.viewOptions & point_view_options::kRubberBand, 0);

    equalizer.needsUpdate = false;
    EXPECT_EQ(Send(listen, Ev::kLeftUp, YPoint{300, 120}), 1);
    EXPECT_FALSE(equalizer.listening);
    EXPECT_TRUE(equalizer.needsUpdate) << "the next Process rebuilds without listening";
    EXPECT_EQ(Send(listen, Ev::kLeftDown, YPoint{10, 10}), 1) << "with auto-listen a plain press listens";
}

TEST(EqMarkerGraphTest, MapsLogFrequenciesToPositionsAndBack)
{
    EqMarkerGraph marker;
    EXPECT_EQ(marker.form, YValueGraph::Form::Vertical);
    EXPECT_NEAR(marker.GetPosition(kBandXMin), 0.0, 1e-12);
    EXPECT_NEAR(marker.GetPosition(kBandXMax), 1.0, 1e-12);
    // Values are log10 of Hz, so 0.5 and 6.0 lie outside the band's range and are held at its
    // ends.
    EXPECT_EQ(marker.GetPosition(0.5), 0.0);
    EXPECT_EQ(marker.GetPosition(6.0), 1.0);
    EXPECT_NEAR(marker.GetValue(0.5), kBandXMin + 1.5, 1e-12);
    EXPECT_EQ(marker.GetValue(2.0), kBandXMax);
    EXPECT_EQ(marker.GetValueText(3.0), YString("1000 Hz"));
}

} // namespace eq_graph_overlays_test
} // namespace corvale
