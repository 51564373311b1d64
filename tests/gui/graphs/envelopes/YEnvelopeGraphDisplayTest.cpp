#include "gui/graphs/envelopes/YEnvelopeGraph.h"

#include "dsp/envelopes/YEnvelopePoint.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/graphs/YGraphEditor.h"

#include <gtest/gtest.h>

#include "gui/YX11TestInput.h"

#include <X11/keysym.h>

#include <cmath>

namespace corvale
{
namespace envelope_graph_display_test
{

namespace cf = control_flags;

// A graph editor with its zoomers, labels and read-out filling an editor-like window over the X11
// service, hosted at (600, 500); its envelope graph edits three points with the mouse of XTest.
class YEnvelopeGraphX11Test : public test::YX11HostedWindowFixture
{
protected:
    void SetUp() override
    {
        YX11HostedWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        window = new YControl(&root, YString("window"));
        PrepareWindow(window);
        editor = new YGraphEditor(window, YString("Graph"));
        editor->position = YPoint{0, 0};
        editor->size = YSize{200, 120};
        editor->SetFlag(cf::kSizePassSetsSize, false);
        editor->flags |= graph_editor_flags::kMouseReadout;
        envelope.Reset(0.2, 0.8);
        envelope.GetPoints().InsertAt(1, new YEnvelopePoint(0.5, 0.5, 0.0));
        envelope.Update();
        graph.SetEnvelope(&envelope, false);
        editor->AddGraph(&graph, true);
    }
    // The screen position of an envelope point.
    YPoint ScreenOf(double x, double y) const
    {
        return YPoint{600 + int32_t(std::lround(graph.XToPixel(x))), 500 + int32_t(std::lround(graph.YToPixel(y)))};
    }
    static Display* XDisplayOf() { return static_cast<Display*>(platform::GetNativeDisplay()); }
    static void MoveTo(YPoint point) { test::MoveX11PointerTo(point.x, point.y); }
    static void Button(bool down) { test::PressX11Button(down); }
    static void Shift(bool down) { test::PressX11Key(XK_Shift_L, down); }
    static YPoint PointerOnScreen()
    {
        ::Window rootWindow = 0;
        ::Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned int mask = 0;
        XQueryPointer(XDisplayOf(), DefaultRootWindow(XDisplayOf()), &rootWindow, &child, &rootX, &rootY, &x, &y,
                      &mask);
        return YPoint{rootX, rootY};
    }

    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YEnvelope envelope;
    YEnvelopeGraph graph;
};

TEST_F(YEnvelopeGraphX11Test, TheMouseDragsAPointAndAFineDragPutsThePointerBack)
{
    ASSERT_TRUE(OpenHosted());
    ASSERT_TRUE(Pump([&] { return graph.HasMapping() && !editor->plotRect.IsEmpty(); }));
    ASSERT_EQ(envelope.GetPointCount(), 3);
    const YEnvelopePoint& middle = *envelope.GetPoint(1);

    // A plain drag: the point follows the pointer.
    const YPoint start = ScreenOf(0.5, 0.5);
    MoveTo(start);
    Button(true);
    ASSERT_TRUE(Pump([&] { return graph.GetPointer(0).Target == 1; }));
    const YPoint to{start.x + 12, start.y - 8};
    MoveTo(to);
    ASSERT_TRUE(Pump([&] { return std::fabs(graph.XToPixel(middle.x) - (to.x - 600)) < 1.0; }));
    EXPECT_NEAR(graph.YToPixel(middle.y), to.y - 500, 1.0);
    Button(false);
    ASSERT_TRUE(Pump([&] { return graph.GetPointer(0).Target == -1; }));

    // With Shift the point moves by a ten-thousandth of the view per pixel and the pointer is
    // warped back to where the drag started.
    const double x0 = middle.x;
    const double y0 = middle.y;
    Button(true);
    ASSERT_TRUE(Pump([&] { return graph.GetPointer(0).Target == 1; }));
    Shift(true);
    MoveTo(YPoint{to.x + 10, to.y});
    ASSERT_TRUE(Pump([&] { return middle.x != x0; }));
    EXPECT_NEAR(middle.x - x0, 10 * 0.0001, 1e-9);
    EXPECT_DOUBLE_EQ(middle.y, y0);
    ASSERT_TRUE(Pump([&] { return PointerOnScreen() == to; }));
    Shift(false);
    Button(false);
    ASSERT_TRUE(Pump([&] { return graph.GetPointer(0).Target == -1; }));
    EXPECT_NEAR(middle.x - x0, 10 * 0.0001, 1e-9);
}

} // namespace envelope_graph_display_test
} // namespace corvale
