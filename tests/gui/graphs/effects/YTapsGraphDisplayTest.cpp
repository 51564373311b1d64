/*
 * Drags a tap with the X11 server's own pointer and checks that its time and level parameters
 * follow. SetUp builds the window, the graph editor and two taps; the test then opens the window,
 * turns tap values into screen positions and sends pointer input. That input arrives
 * asynchronously, so each step pumps events until the graph shows its effect before the next one
 * is sent.
 */
#include "gui/graphs/effects/YTapsGraph.h"

#include "gui/graphs/YGraphEditor.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YTapPoint.h"

#include <gtest/gtest.h>

#include "gui/YX11TestInput.h"

#include <cmath>

namespace corvale
{
namespace taps_graph_display_test
{

namespace cf = control_flags;

// A graph editor with its zoomers and labels in an editor-like window over the X11 service,
// hosted at (600, 500); its taps graph shows two taps that XTest's mouse drags.
class YTapsGraphX11Test : public test::YX11HostedWindowFixture
{
protected:
    void SetUp() override
    {
        YX11HostedWindowFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before root is used.
        if (HasFatalFailure())
            return;
        window = new YControl(&root, YString("window"));
        PrepareWindow(window);
        editor = new YGraphEditor(window, YString("Taps"));
        editor->position = YPoint{0, 0};
        editor->size = YSize{200, 120};
        editor->SetFlag(cf::kSizePassSetsSize, false);
        for (int32_t i = 0; i < 2; ++i)
        {
            times[i].property.SetRange(0.0, 1.0);
            levels[i].property.SetRange(-1.0, 1.0);
            records[i].x = &times[i];
            records[i].y = &levels[i];
        }
        times[0].property.Write(0.3);
        levels[0].property.Write(0.5);
        times[1].property.Write(0.7);
        levels[1].property.Write(-0.5);
        graph.SetPoints(records, 2);
        editor->AddGraph(&graph, true);
    }
    // The screen position of a tap.
    YPoint ScreenOf(double time, double level) const
    {
        return YPoint{600 + int32_t(std::lround(graph.ToPixelX(time))),
                      500 + int32_t(std::lround(graph.ToPixelY(level)))};
    }

    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YNumberParameter times[2];
    YNumberParameter levels[2];
    // The graph works on this array itself, as the press sets selected here, so it is declared
    // before graph and outlives it.
    YTapPoint records[2];
    YTapsGraph graph;
};

TEST_F(YTapsGraphX11Test, TheMouseDragsATapAndItsParametersFollow)
{
    ASSERT_TRUE(OpenHosted());
    ASSERT_TRUE(Pump([&] { return graph.GetMapping().valid && !editor->plotRect.IsEmpty(); }));

    const YPoint start = ScreenOf(0.3, 0.5);
    test::MoveX11PointerTo(start.x, start.y);
    test::PressX11Button(true);
    // Waits until the press has taken hold of tap 0; moving sooner could miss the drag.
    ASSERT_TRUE(Pump([&] { return graph.GetPointer(0).pointIndex == 0; }));
    EXPECT_EQ(records[0].selected, 1);
    const YPoint to{start.x + 20, start.y + 10};
    test::MoveX11PointerTo(to.x, to.y);
    // Screen x minus 600 is the window pixel; the time may differ from it by less than one pixel.
    ASSERT_TRUE(
        Pump([&] { return std::fabs(graph.ToPixelX(times[0].property.Get()) - (to.x - 600)) < 1.0; }));
    EXPECT_NEAR(graph.ToPixelY(levels[0].property.Get()), to.y - 500, 1.0);
    test::PressX11Button(false);
    ASSERT_TRUE(Pump([&] { return graph.GetPointer(0).pointIndex == -1; }));
    EXPECT_GT(times[0].property.Get(), 0.3);
    // Pixel y grows downwards, so moving 10 pixels down lowers the level.
    EXPECT_LT(levels[0].property.Get(), 0.5);
    // The other tap stayed where it was.
    EXPECT_EQ(times[1].property.Get(), 0.7);
    EXPECT_EQ(levels[1].property.Get(), -0.5);
}

} // namespace taps_graph_display_test
} // namespace corvale
