#include "gui/graphs/equalizer/YEqualizerGraph.h"

#include "gui/YGraphItemTestSupport.h"
#include "gui/YPopupMenuScriptSupport.h"
#include "eq/YIntegratedEqualizer.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace equalizer_graph_test
{

using Ev = YControlEvent;

// An equalizer's band graph in a plot of 301 x 241 pixels: 100 pixels per decade from 20 Hz at
// x = 0, 5 pixels per dB from +24 dB at y = 0, so 2 kHz and 0 dB lie at (200, 120).
class YEqualizerGraphTest : public test::YGraphItemFixture
{
protected:
    explicit YEqualizerGraphTest(YEqualizerConfiguration configuration = YEqualizerConfiguration::Plain)
        : YGraphItemFixture(301, 241), equalizer(configuration), graph(Prepare())
    {
        editor->AddGraph(&graph, false);
        graph.changeEvent.Subscribe(&listener, [this](const YPointGraphPayload& p) { changes.push_back(p.index); });
        graph.enableEvent.Subscribe(&listener, [this](const YPointGraphPayload& p) { enables.push_back(p.index); });
        graph.selectEvent.Subscribe(&listener, [this](const YPointGraphPayload& p) { selects.push_back(p.index); });
    }
    YIntegratedEqualizer& Prepare()
    {
        equalizer.bandCount = 4;
        equalizer.SetBandCount(true);
        equalizer.Setup(2, 48000.0);
        // Bands at 100 Hz, 2 kHz, 200 Hz and 10 kHz, all at 0 dB (pixels 70, 200, 100, 270).
        const double xs[] = {2.0, std::log10(2000.0), std::log10(200.0), 4.0};
        for (int32_t i = 0; i < 4; ++i)
        {
            Band(i).X = xs[i];
            Band(i).Y = 0.0;
            Band(i).Enabled = true;
            Band(i).Selected = false;
        }
        return equalizer;
    }
    YEqualizerBand& Band(int32_t i) { return *equalizer.bands[i]; }
    int32_t Send(int32_t kind, YPoint at, uint8_t modifiers = 0, int32_t touch = 0, int32_t wheel = 0)
    {
        YControlEvent event;
        event.kind = kind;
        event.position = at;
        event.modifiers = modifiers;
        event.touch = touch;
        event.wheel = wheel;
        return graph.HandleEvent(*editor, event);
    }
    // Press at from, move to to (one step), release.
    void Drag(YPoint from, YPoint to, uint8_t modifiers = 0)
    {
        Send(Ev::kLeftDown, from, modifiers);
        Send(Ev::kMouseMove, to, modifiers);
        Send(Ev::kLeftUp, to, modifiers);
    }

    struct Listener : YEventSubscriber
    {
    } listener;
    std::vector<int32_t> changes;
    std::vector<int32_t> enables;
    std::vector<int32_t> selects;
    YIntegratedEqualizer equalizer;
    YEqualizerGraph graph;
};

TEST_F(YEqualizerGraphTest, PaintsHandlesAxesAndWidthTicksWherePart)
{
    for (int32_t i = 0; i < 4; ++i)
        Band(i).Enabled = i == 1;
    PaintItem(graph);
    EXPECT_NE(At(200, 120), kBackground) << "handle";
    EXPECT_NE(At(20, 120), kBackground) << "axis line from the left edge";
    EXPECT_EQ(At(296, 120), kBackground) << "no axis line to the right edge";
    EXPECT_NE(At(200, 2), kBackground) << "vertical axis line";
    // Default width: ticks at round(0.8746 * (58 - 18) + 18) = 53 pixels, 3 pixels high each way.
    EXPECT_NE(At(253, 117), kBackground);
    EXPECT_NE(At(147, 123), kBackground);
    EXPECT_EQ(At(253, 113), kBackground);
    // The disabled band at 100 Hz shows only its handle.
    EXPECT_NE(At(70, 120), kBackground);
    EXPECT_EQ(At(70, 60), kBackground);

    // The handle is the band's point colour at point alpha (a * (PointGraphAlpha + 1)) / 256 over
    // black (the test style answers every metric with its index).
    uint32_t style1 = 0;
    drawer.GetColor(style1, 1);
    const int32_t brightness = std::clamp<int32_t>(
        std::max({int32_t(style1 >> 16 & 0xFF), int32_t(style1 >> 8 & 0xFF), int32_t(style1 & 0xFF)}), 50, 200);
    const uint32_t point = YEqualizerGraph::GetPointColor(1, brightness, 255);
    const double alpha = double(((style1 >> 24) * (drawer.GetMetric(41) + 1)) / 256) / 255.0;
    EXPECT_NEAR(double(At(203, 123) & 0xFF), double(point & 0xFF) * alpha, 2.0);

    // Zero points paint nothing.
    equalizer.bandCount = 0;
    equalizer.bands.Bands.Clear();
    PaintItem(graph);
    EXPECT_TRUE(IsBlank());
}

TEST_F(YEqualizerGraphTest, PointColoursScaleToTheBrightnessAndRepeatEveryTenBands)
{
    EXPECT_EQ(YEqualizerGraph::GetPointColor(0, 200, 255), 0xFF6400C8u);
    EXPECT_EQ(YEqualizerGraph::GetPointColor(6, 50, 10), 0x0A320000u);
    for (const int32_t band : {10, 13, 27})
        EXPECT_EQ(YEqualizerGraph::GetPointColor(band, 120, 255), YEqualizerGraph::GetPointColor(band % 10, 120, 255));
}

TEST_F(YEqualizerGraphTest, LoadStateFillsTheExistingBandRecordsAndClampsThem)
{
    YXMLNode state(u"graph0");
    ASSERT_TRUE(graph.SaveState(state));
    YEqualizerBand* const first = &Band(0);
    Band(0).X = 3.0;
    Band(2).Y = 9.0;
    graph.LoadState(state);
    EXPECT_EQ(equalizer.bands.Count(), 4);
    EXPECT_EQ(&Band(0), first) << "the band parameters keep their records";
    EXPECT_DOUBLE_EQ(Band(0).X, 2.0);
    EXPECT_DOUBLE_EQ(Band(2).Y, 0.0);

    Band(1).X = 9.0;
    Band(1).Y = -90.0;
    YXMLNode wild(u"graph0");
    graph.SaveState(wild);
    graph.LoadState(wild);
    EXPECT_DOUBLE_EQ(Band(1).X, kBandXMax);
    EXPECT_DOUBLE_EQ(Band(1).Y, kBandYMin);
}

TEST_F(YEqualizerGraphTest, APressTakesTheEnabledOfOverlappingHandlesElseTheLaterDisabledOne)
{
    Band(2).X = Band(0).X;
    Band(0).Enabled = false;
    EXPECT_EQ(graph.FindPoint(YPoint{70, 120}), 2);
    Band(2).Enabled = false;
    EXPECT_EQ(graph.FindPoint(YPoint{70, 120}), 2);
    Band(0).Enabled = true;
    EXPECT_EQ(graph.FindPoint(YPoint{70, 120}), 0);
    // The reach is 3R/2 = 12 pixels on both axes.
    EXPECT_EQ(graph.FindPoint(YPoint{81, 108}), 0);
    EXPECT_EQ(graph.FindPoint(YPoint{82, 120}), -1);
}

TEST_F(YEqualizerGraphTest, DragModesFollowTheModifiers)
{
    struct Case
    {
        uint8_t keys;
        double dx;     // change of X
        double dy;     // change of Y
        double dwidth; // change of width
    };
    const double w = kDefaultBandWidth;
    // Moving 10 pixels right and 4 up.
    for (const Case c : {Case{0, 0.1, 4 * 0.2, 0.0}, Case{Ev::kShiftKey, 0.0, 0.8, 0.0},
                         Case{Ev::kAltKey, 0.1, 0.0, 0.0},
                         Case{Ev::kControlKey, 3.0 * 0.0005 * 10, 48.0 * 0.0005 * 4, 0.0},
                         // Alt+Shift: X follows the pointer, dragging up widens the band.
                         Case{Ev::kAltKey | Ev::kShiftKey, 0.1, 0.0, std::min(1.0, w + 4 * 0.005) - w}})
    {
        SCOPED_TRACE(int(c.keys));
        Prepare();
        changes.clear();
        Drag(YPoint{200, 120}, YPoint{210, 116}, c.keys);
        EXPECT_NEAR(Band(1).X - std::log10(2000.0), c.dx, 1e-9);
        EXPECT_NEAR(Band(1).Y, c.dy, 1e-9);
        EXPECT_NEAR(Band(1).Width - w, c.dwidth, 1e-9);
        EXPECT_FALSE(changes.empty());
        EXPECT_EQ(equalizer.selectedBand, -1) << "the release clears the selected band";
    }
    // A type without a width moves nothing in the Alt+Shift mode.
    Prepare();
    Band(1).type = kPlainLowPass6;
    Drag(YPoint{200, 120}, YPoint{210, 116}, Ev::kAltKey | Ev::kShiftKey);
    EXPECT_DOUBLE_EQ(Band(1).X, std::log10(2000.0));
}

TEST_F(YEqualizerGraphTest, GroupEditsMoveEveryMarkedBandAndClampEach)
{
    Band(0).Selected = true;
    Band(1).Selected = true;
    Drag(YPoint{200, 120}, YPoint{180, 100});
    EXPECT_NEAR(Band(0).X, 1.8, 1e-9);
    EXPECT_NEAR(Band(0).Y, 4.0, 1e-9);
    EXPECT_NEAR(Band(1).Y, 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(Band(2).Y, 0.0) << "unmarked bands stay";
    // A shift-press on a marked band unmarks it without a select event; on an unmarked one marks it.
    selects.clear();
    Send(Ev::kLeftDown, YPoint{180, 100}, Ev::kShiftKey);
    EXPECT_FALSE(Band(1).Selected);
    Send(Ev::kLeftUp, YPoint{180, 100});
    Send(Ev::kLeftDown, YPoint{100, 120}, Ev::kShiftKey);
    EXPECT_TRUE(Band(2).Selected);
    EXPECT_TRUE(Band(0).Selected);
    EXPECT_EQ(selects, (std::vector<int32_t>{2}));
    Send(Ev::kLeftUp, YPoint{100, 120});
    // Group edits clamp: dragging far left stops every band at 20 Hz.
    Drag(YPoint{100, 120}, YPoint{-250, 120});
    EXPECT_DOUBLE_EQ(Band(0).X, kBandXMin);
    EXPECT_DOUBLE_EQ(Band(2).X, kBandXMin);
}

TEST_F(YEqualizerGraphTest, WidthZonesWheelAndClicksReset)
{
    const double w = kDefaultBandWidth;
    PaintItem(graph);
    // A press right of the handle widens the band when moving right, 0.005 per pixel.
    Drag(YPoint{240, 120}, YPoint{250, 120});
    EXPECT_NEAR(Band(1).Width, std::min(1.0, w + 0.05), 1e-9);
    Band(1).Width = 0.5;
    Drag(YPoint{160, 120}, YPoint{150, 120});
    EXPECT_NEAR(Band(1).Width, 0.55, 1e-9);
    // One notch over the handle: 1 / (F - D) = 1/40; a small delta counts as one step.
    Band(1).Width = 0.5;
    EXPECT_EQ(Send(Ev::kWheel, YPoint{200, 120}, 0, 0, 120), 1);
    EXPECT_NEAR(Band(1).Width, 0.525, 1e-12);
    Send(Ev::kWheel, YPoint{200, 120}, Ev::kControlKey, 0, -30);
    EXPECT_NEAR(Band(1).Width, 0.5245, 1e-12);
    EXPECT_EQ(Send(Ev::kWheel, YPoint{200, 120}, Ev::kAltKey, 0, 120), 0) << "Alt leaves the wheel to the editor";
    // Double-click in the width zone resets the width; right press and release there too.
    EXPECT_EQ(Send(Ev::kLeftDoubleClick, YPoint{240, 120}), 1);
    EXPECT_DOUBLE_EQ(Band(1).Width, w);
    Band(1).Width = 0.1;
    Send(Ev::kRightDown, YPoint{240, 120});
    EXPECT_EQ(Send(Ev::kRightUp, YPoint{245, 120}), 1);
    EXPECT_DOUBLE_EQ(Band(1).Width, w);
}

TEST_F(YEqualizerGraphTest, ARightClickOnAPointOffersTheBandTypesAndSetsTheChosenOne)
{
    module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
    PaintItem(graph);
    Band(1).type = kPlainHighShelf;
    std::vector<YListItem*> rows;
    int32_t menus = 0;
    intptr_t choice = kPlainNotch;
    int32_t checked = kPlainHighShelf;
    fake->modalScript = [&](YControl* running) {
        ++menus;
        test::ChooseMenuValue(running, choice, &rows);
        ASSERT_EQ(rows.size(), 10u);
        for (int32_t i = 0; i < 10; ++i)
        {
            EXPECT_EQ(rows[size_t(i)]->caption.GetText(), YString(GetBandTypeNames(YEqualizerConfiguration::Plain).GetName(i)));
            EXPECT_EQ(rows[size_t(i)]->GetCheck(), i == checked ? 1 : 0);
        }
    };
    const auto rightClick = [&](YPoint at) {
        menus = 0;
        Send(Ev::kRightDown, at);
        EXPECT_EQ(Send(Ev::kRightUp, at), 1);
        EXPECT_EQ(menus, 0) << "the menu opens from the queue, not inside the click";
        GetGlobalEventQueue().ExecutePending();
    };
    rightClick(YPoint{201, 121});
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(Band(1).type, kPlainNotch);
    EXPECT_EQ(changes, std::vector<int32_t>{1});
    EXPECT_TRUE(equalizer.needsUpdate);

    // Closed without a choice, or the current type chosen again: nothing changes or reports.
    for (const intptr_t again : {intptr_t(-5), intptr_t(kPlainNotch)})
    {
        SCOPED_TRACE(again);
        changes.clear();
        choice = again;
        checked = kPlainNotch;
        rightClick(YPoint{200, 120});
        EXPECT_EQ(menus, 1);
        EXPECT_EQ(Band(1).type, kPlainNotch);
        EXPECT_TRUE(changes.empty());
    }
    // A band that has gone before the queue runs opens no menu.
    menus = 0;
    Send(Ev::kRightDown, YPoint{270, 120});
    Send(Ev::kRightUp, YPoint{270, 120});
    equalizer.bandCount = 0;
    equalizer.bands.Bands.Clear();
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(menus, 0);
    fake->modalScript = nullptr;
}

TEST_F(YEqualizerGraphTest, DoubleClicksSwitchBandsAndBringTheNearestDisabledOneBack)
{
    EXPECT_EQ(Send(Ev::kLeftDoubleClick, YPoint{200, 120}), 1);
    EXPECT_FALSE(Band(1).Enabled);
    EXPECT_EQ(enables, (std::vector<int32_t>{1}));
    Band(3).Enabled = false;
    Band(1).Width = 0.2;
    // Empty space at 1 kHz, +6 dB: band 1 (2 kHz) is the nearest disabled one.
    const YPoint at{170, 90};
    EXPECT_EQ(Send(Ev::kLeftDoubleClick, at), 1);
    EXPECT_TRUE(Band(1).Enabled);
    EXPECT_NEAR(Band(1).X, std::log10(20.0) + 1.7, 1e-9);
    EXPECT_NEAR(Band(1).Y, 6.0, 1e-9);
    EXPECT_DOUBLE_EQ(Band(1).Width, kDefaultBandWidth) << "the band's other settings are reset";
    Send(Ev::kMouseMove, YPoint{180, 90});
    EXPECT_NEAR(Band(1).X, std::log10(20.0) + 1.8, 1e-9) << "the new point follows the pointer at once";
    Send(Ev::kLeftUp, YPoint{180, 90});
    Band(3).Enabled = true;
    EXPECT_EQ(Send(Ev::kLeftDoubleClick, YPoint{20, 20}), 0) << "with every band enabled";
}

TEST_F(YEqualizerGraphTest, TheRubberBandFocusLossAndForeignPointersLeaveBandsAlone)
{
    // A press in empty space starts the rubber band; it marks the enabled bands it covers.
    Band(2).Enabled = false;
    EXPECT_EQ(Send(Ev::kLeftDown, YPoint{50, 100}), 0);
    Send(Ev::kMouseMove, YPoint{210, 140});
    EXPECT_TRUE(Band(0).Selected);
    EXPECT_TRUE(Band(1).Selected);
    EXPECT_FALSE(Band(2).Selected);
    Send(Ev::kLeftUp, YPoint{210, 140});
    // With a modifier the press only clears the selection.
    Send(Ev::kLeftDown, YPoint{50, 100}, Ev::kControlKey);
    EXPECT_FALSE(graph.GetPointer(0).rectangle);
    EXPECT_EQ(graph.CountSelected(), 0);
    Send(Ev::kLeftUp, YPoint{50, 100});

    // Losing the focus ends a drag: later moves change nothing, the release still reports.
    Send(Ev::kLeftDown, YPoint{200, 120});
    changes.clear();
    Send(Ev::kFocusLost, YPoint{});
    Send(Ev::kMouseMove, YPoint{150, 120});
    EXPECT_DOUBLE_EQ(Band(1).X, std::log10(2000.0));
    Send(Ev::kLeftUp, YPoint{150, 120});
    EXPECT_EQ(changes, (std::vector<int32_t>{1}));
    EXPECT_EQ(equalizer.selectedBand, -1);

    // Pointer numbers beyond the pointer records are ignored.
    for (const int32_t touch : {15, 99, -2})
    {
        EXPECT_EQ(Send(Ev::kLeftDown, YPoint{200, 120}, 0, touch), 0);
        EXPECT_EQ(Send(Ev::kMouseMove, YPoint{100, 60}, 0, touch), 0);
    }
    EXPECT_DOUBLE_EQ(Band(1).X, std::log10(2000.0));
    // A touch contact drags with its own state.
    Send(Ev::kLeftDown, YPoint{200, 120}, 0, 3);
    Send(Ev::kMouseMove, YPoint{190, 120}, 0, 3);
    EXPECT_NEAR(Band(1).X, std::log10(2000.0) - 0.1, 1e-9);
    EXPECT_FALSE(graph.GetPointer(0).IsDragging());
}

TEST_F(YEqualizerGraphTest, CursorAndHelpLines)
{
    EXPECT_EQ(graph.GetCursor(*editor, YPoint{200, 120}), YEqualizerGraph::kCursorMove);
    EXPECT_EQ(graph.GetCursor(*editor, YPoint{240, 120}), YEqualizerGraph::kCursorHorizontal);
    EXPECT_EQ(graph.GetCursor(*editor, YPoint{200, 20}), -1);
    Send(Ev::kLeftDown, YPoint{200, 120});
    EXPECT_EQ(graph.GetCursor(*editor, YPoint{20, 20}), YEqualizerGraph::kCursorHidden);
    YXMLNode help(u"help");
    graph.BuildHelp(help);
    EXPECT_EQ(help.GetSubItemCount(), 5);
}

class YDynamicEqualizerGraphTest : public YEqualizerGraphTest
{
protected:
    YDynamicEqualizerGraphTest() : YEqualizerGraphTest(YEqualizerConfiguration::Dynamic) {}
};

TEST_F(YDynamicEqualizerGraphTest, GainMarksSitOnTheSideOfTheDepthAndDragUpwards)
{
    EXPECT_EQ(graph.markOptions, 0x7F);
    for (int32_t i = 0; i < 4; ++i)
        Band(i).Enabled = i == 1;
    Band(1).Dynamics.Enabled = true;
    Band(1).Dynamics.Depth = 24.0;
    PaintItem(graph);
    EXPECT_NE(At(203, 120 - 58), kBackground) << "one mark above at F";
    EXPECT_EQ(At(203, 120 + 58), kBackground);
    Band(1).Dynamics.Depth = 0.0;
    PaintItem(graph);
    EXPECT_NE(At(203, 120 - 18), kBackground);
    EXPECT_NE(At(203, 120 + 18), kBackground);
    // 0.24 dB per pixel, up raises, held within -24 .. +24.
    Drag(YPoint{200, 90}, YPoint{200, 80});
    EXPECT_NEAR(Band(1).Dynamics.Depth, 2.4, 1e-9);
    Drag(YPoint{200, 90}, YPoint{200, 400});
    EXPECT_DOUBLE_EQ(Band(1).Dynamics.Depth, -24.0);
    EXPECT_EQ(graph.FormatDynamicGain(Band(1)), YString("Dynamic gain -24.00 dB"));
    Band(1).type = kDynamicBandShelfHO;
    Band(1).Width = 0.5;
    EXPECT_EQ(graph.FormatBandWidth(Band(1)), YString("Q 50.0%"));
    Band(1).type = kDynamicNotch;
    EXPECT_EQ(graph.FindDynamicGainMark(*editor, YPoint{200, 90}, nullptr), -1);
}

TEST(YEqualizerGraphTexts, WidthTexts)
{
    EXPECT_EQ(YEqualizerGraph::FormatBandQ(kDefaultBandWidth), YString("0.71"));
    EXPECT_EQ(YEqualizerGraph::FormatBandQ(0.0), YString("20.00"));
}

} // namespace equalizer_graph_test
} // namespace corvale
