#include "gui/graphs/effects/YTapsGraph.h"

#include "gui/YGraphItemTestSupport.h"
#include "gui/graphs/effects/YTapsGraphView.h"
#include "gui/windows/YControlEvent.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YTapPoint.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace taps_graph_test
{

constexpr uint8_t kCtrl = YControlEvent::kControlKey;
constexpr uint8_t kAlt = YControlEvent::kAltKey;
constexpr uint8_t kShift = YControlEvent::kShiftKey;

// What a tap parameter heard: "edit T2", "gesture L0 press"...
struct YTapLog : YEventSubscriber
{
    std::vector<std::string> lines;
};

// Four tap records over time (0..1) and level (-1..1) parameters that stand in the plug-in's table
// (their changes go through the editor edit), in a plot of 101 x 101 pixels: time t at pixel
// x = 100 t, level l at y = 50 - 50 l. Handle radius 5 (hit reach 7).
class YTapsGraphTest : public test::YGraphItemFixture
{
protected:
    static constexpr int32_t kCount = 4;

    YTapsGraphTest() : YGraphItemFixture(101, 101)
    {
        for (int32_t i = 0; i < kCount; ++i)
        {
            times[i].property.SetRange(0.0, 1.0);
            levels[i].property.SetRange(-1.0, 1.0);
            Watch(times[i], 'T', i);
            Watch(levels[i], 'L', i);
            records[i].x = &times[i];
            records[i].y = &levels[i];
            records[i].colour = i < 2 ? 0xFF000080u : 0xFF008000u;
        }
        Place(0, 0.2, 0.5);
        Place(1, 0.5, 0.5);
        Place(2, 0.8, -0.5);
        Place(3, 0.9, 0.9);
        graph.SetPoints(records, kCount);
        graph.baseHandleRadius = 5;
        graph.handleRadius = 5;
        graph.changeEvent.Subscribe(&log, [this](const YPointGraphPayload& p) { Line("E3", p.index); });
        graph.selectEvent.Subscribe(&log, [this](const YPointGraphPayload& p) { Line("E0", p.index); });
        graph.pressEvent.Subscribe(&log, [this](const YPointGraphPayload& p) { Line("E5", p.index); });
        graph.enableEvent.Subscribe(&log, [this](const YPointGraphPayload& p) { Line("E4", p.index); });
        graph.clickEvent.Subscribe(&log, [this](const YPointGraphPayload& p) { Line("E1", p.index); });
        graph.typeMenuEvent.Subscribe(&log, [this](const YPointGraphPayload& p) { Line("E2", p.index); });
        editor->AddGraph(&graph, true);
    }
    ~YTapsGraphTest() override { log.UnsubscribeAll(); }

    void Watch(YNumberParameter& parameter, char axis, int32_t index)
    {
        parameter.Flags |= YParameter::kInTable;
        parameter.Flags &= ~YParameter::kImmediate;
        parameter.EditRequested.Subscribe(
            &log, [this, axis, index](const YParameterEventPayload&)
            { log.lines.push_back("edit " + std::string(1, axis) + std::to_string(index)); });
        parameter.GestureRequested.Subscribe(
            &log,
            [this, axis, index](const YParameterGesturePayload& p)
            {
                log.lines.push_back("gesture " + std::string(1, axis) + std::to_string(index) +
                                    (p.gesture == YParameterGesture::kPress ? " press" : " release"));
            });
    }
    void Line(const char* event, int32_t index)
    {
        log.lines.push_back(std::string(event) + " " + std::to_string(index));
    }
    void Place(int32_t index, double time, double level)
    {
        times[index].property.Write(time);
        levels[index].property.Write(level);
    }
    double Time(int32_t index) const { return times[index].property.Get(); }
    double Level(int32_t index) const { return levels[index].property.Get(); }
    // The pixel of a tap.
    static YPoint PixelOf(double time, double level)
    {
        return YPoint{int32_t(std::lround(time * 100.0)), int32_t(std::lround(50.0 - 50.0 * level))};
    }
    int32_t Send(int32_t kind, YPoint at, uint8_t modifiers = 0, int32_t touch = 0)
    {
        YControlEvent event;
        event.kind = kind;
        event.position = at;
        event.modifiers = modifiers;
        event.touch = touch;
        return graph.HandleEvent(*editor, event);
    }
    // Press at a point, move by (dx, dy) pixels, release; the log holds what the drag did.
    void Drag(YPoint from, int32_t dx, int32_t dy, uint8_t modifiers = 0)
    {
        Send(YControlEvent::kLeftDown, from, modifiers);
        log.lines.clear();
        Send(YControlEvent::kMouseMove, YPoint{from.x + dx, from.y + dy}, modifiers);
        Send(YControlEvent::kLeftUp, YPoint{from.x + dx, from.y + dy}, modifiers);
    }
    std::vector<bool> Selection() const
    {
        std::vector<bool> selected;
        for (const YTapPoint& record : records)
            selected.push_back(record.selected != 0);
        return selected;
    }
    // The channel of a colour blended at alpha over the black background.
    static int32_t Blended(uint32_t colour, int32_t shift, uint32_t alpha)
    {
        return int32_t(((colour >> shift) & 0xFFu) * alpha / 255u);
    }
    static int32_t Channel(uint32_t pixel, int32_t shift) { return int32_t((pixel >> shift) & 0xFFu); }

    YNumberParameter times[kCount];
    YNumberParameter levels[kCount];
    YTapPoint records[kCount];
    YTapLog log;
    YTapsGraph graph;
};

TEST_F(YTapsGraphTest, PaintsAStemFromTheZeroLineToADotInThePointsColour)
{
    records[3].enabled = 0;
    PaintItem(graph);
    // The test style: colour 1 white (alpha 255), metric 41 is 41: k = 255 x 42 / 256 = 41, and a
    // point of alpha 255 gets q = 256 x 41 / 256 = 41.
    const uint32_t q = 41;
    const uint32_t dot = At(22, 25);
    EXPECT_NEAR(Channel(dot, 0), Blended(0xFF000080u, 0, q), 1);
    EXPECT_EQ(Channel(dot, 8), 0);
    // The stem from the dot down to the zero line (y 50), one pixel wide, nothing below it.
    EXPECT_NEAR(Channel(At(20, 45), 0), Blended(0xFF000080u, 0, q), 1);
    EXPECT_NEAR(Channel(At(20, 50), 0), Blended(0xFF000080u, 0, q), 1);
    EXPECT_EQ(At(21, 45), kBackground);
    EXPECT_EQ(At(20, 55), kBackground);
    // A negative level's stem runs up from the dot to the zero line.
    EXPECT_NEAR(Channel(At(80, 60), 8), Blended(0xFF008000u, 8, q), 1);
    EXPECT_EQ(At(80, 45), kBackground);
    // A hidden tap is not drawn.
    EXPECT_EQ(At(90, 5), kBackground);
    EXPECT_EQ(At(90, 30), kBackground);
    EXPECT_EQ(graph.handleRadius, 5);

    // Two taps at one pixel: the lower index (blue) is painted over the higher (green); a
    // selected tap gets a ring from R to R + 8.
    Place(2, 0.5, 0.5);
    records[0].selected = 1;
    PaintItem(graph);
    EXPECT_GT(Channel(At(52, 25), 0), Channel(At(52, 25), 8)) << "set 0 above set 1";
    EXPECT_NE(At(20, 25 - 10), kBackground) << "in the ring";
    EXPECT_EQ(At(20, 25 - 14), kBackground) << "beyond the ring";
    EXPECT_EQ(At(50, 25 - 10), kBackground) << "no ring round an unselected tap";
    graph.viewOptions &= ~point_view_options::kHandles;
    PaintItem(graph);
    EXPECT_EQ(At(22, 25), kBackground) << "handles off: only the stems";
    EXPECT_NE(At(20, 30), kBackground);

    // The mouse's pressed tap gives the editor its read-out, placed at the tap.
    EXPECT_TRUE(editor->hintText.IsEmpty());
    Send(YControlEvent::kLeftDown, PixelOf(0.2, 0.5));
    PaintItem(graph);
    EXPECT_EQ(editor->hintText, editor->GetHintText(std::array<double, 2>{0.2, 0.5}.data()));
    EXPECT_EQ(editor->hintPosition, PixelOf(0.2, 0.5));
}

TEST_F(YTapsGraphTest, TheFirstEnabledTapWithinThreeHalvesOfTheRadiusIsHit)
{
    Place(2, 0.5, 0.5);
    EXPECT_EQ(graph.HitTest(PixelOf(0.5, 0.5)), 1) << "the lower index of two at one pixel";
    EXPECT_EQ(graph.HitTest(YPoint{20 + 7, 25 - 7}), 0);
    EXPECT_EQ(graph.HitTest(YPoint{20 + 8, 25}), -1);
    records[1].enabled = 0;
    EXPECT_EQ(graph.HitTest(PixelOf(0.5, 0.5)), 2) << "a hidden tap is not hit";

    EXPECT_EQ(graph.GetCursor(*editor, PixelOf(0.2, 0.5)), YTapsGraph::kPointCursor);
    EXPECT_EQ(graph.GetCursor(*editor, YPoint{5, 95}), -1);
    Send(YControlEvent::kLeftDown, PixelOf(0.2, 0.5));
    EXPECT_EQ(graph.GetCursor(*editor, YPoint{5, 95}), YTapsGraph::kDragCursor);
}

TEST_F(YTapsGraphTest, ClicksAndTheRubberBandSelect)
{
    // A click on an unselected tap makes it the only one: E1 (queued), E3, E5 and E0.
    records[3].selected = 1;
    EXPECT_EQ(Send(YControlEvent::kLeftDown, PixelOf(0.2, 0.5)), 1);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"E3 0", "E5 0", "E0 0"}));
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(log.lines.back(), "E1 0");
    Send(YControlEvent::kLeftUp, PixelOf(0.2, 0.5));

    // Shift toggles one tap; a click on a selected tap keeps the selection (and fires no E0).
    Send(YControlEvent::kLeftDown, PixelOf(0.5, 0.5), kShift);
    Send(YControlEvent::kLeftUp, PixelOf(0.5, 0.5), kShift);
    log.lines.clear();
    Send(YControlEvent::kLeftDown, PixelOf(0.2, 0.5));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"E3 0", "E5 0"}));
    Send(YControlEvent::kLeftUp, PixelOf(0.2, 0.5));
    Send(YControlEvent::kLeftDown, PixelOf(0.5, 0.5), kShift);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false, false}));
    Send(YControlEvent::kLeftUp, PixelOf(0.5, 0.5));

    // A press on empty space clears the selection and starts the band (not consumed); the band
    // takes hidden taps too.
    records[3].enabled = 0;
    EXPECT_EQ(Send(YControlEvent::kLeftDown, YPoint{40, 0}), 0);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(Send(YControlEvent::kMouseMove, YPoint{100, 40}), 1);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false, true}));
    Send(YControlEvent::kLeftUp, YPoint{100, 40});
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false, true})) << "the band's selection stays";
    // With a modifier held no band starts.
    Send(YControlEvent::kLeftDown, YPoint{40, 0}, kCtrl);
    EXPECT_EQ(Send(YControlEvent::kMouseMove, YPoint{100, 40}, kCtrl), 0);
}

TEST_F(YTapsGraphTest, DragsWithModifiers)
{
    struct Case
    {
        const char* what;
        uint8_t modifiers;
        int32_t dx, dy;
        double time, level;
    };
    const Case cases[] = {
        {"plain", 0, 10, -10, 0.6, 0.7},
        {"Shift keeps the time", kShift, 10, -10, 0.5, 0.7},
        {"Alt keeps the level", kAlt, 10, -10, 0.6, 0.5},
        {"Ctrl: 1/2000 of the window per pixel", kCtrl, 100, -20, 0.55, 0.52},
        {"held to the range", 0, 80, -80, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Place(1, 0.5, 0.5);
        Drag(PixelOf(0.5, 0.5), c.dx, c.dy, c.modifiers);
        EXPECT_NEAR(Time(1), c.time, 1e-9);
        EXPECT_NEAR(Level(1), c.level, 1e-9);
        EXPECT_EQ(Time(0), 0.2);
    }

    // Shift and Alt: the pressed tap's parameters are not written; the other selected ones are,
    // with their own values, and reported.
    Place(1, 0.5, 0.5);
    records[1].selected = records[2].selected = 1;
    Send(YControlEvent::kLeftDown, PixelOf(0.5, 0.5));
    log.lines.clear();
    Send(YControlEvent::kMouseMove, YPoint{60, 10}, kShift | kAlt);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"gesture T2 press", "edit T2", "gesture L2 press",
                                                   "edit L2", "E3 1", "E3 2"}));
    EXPECT_EQ(Time(2), 0.8);
    EXPECT_EQ(Level(2), -0.5);
}

TEST_F(YTapsGraphTest, AGroupMovesByWhatThePressedTapMovesAndFlattensAtTheEdges)
{
    // Pressed at 0.5, the other at 0.9, up by 0.2: 0.7 and 1.
    Place(0, 0.2, 0.5);
    Place(3, 0.9, 0.9);
    records[0].selected = records[3].selected = 1;
    Drag(PixelOf(0.2, 0.5), 0, -10);
    EXPECT_NEAR(Level(0), 0.7, 1e-9);
    EXPECT_EQ(Level(3), 1.0);
    EXPECT_NEAR(Time(3), 0.9, 1e-12);

    // Pressed at 0.9, the other at 0.5: the pressed one stops at 1 and the other moves only 0.1.
    Place(0, 0.2, 0.9);
    Place(3, 0.9, 0.5);
    Drag(PixelOf(0.2, 0.9), 0, -10);
    EXPECT_EQ(Level(0), 1.0);
    EXPECT_NEAR(Level(3), 0.6, 1e-9);

    // Hidden selected taps move with the group.
    records[3].enabled = 0;
    Place(0, 0.2, 0.0);
    Place(3, 0.9, 0.0);
    Drag(PixelOf(0.2, 0.0), -10, 0);
    EXPECT_NEAR(Time(0), 0.1, 1e-9);
    EXPECT_NEAR(Time(3), 0.8, 1e-9);
}

TEST_F(YTapsGraphTest, EveryStepIsAnEditorEditInsideOneHostGesturePerDrag)
{
    Send(YControlEvent::kLeftDown, PixelOf(0.5, 0.5));
    log.lines.clear();
    Send(YControlEvent::kMouseMove, YPoint{55, 20});
    Send(YControlEvent::kMouseMove, YPoint{60, 20});
    Send(YControlEvent::kLeftUp, YPoint{60, 20});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"gesture T1 press", "edit T1", "gesture L1 press",
                                                   "edit L1", "E3 1", "edit T1", "edit L1", "E3 1",
                                                   "gesture T1 release", "gesture L1 release"}));
    EXPECT_NEAR(Time(1), 0.6, 1e-9);
    EXPECT_NEAR(Level(1), 0.6, 1e-9);
    // What processing reads is left to the plug-in's edit path.
    EXPECT_EQ(times[1].GetApplied(), 0.0);

    // Out of the table the edit applies the value itself.
    times[1].Flags &= ~YParameter::kInTable;
    Drag(PixelOf(0.6, 0.6), 10, 0);
    EXPECT_NEAR(times[1].GetApplied(), 0.7, 1e-9);
}

TEST_F(YTapsGraphTest, RightClicksDoubleClicksAndForeignPointers)
{
    EXPECT_EQ(Send(YControlEvent::kRightDown, PixelOf(0.2, 0.5)), 1);
    EXPECT_EQ(Send(YControlEvent::kRightUp, PixelOf(0.2, 0.5)), 1);
    EXPECT_TRUE(log.lines.empty()) << "E2 is queued";
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"E2 0"}));
    log.lines.clear();
    Send(YControlEvent::kRightDown, PixelOf(0.2, 0.5));
    EXPECT_EQ(Send(YControlEvent::kRightUp, PixelOf(0.5, 0.5)), 1);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_TRUE(log.lines.empty()) << "released elsewhere";
    EXPECT_EQ(Send(YControlEvent::kRightDown, YPoint{5, 95}), 0);

    // A double click reports E4 and changes nothing.
    EXPECT_EQ(Send(YControlEvent::kLeftDoubleClick, PixelOf(0.8, -0.5)), 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"E4 2"}));
    EXPECT_EQ(Time(2), 0.8);
    EXPECT_EQ(Send(YControlEvent::kLeftDoubleClick, YPoint{5, 95}), 0);

    // Pointer numbers beyond the pointer records are ignored.
    log.lines.clear();
    for (const int32_t touch : {-1, YPointGraph::kPointerCount, 40})
    {
        EXPECT_EQ(Send(YControlEvent::kLeftDown, PixelOf(0.2, 0.5), 0, touch), 0) << touch;
        EXPECT_EQ(Send(YControlEvent::kMouseMove, YPoint{50, 50}, 0, touch), 0) << touch;
    }
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(Time(0), 0.2);

    // The reset ends a drag and its gestures without being consumed.
    Send(YControlEvent::kLeftDown, PixelOf(0.2, 0.5));
    Send(YControlEvent::kMouseMove, YPoint{30, 25});
    log.lines.clear();
    EXPECT_EQ(Send(YControlEvent::kFocusLost, YPoint{}), 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"gesture T0 release", "gesture L0 release"}));
    EXPECT_FALSE(graph.GetPointer(0).IsDragging());
}

TEST_F(YTapsGraphTest, TheGuisDisplayPartShowsTheRecordsInAnAttachedEditor)
{
    const YTapsGraphDisplayFactory before = SetTapsGraphDisplayFactory(nullptr);
    InstallTapsGraphViewFactory();
    std::unique_ptr<YTapsGraphDisplay> display(GetTapsGraphDisplayFactory()(records, kCount, 5));
    SetTapsGraphDisplayFactory(before);
    auto* view = dynamic_cast<YTapsGraphView*>(display.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetGraph().GetPoints(), records);
    EXPECT_EQ(view->GetGraph().baseHandleRadius, 5);

    // Without an editor the range and repaint steps do nothing.
    editor->RemoveGraph(&graph);
    view->SetTimeRange(0.25);
    view->Invalidate();
    EXPECT_EQ(editor->rangeX[1], 1.0);
    view->Attach(editor);
    EXPECT_EQ(view->GetGraph().editor, editor);
    view->SetTimeRange(0.25);
    EXPECT_EQ(editor->rangeX[0], 0.0);
    EXPECT_EQ(editor->rangeX[1], 0.25);
    // The item keeps its own range: the axis reads in seconds, the taps stay fractions.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    view->GetGraph().GetRange(x0, x1, y0, y1);
    EXPECT_EQ((std::vector<double>{x0, x1, y0, y1}), (std::vector<double>{0, 1, -1, 1}));
    display.reset();
    EXPECT_TRUE(editor->GetGraphs().IsEmpty());
}

} // namespace taps_graph_test
} // namespace corvale
