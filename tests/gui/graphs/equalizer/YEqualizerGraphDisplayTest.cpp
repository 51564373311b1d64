/*
 * Drives a band handle with real X11 pointer, button and key input and checks the resulting band
 * values. Input travels through the X server and arrives later, so the test pumps events until the
 * graph's pointer record or the band shows the expected state before it goes on. Screen positions
 * come from the graph's own mapping, which has to be valid before they are computed.
 */
#include "gui/graphs/equalizer/YEqualizerGraph.h"

#include "eq/YIntegratedEqualizer.h"
#include "gui/graphs/YGraphEditor.h"

#include <gtest/gtest.h>

#include "gui/YX11TestInput.h"

#include <X11/keysym.h>

#include <cmath>

namespace corvale
{
namespace equalizer_graph_display_test
{

namespace cf = control_flags;

// A graph editor hosted at (600, 500) over the X11 service showing the band handles of a plain
// equalizer of two bands; XTest's mouse drags band 0.
class YEqualizerGraphX11Test : public test::YX11HostedWindowFixture
{
protected:
    void SetUp() override
    {
        YX11HostedWindowFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        equalizer.bandCount = 2;
        equalizer.SetBandCount(true);
        for (YEqualizerBand* band : equalizer.bands.Bands)
        {
            band->Enabled = true;
            band->Y = 0.0;
        }
        // X is log10 of the frequency: about 316 Hz and 6.3 kHz. The 1.3 decades between them keep
        // the two handles apart, so the press can only take band 0.
        equalizer.bands[0]->X = 2.5;
        equalizer.bands[1]->X = 3.8;
        window = new YControl(&root, YString("window"));
        PrepareWindow(window);
        editor = new YGraphEditor(window, YString("Graph"));
        editor->position = YPoint{0, 0};
        editor->size = YSize{240, 140};
        editor->SetFlag(cf::kSizePassSetsSize, false);
        editor->AddGraph(&graph, true);
    }
    YPoint ScreenOfBand(int32_t index) const
    {
        const YEqualizerBand& band = *equalizer.bands[index];
        // The mapping yields pixels within the window; the host's origin (600, 500) turns them
        // into screen coordinates.
        return YPoint{600 + int32_t(std::lround(graph.ToPixelX(band.X))),
                      500 + int32_t(std::lround(graph.ToPixelY(band.Y)))};
    }
    static void MoveTo(YPoint point) { test::MoveX11PointerTo(point.x, point.y); }
    // A button or key pressed this way stays down until the matching call with false.
    static void Button(bool down) { test::PressX11Button(down); }
    static void Control(bool down) { test::PressX11Key(XK_Control_L, down); }

    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YIntegratedEqualizer equalizer;
    YEqualizerGraph graph{equalizer};
};

TEST_F(YEqualizerGraphX11Test, TheMouseDragsABandAndAFineDragMovesItByAFractionOfTheRange)
{
    ASSERT_TRUE(OpenHosted());
    ASSERT_TRUE(Pump([&] { return graph.GetMapping().valid && !editor->plotRect.IsEmpty(); }));
    YEqualizerBand& band = *equalizer.bands[0];

    const YPoint start = ScreenOfBand(0);
    MoveTo(start);
    Button(true);
    ASSERT_TRUE(Pump([&] { return graph.GetPointer(0).pointIndex == 0; }));
    const YPoint to{start.x + 12, start.y - 8};
    MoveTo(to);
    ASSERT_TRUE(Pump([&] { return std::fabs(graph.ToPixelX(band.X) - (to.x - 600)) < 1.0; }));
    EXPECT_NEAR(graph.ToPixelY(band.Y), to.y - 500, 1.0);
    EXPECT_DOUBLE_EQ(band.AppliedY, band.Y) << "the edit is taken over for processing";
    Button(false);
    ASSERT_TRUE(Pump([&] { return graph.GetPointer(0).pointIndex == -1; }));
    EXPECT_EQ(equalizer.selectedBand, -1);

    // With Ctrl: 0.0005 of the range per pixel.
    const double x0 = band.X;
    // The pointer still rests at the first drag's end, within a pixel of the handle, so no move is
    // needed before pressing.
    Button(true);
    ASSERT_TRUE(Pump([&] { return graph.GetPointer(0).pointIndex == 0; }));
    // Ctrl goes down only once the press has been taken, so the press is a plain one and the
    // modifier acts on the move alone.
    Control(true);
    MoveTo(YPoint{to.x + 10, to.y});
    ASSERT_TRUE(Pump([&] { return band.X != x0; }));
    // 10 pixels * 3 decades * 0.0005 = 0.015 decades.
    EXPECT_NEAR(band.X - x0, 10 * 3.0 * 0.0005, 1e-9);
    Control(false);
    Button(false);
    ASSERT_TRUE(Pump([&] { return graph.GetPointer(0).pointIndex == -1; }));
}

} // namespace equalizer_graph_display_test
} // namespace corvale
