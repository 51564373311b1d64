/*
 * Checks a graph editor's plot margins, coordinate maps, zoom gestures, item order, help, stored
 * state and painted pixels. The fixture hangs the editor under a window, sets its client rectangle
 * by hand and mostly sends events straight to it, while a probe item logs the paints, events and
 * resets it receives. The view is read from two zoomers, so a test that sets them without
 * notification has to call ReadZoomers before it looks at the view. The painting tests extend the
 * same fixture and render into a 300 x 200 bitmap. GPU settings are shared state that teardown
 * resets.
 */
#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "core/threads/YLockable.h"
#include "dsp/analysis/YGraphRange.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/YGraph.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/YGraphMapping.h"
#include "gui/scales/YScale.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/containers/YZoomer.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YControlEvent.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace corvale
{
namespace graph_editor_test
{

namespace gef = graph_editor_flags;
namespace vk = virtual_keys;
using test::YControlBehaviourFixture;

constexpr uint8_t kAlt = YControlEvent::kAltKey;
constexpr uint8_t kCtrl = YControlEvent::kControlKey;
constexpr uint8_t kShift = YControlEvent::kShiftKey;

// Narrows each UTF-16 unit to one char, so the result is faithful for ASCII text only; a unit
// above 0xFF would lose its high byte.
std::string Plain(const YString& text)
{
    std::string plain;
    for (char16_t unit : text.ToU16String())
        plain.push_back(char(unit));
    return plain;
}

// An item that logs what the editor asks of it, maps through the editor's view and paints one
// opaque pixel at its value (0.5, 0.5).
class YProbeGraph : public YGraph
{
public:
    // The log is borrowed and may be null, in which case nothing is recorded. Several probes can
    // share one log, which is how the tests see the order of calls across items; it has to outlive
    // the probes that write to it.
    explicit YProbeGraph(const char* label, std::vector<std::string>* sharedLog = nullptr)
        : text(label), log(sharedLog)
    {
    }

    // Four distinct limits far from the editor's default 0 to 1, so a range taken over by AddGraph
    // can be told from an untouched one.
    void GetRange(double& x0, double& x1, double& y0, double& y1) override
    {
        x0 = -10.0;
        x1 = 10.0;
        y0 = 100.0;
        y1 = 200.0;
    }
    void Paint(YGraphEditor&, YDrawer& drawer) override
    {
        // Logged before the mapping is checked, so the log shows that the editor asked for a paint
        // even when nothing could be drawn.
        Log("paint");
        if (!mapping.valid)
            return;
        const YPoint at{int32_t(std::lround(mapping.ToPixelX(0.5))), int32_t(std::lround(mapping.ToPixelY(0.5)))};
        // Rectangles include both corners, so equal corners fill exactly one pixel.
        drawer.FillRectangle(YRect{at.x, at.y, at.x, at.y}, 0xFFFF00FFu, 12);
    }
    int32_t HandleEvent(YGraphEditor&, YControlEvent& event) override
    {
        // The numeric kind goes into the log; a kLeftDown shows up as "event0" in the
        // expectations.
        Log("event" + std::to_string(event.kind));
        lastPoint = event.position;
        // Without a valid mapping the event is declined whatever consume says, since a pixel
        // position could not be turned into a value.
        return mapping.valid ? consume : 0;
    }
    int32_t GetCursor(YGraphEditor&, YPoint) override { return cursor; }
    void BuildHelp(YXMLNode& help) override
    {
        help.SetAttribute(YHashedName("controlname"), YVariant(YString(text.c_str())));
        help.AddSubItem(YTextRef::FromBytes("controlitem"))->SetValue(YVariant(YString("drag it")));
    }
    void ResetState(YGraphEditor&) override { Log("reset"); }
    void UpdateMapping(YGraphEditor& owner) override
    {
        // Passes the item's own flags and limits along with the editor's view, so each axis
        // follows the zoom only if the item's flags ask for it.
        ComputeGraphMapping(mapping, owner, flags, minX, maxX, minY, maxY);
    }
    bool SaveState(YXMLNode& node) override
    {
        node.SetAttribute(YHashedName("probe"), YVariant(YString(text.c_str())));
        return true;
    }
    void LoadState(YXMLNode& node) override
    {
        // Keeps the length of the stored text, not the text. Labels of different lengths, such as
        // "aa" and "bbbb", then reveal an item that was handed its neighbour's element.
        if (const YXMLAttribute* found = node.FindAttribute(YHashedName("probe")))
            loaded = found->GetValue().GetString().ToU16String().size();
    }

    void Log(const std::string& what)
    {
        if (log != nullptr)
            log->push_back(text + ":" + what);
    }

    std::string text;
    std::vector<std::string>* log;
    YGraphMapping mapping;
    // The answer to HandleEvent while the mapping is valid: 1 takes the event and ends its way
    // through the items, 0 lets it go on to the next one.
    int32_t consume = 1;
    // A value of -1 means the item has no cursor of its own, and the editor chooses one.
    int32_t cursor = -1;
    YPoint lastPoint;
    size_t loaded = 0;
};

// A graph editor under the fixture's window, laid out by hand: its client rectangle is
// 0..299 x 0..199, its window origin (0, 0), the test style at scale 1.
class YGraphEditorTest : public YControlBehaviourFixture
{
protected:
    YGraphEditorTest()
    {
        // Created with new as a child of the window and not deleted by the fixture: closing the
        // window takes the editor down.
        editor = new YGraphEditor(window, YString("Graph"));
        Place(YRect{0, 0, 299, 199});
    }
    ~YGraphEditorTest() override
    {
        // Tests switch enableOpenGL in settings that outlive the fixture, so they go back to their
        // defaults before the next test. CloseWindow may run a second time here, because one test
        // already closes the window in its body.
        ResetGPUSettings();
        CloseWindow();
    }
    // Stands in for a layout pass: the client rectangle is written directly, and UpdatePlotArea
    // then derives the plot, frame and item rectangles from it and the current flags. Call it
    // again after a change of flags if the margins are meant to follow.
    void Place(const YRect& client)
    {
        editor->clientRect = client;
        editor->UpdatePlotArea();
    }
    // Calls the editor's handler directly, without the window's dispatch, and returns its answer,
    // 1 for a handled event. Mind the order of the arguments: modifiers come before wheel and key
    // here, while Event takes the key first.
    int32_t Send(int32_t kind, YPoint at, uint8_t modifiers = 0, int32_t wheel = 0, int32_t key = 0)
    {
        YControlEvent event = Event(editor, kind, at, key, modifiers);
        event.wheel = wheel;
        return editor->HandleEvent(event);
    }
    // Rounds exactly as the probe does when it paints, so the pixel checked is the pixel drawn.
    YPoint PlotPoint(double vx, double vy) const
    {
        return YPoint{int32_t(std::lround(editor->PixelX(vx))), int32_t(std::lround(editor->PixelY(vy)))};
    }
    void ExpectView(double minX, double maxX, double minY, double maxY) const
    {
        EXPECT_NEAR(editor->GetViewMinX(), minX, 1e-9);
        EXPECT_NEAR(editor->GetViewMaxX(), maxX, 1e-9);
        EXPECT_NEAR(editor->GetViewMinY(), minY, 1e-9);
        EXPECT_NEAR(editor->GetViewMaxY(), maxY, 1e-9);
    }
    // Zooms both zoomers to a window (without notification) and reads them back.
    void Zoom(double x, double width, double y, double height)
    {
        // The vertical zoomer counts from the top, so y and height give the view 1 - y - height to
        // 1 - y: Zoom(0.5, 0.25, 0.5, 0.25) shows x 0.5 to 0.75 but y 0.25 to 0.5. Because SetView
        // does not notify, the editor keeps its old view until ReadZoomers runs.
        editor->GetZoomerX()->SetView(0.0, 1.0, x, width, false);
        editor->GetZoomerY()->SetView(0.0, 1.0, y, height, false);
        editor->ReadZoomers();
    }

    YGraphEditor* editor = nullptr;
};

// --- Plot area, own size and coordinate maps -----------------------------------------------------

TEST_F(YGraphEditorTest, PlotAreaAndOwnSizeFollowLabelsAxisLinesAndTheStyleScale)
{
    // Label bands grow with the style scale, the 5-pixel margins do not. The left margin is 5 + 36
    // x scale, that is 41 or 77, and the bottom one 5 + 12 x scale, 17 or 29. The own size adds
    // the minimum label spacings, 60 and 30, to the margins on both sides.
    struct Case
    {
        uint32_t flags;
        double scale;
        YRect plot;
        int32_t width, height;
    };
    const Case cases[] = {
        // Neither labels nor axis lines: no margins at all.
        {gef::kShowZoomerX | gef::kXGrid, 1.0, {0, 0, 299, 199}, 60, 30},
        // The default: x and left labels, axis lines.
        {gef::kDefault, 1.0, {41, 5, 294, 182}, 41 + 5 + 60, 5 + 17 + 30},
        {gef::kDefault, 2.0, {77, 5, 294, 170}, 77 + 5 + 60, 5 + 29 + 30},
        // Axis lines alone keep the 5-pixel margins.
        {gef::kAxisLines, 1.0, {5, 5, 294, 194}, 70, 40},
        // Right labels instead of left ones.
        {gef::kXLabels | gef::kY2Labels, 1.0, {5, 5, 258, 182}, 5 + 41 + 60, 5 + 17 + 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " scale " << c.scale);
        style.scale = c.scale;
        editor->flags = c.flags;
        Place(YRect{0, 0, 299, 199});
        EXPECT_EQ(editor->plotRect, c.plot);
        EXPECT_EQ(editor->frameRect, (YRect{c.plot.left - 2, c.plot.top - 2, c.plot.right + 2, c.plot.bottom + 2}));
        // The item area reaches past the plot to the client rectangle's top and right edges, but
        // stops at the frame on the left and at the bottom, where the axis labels stand.
        EXPECT_EQ(editor->itemArea, (YRect{c.plot.left - 2, 0, 299, c.plot.bottom + 2}));
        int32_t w = 0, h = 0;
        editor->ComputeOwnSize(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // An item that needs more than the label spacing widens the own size.
    struct YWideGraph : YGraph
    {
        // Wider than the spacing of 60 but lower than the spacing of 30, so the result 200 x 30
        // shows that each direction takes its own maximum.
        void GetOwnSize(int32_t& width, int32_t& height, YGraphEditor&) override
        {
            width = 200;
            height = 10;
        }
    } wide;
    editor->flags = 0;
    editor->AddGraph(&wide, false);
    int32_t w = 0, h = 0;
    editor->ComputeOwnSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 30);
    // The last case left the right edge at 258. The flags were cleared without another Place, so
    // 299 depends on the calls above laying out the plot again.
    EXPECT_EQ(editor->plotRect.right, 299) << "adding an item keeps the plot";
}

TEST_F(YGraphEditorTest, CoordinateMapsRunBetweenPixelsViewUnitsAndValues)
{
    // Flags of 0 remove the margins, so the plot equals the client rectangle and pixel numbers are
    // easy to convert: 100 column steps and 50 row steps.
    editor->flags = 0;
    Place(YRect{0, 0, 100, 50});
    Zoom(0.2, 0.4, 0.0, 0.5); // x 0.2 .. 0.6, y 0.5 .. 1
    ExpectView(0.2, 0.6, 0.5, 1.0);
    struct Case
    {
        double px, py, vx, vy;
    };
    // Rows count downwards while the view counts upwards. For the last case, x is 0.2 + 0.4 x 25 /
    // 100 = 0.3 and y is 1 - 0.5 x 10 / 50 = 0.9.
    for (const Case& c : {Case{0, 50, 0.2, 0.5}, Case{100, 0, 0.6, 1.0}, Case{50, 25, 0.4, 0.75}, Case{25, 10, 0.3, 0.9}})
    {
        EXPECT_NEAR(editor->ViewX(c.px), c.vx, 1e-12);
        EXPECT_NEAR(editor->ViewY(c.py), c.vy, 1e-12);
        EXPECT_NEAR(editor->PixelX(c.vx), c.px, 1e-9);
        EXPECT_NEAR(editor->PixelY(c.vy), c.py, 1e-9);
    }
    editor->rangeX[0] = -10.0;
    editor->rangeX[1] = 10.0;
    editor->rangeY2[0] = 100.0;
    editor->rangeY2[1] = 300.0;
    // View units run linearly over the value range: -10 + 20 x 0.25 = -5. rangeY was left at 0 to
    // 1, so ValueY returns its argument, and rangeY2 is read separately: 100 + 200 x 0.5 = 200.
    EXPECT_DOUBLE_EQ(editor->ValueX(0.25), -5.0);
    EXPECT_DOUBLE_EQ(editor->ValueY(0.25), 0.25);
    EXPECT_DOUBLE_EQ(editor->ValueY2(0.5), 200.0);
    // A plot of one column or row maps every pixel to the view's start, never to NaN.
    Place(YRect{10, 10, 10, 10});
    EXPECT_DOUBLE_EQ(editor->ViewX(10), 0.2);
    EXPECT_DOUBLE_EQ(editor->ViewY(3), 0.5);
}

TEST_F(YGraphEditorTest, LaidOutInAWindowTheZoomersTakeTheBottomAndRightAndTheWindowsEventsReachTheView)
{
    // Unlike the tests that use Place, this one lets the window lay out the editor, so the
    // expected rectangles come from the real sizes of the zoomers.
    YControl::SetClientControl(window, editor);
    OpenWindow();
    YZoomer* zx = editor->GetZoomerX();
    YZoomer* zy = editor->GetZoomerY();
    ASSERT_TRUE(zx->IsVisible() && zy->IsVisible());
    const YRect c = editor->clientRect;
    const YSize size = editor->GetEffectiveSize();
    // The zoomers stand below and right of the client rectangle, which the plot lies in.
    EXPECT_GT(zx->size.height, 0);
    EXPECT_GT(zy->size.width, 0);
    // The -1 is there because rectangles hold their last row and column: a height of h ends at row
    // h - 1.
    EXPECT_EQ(c.bottom, size.height - 1 - zx->size.height) << "the bottom row holds the horizontal zoomer";
    EXPECT_EQ(c.right, size.width - 1 - zy->size.width) << "the right column holds the vertical zoomer";
    EXPECT_EQ(editor->plotRect, (YRect{c.left + 41, c.top + 5, c.right - 5, c.bottom - 17}));

    // In software drawing an own-control item's control covers the item area through re-layouts.
    GetGPUSettings().enableOpenGL = 0;
    YProbeGraph own("own");
    own.flags |= graph_flags::kOwnControl;
    editor->AddGraph(&own, false);
    ASSERT_NE(own.itemControl, nullptr);
    // A second layout pass, to see that the item's control is placed again along with the editor
    // and not just once when it was created.
    window->LayoutWindow();
    const YRect area = editor->itemArea;
    EXPECT_EQ(own.itemControl->GetEffectiveSize(), (YSize{area.right - area.left + 1, area.bottom - area.top + 1}));
    EXPECT_EQ(own.itemControl->windowOrigin,
              (YPoint{editor->windowOrigin.x + area.left, editor->windowOrigin.y + area.top}));
    editor->RemoveGraph(&own);

    // A wheel notch over the plot through the window's dispatch zooms both axes.
    const YRect p = editor->plotRect;
    YControlEvent wheel = Event(window, YControlEvent::kWheel,
                                YPoint{editor->windowOrigin.x + (p.left + p.right) / 2,
                                       editor->windowOrigin.y + (p.top + p.bottom) / 2});
    // 120 is one full notch, which shrinks the visible span to 0.8 of what it was.
    wheel.wheel = 120;
    window->DispatchEvent(wheel);
    EXPECT_NEAR(editor->GetViewMaxX() - editor->GetViewMinX(), 0.8, 1e-12);
    EXPECT_NEAR(editor->GetViewMaxY() - editor->GetViewMinY(), 0.8, 1e-12);
    // The zoomer must hold the new size too; if only the editor's view changed, the next
    // ReadZoomers would undo the zoom.
    EXPECT_NEAR(zx->GetSize(), 0.8, 1e-12);

    // Hiding the zoomers gives their room and the label margins back to the plot.
    editor->HideZoomers();
    EXPECT_EQ(editor->flags & (gef::kShowZoomerX | gef::kShowZoomerY | gef::kXLabels | gef::kYLabels | gef::kAxisLines),
              0u);
    EXPECT_FALSE(zx->IsVisible());
    EXPECT_FALSE(zy->IsVisible());
    // HideZoomers clears the flags and hides the controls, but the freed room reaches the client
    // rectangle only with the next layout.
    window->LayoutWindow();
    EXPECT_EQ(editor->plotRect, editor->clientRect);
    EXPECT_EQ(editor->clientRect.bottom, editor->GetEffectiveSize().height - 1);
}

// --- The value mapping of items --------------------------------------------------------------------

TEST(YGraphMappingTest, TheViewWindowAppliesOnlyToTheAxesThatFollowIt)
{
    // A fresh view shows 0 to 1 on both axes, which is why following it makes no difference until
    // the window is narrowed below.
    YGraphView view;
    view.plot = YRect{10, 20, 110, 70}; // 100 columns, 50 rows
    YGraphMapping plain;
    ASSERT_TRUE(ComputeGraphMapping(plain, view, 0, -1.0, 1.0, 0.0, 10.0));
    // The whole view with the flags set maps like no flags.
    YGraphMapping followed;
    ASSERT_TRUE(ComputeGraphMapping(followed, view, graph_flags::kFollowViewX | graph_flags::kFollowViewY, -1.0, 1.0,
                                    0.0, 10.0));
    for (const double v : {-1.0, -0.25, 0.0, 1.0})
        EXPECT_DOUBLE_EQ(plain.ToPixelX(v), followed.ToPixelX(v));
    EXPECT_DOUBLE_EQ(plain.ToPixelX(-1.0), 10.0);
    EXPECT_DOUBLE_EQ(plain.ToPixelX(1.0), 110.0);
    EXPECT_DOUBLE_EQ(plain.ToPixelY(0.0), 70.0);
    EXPECT_DOUBLE_EQ(plain.ToPixelY(10.0), 20.0);
    // 50 row steps over a range of 10 give 5 pixels a unit, negative because larger values lie
    // higher up. reciprocalX is 1 / (1 - -1) = 0.5, taken from the value range and not from the
    // pixels.
    EXPECT_DOUBLE_EQ(plain.scaleY, -5.0);
    EXPECT_DOUBLE_EQ(plain.inverseScaleY, -0.2);
    EXPECT_DOUBLE_EQ(plain.reciprocalX, 0.5);

    // Zoomed: x shows 0.25 .. 0.75 of its range, y 0.5 .. 1; the copies of the ranges stay.
    view.minX = 0.25;
    view.maxX = 0.75;
    view.minY = 0.5;
    view.maxY = 1.0;
    struct Case
    {
        uint8_t flags;
        double x0Pixel, x1Pixel, y5Pixel;
    };
    // Following x, the window 0.25 to 0.75 doubles the scale: value -1 is at 0 in the view and
    // lands at 10 + 100 x (0 - 0.25) / 0.5 = -40, value 1 at 160. Following y, value 5 is at 0.5,
    // the lower end of the window, and so on the bottom row 70.
    for (const Case& c : {Case{0, 10.0, 110.0, 45.0}, Case{graph_flags::kFollowViewX, -40.0, 160.0, 45.0},
                          Case{graph_flags::kFollowViewY, 10.0, 110.0, 70.0}})
    {
        YGraphMapping m;
        ASSERT_TRUE(ComputeGraphMapping(m, view, c.flags, -1.0, 1.0, 0.0, 10.0));
        EXPECT_DOUBLE_EQ(m.ToPixelX(-1.0), c.x0Pixel) << int(c.flags);
        EXPECT_DOUBLE_EQ(m.ToPixelX(1.0), c.x1Pixel) << int(c.flags);
        EXPECT_DOUBLE_EQ(m.ToPixelY(5.0), c.y5Pixel) << int(c.flags);
        // The inverse has to hold under zoom as well, since items use it to turn a mouse position
        // back into a value.
        EXPECT_DOUBLE_EQ(m.ToValueX(m.ToPixelX(0.3)), 0.3);
        EXPECT_DOUBLE_EQ(m.minX, -1.0);
        EXPECT_DOUBLE_EQ(m.maxY, 10.0);
    }
}

// Each row breaks one condition for a scale: a zero or non-finite value range, a plot with no
// extent, or a view window of zero width. The function has to report false and clear the factors
// rather than divide by zero.
TEST(YGraphMappingTest, AnEmptyRangeOrAPlotWithoutExtentGivesNoMapping)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        YRect plot;
        double x0, x1, y0, y1;
        double viewMaxX;
    };
    const Case cases[] = {
        {"empty x range", {0, 0, 100, 50}, 1.0, 1.0, 0.0, 1.0, 1.0},
        {"empty y range", {0, 0, 100, 50}, 0.0, 1.0, 2.0, 2.0, 1.0},
        {"one column", {10, 0, 10, 50}, 0.0, 1.0, 0.0, 1.0, 1.0},
        {"one row", {0, 7, 100, 7}, 0.0, 1.0, 0.0, 1.0, 1.0},
        {"inverted plot", {0, 0, -1, -1}, 0.0, 1.0, 0.0, 1.0, 1.0},
        {"NaN range", {0, 0, 100, 50}, nan, 1.0, 0.0, 1.0, 1.0},
        {"infinite range", {0, 0, 100, 50}, 0.0, inf, 0.0, 1.0, 1.0},
        {"empty view window", {0, 0, 100, 50}, 0.0, 1.0, 0.0, 1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YGraphView view;
        view.plot = c.plot;
        view.maxX = c.viewMaxX;
        YGraphMapping m;
        // Seeded with a non-zero factor so that a failed call which merely left the mapping alone
        // would be noticed.
        m.scaleX = 3.0;
        EXPECT_FALSE(ComputeGraphMapping(m, view, graph_flags::kDefault, c.x0, c.x1, c.y0, c.y1));
        EXPECT_FALSE(m.valid);
        for (const double factor : {m.scaleX, m.inverseScaleX, m.scaleY, m.inverseScaleY, m.offsetX, m.offsetY})
            EXPECT_EQ(factor, 0.0);
        // Whatever a careless user converts stays finite.
        EXPECT_TRUE(std::isfinite(m.ToPixelX(0.5)));
        EXPECT_TRUE(std::isfinite(m.ToValueY(3.0)));
    }
    // A reversed range is not empty: it maps mirrored.
    YGraphView view;
    view.plot = YRect{0, 0, 100, 50};
    YGraphMapping m;
    // With x running from 1 to 0, value 1 belongs to the left edge, pixel 0.
    ASSERT_TRUE(ComputeGraphMapping(m, view, 0, 1.0, 0.0, 0.0, 1.0));
    EXPECT_DOUBLE_EQ(m.ToPixelX(1.0), 0.0);
}

// --- Items -----------------------------------------------------------------------------------------

TEST_F(YGraphEditorTest, ItemsJoinTakeTheRangeAndLeaveOnTeardownKeepingTheOthersInOrder)
{
    // Held by unique_ptr so that the test picks the moment each item goes: one before the editor,
    // the others after it.
    auto first = std::make_unique<YProbeGraph>("a");
    auto second = std::make_unique<YProbeGraph>("b");
    auto third = std::make_unique<YProbeGraph>("c");
    editor->AddGraph(first.get(), true);
    editor->AddGraph(second.get(), false);
    editor->AddGraph(third.get(), true);
    EXPECT_EQ(first->editor, editor);
    // Only the first item's range is taken.
    EXPECT_DOUBLE_EQ(editor->rangeX[0], -10.0);
    EXPECT_DOUBLE_EQ(editor->rangeY[1], 200.0);
    EXPECT_TRUE(first->mapping.valid) << "added items are mapped at once";
    EXPECT_EQ(first->itemControl, nullptr) << "OpenGL drawing paints items in the editor";

    // Deleting an item is enough to take it off the editor's list, with no RemoveGraph call. The
    // two that remain keep their relative order.
    second.reset();
    ASSERT_EQ(editor->GetGraphs().Count(), 2);
    EXPECT_EQ(editor->GetGraphs()[0], first.get());
    EXPECT_EQ(editor->GetGraphs()[1], third.get());

    // An item its editor no longer lists leaves the list alone.
    auto* stray = new YProbeGraph("stray");
    // The back pointer is set by hand without AddGraph, so the item's destructor looks for itself
    // in a list that does not hold it. It must remove nothing then, and not some other entry.
    stray->editor = editor;
    delete stray;
    EXPECT_EQ(editor->GetGraphs().Count(), 2);

    // The editor going first leaves its items without an editor.
    CloseWindow();
    EXPECT_EQ(first->editor, nullptr);
    EXPECT_EQ(third->itemControl, nullptr);
}

TEST_F(YGraphEditorTest, ConstructionDefaultsTextFunctionsAndTheVerticalZoomerCountingFromTheTop)
{
    // A second editor, untouched by the fixture's Place call, so that its members still hold what
    // the constructor gave them.
    YGraphEditor fresh(window, YString("Fresh"));
    EXPECT_EQ(fresh.flags, 0x0FBCu);
    EXPECT_EQ(fresh.controlType, 5) << "styled as a display";
    for (const double* range : {fresh.rangeX, fresh.rangeY, fresh.rangeY2})
    {
        EXPECT_EQ(range[0], 0.0);
        EXPECT_EQ(range[1], 1.0);
    }
    EXPECT_EQ(fresh.minXLabelSpacing, 60);
    EXPECT_EQ(fresh.minYLabelSpacing, 30);
    EXPECT_EQ(fresh.xSubdivisions, 4);
    EXPECT_EQ(fresh.ySubdivisions, 4);
    EXPECT_EQ(fresh.GetZoomerX()->name, "ZoomerX");
    EXPECT_EQ(fresh.GetZoomerY()->name, "ZoomerY");
    // The default read-out is the two axis texts on two lines; null functions restore the defaults.
    const double point[2] = {0.25, 0.5};
    // The formatters are called with a null editor, so the default texts depend on the number
    // alone.
    YString expected = FormatAxisPercent(nullptr, 0.25);
    expected.Append(u'\n');
    expected.Append(FormatAxisPercent(nullptr, 0.5).GetRef());
    EXPECT_EQ(fresh.GetHintText(point), expected);
    fresh.SetXTextFunction(&FormatAxisMilliseconds);
    fresh.SetHintTextFunction([](const YGraphEditor*, const double*) { return YString("x"); });
    EXPECT_EQ(fresh.GetXText(0.25), FormatAxisMilliseconds(nullptr, 0.25));
    fresh.SetXTextFunction(nullptr);
    fresh.SetHintTextFunction(nullptr);
    EXPECT_EQ(fresh.GetXText(0.25), FormatAxisPercent(nullptr, 0.25));
    EXPECT_EQ(fresh.GetHintText(point), expected);

    // The vertical zoomer counts from the top: position 0.2 and size 0.5 give y 0.3 .. 0.8.
    fresh.GetZoomerY()->SetView(0.0, 1.0, 0.2, 0.5, true);
    // The lower end is 1 - 0.2 - 0.5 = 0.3 and the upper end 1 - 0.2 = 0.8.
    fresh.ReadZoomers();
    EXPECT_NEAR(fresh.GetViewMinY(), 0.3, 1e-12);
    EXPECT_NEAR(fresh.GetViewMaxY(), 0.8, 1e-12);

    // Without the take-range flag even the first item leaves the ranges alone.
    YProbeGraph probe("p");
    fresh.AddGraph(&probe, false);
    EXPECT_EQ(fresh.rangeX[0], 0.0);
    EXPECT_EQ(fresh.rangeY[1], 1.0);
    fresh.RemoveGraph(&probe);

    // An item that wants its own window gets none while the windows draw through OpenGL.
    const auto drawing = GetGPUSettings().enableOpenGL.load();
    GetGPUSettings().enableOpenGL = 1;
    YProbeGraph own("own");
    own.flags |= graph_flags::kOwnControl;
    fresh.AddGraph(&own, false);
    EXPECT_EQ(own.itemControl, nullptr);
    fresh.RemoveGraph(&own);
    GetGPUSettings().enableOpenGL = drawing;
}

TEST_F(YGraphEditorTest, SoftwareDrawingGivesOwnControlItemsAControlThatPaintsThemInsteadOfTheEditor)
{
    // The switch comes before AddGraph because only an item joining under software drawing is
    // given a control.
    GetGPUSettings().enableOpenGL = 0;
    std::vector<std::string> calls;
    YProbeGraph own("own", &calls);
    own.flags |= graph_flags::kOwnControl;
    YProbeGraph plain("plain", &calls);
    editor->AddGraph(&own, false);
    editor->AddGraph(&plain, false);
    ASSERT_NE(own.itemControl, nullptr);
    EXPECT_EQ(plain.itemControl, nullptr);
    EXPECT_EQ(own.itemControl->GetParent(), editor);
    EXPECT_EQ(own.itemControl->controlType, 1) << "no background of its own";
    // Placed over the item area.
    const YRect area = editor->itemArea;
    EXPECT_EQ(own.itemControl->size, (YSize{area.right - area.left + 1, area.bottom - area.top + 1}));

    YBitmap bitmap(300, 200);
    bitmap.Fill(0xFF000000u);
    calls.clear();
    {
        YControlDrawerToYBitmap drawer(editor, &style, 1, &bitmap);
        editor->Paint(drawer);
    }
    // The item with its own control is left out of the editor's paint; otherwise it would be drawn
    // twice, once by each control.
    EXPECT_EQ(calls, (std::vector<std::string>{"plain:paint"}));
    // The item control paints its item where the editor would have.
    YBitmap shot(area.right - area.left + 1, area.bottom - area.top + 1);
    shot.Fill(0xFF000000u);
    {
        YControlDrawerToYBitmap drawer(own.itemControl, &style, 1, &shot);
        own.itemControl->Paint(drawer);
    }
    const YPoint at = PlotPoint(0.5, 0.5);
    // The second bitmap begins at the item area's top left corner, so that offset is taken off the
    // editor's coordinates. Pixels are stored row by row, y x width + x.
    EXPECT_EQ(shot.GetPixels()[(at.y - area.top) * shot.GetWidth() + (at.x - area.left)], 0xFFFF00FFu);
    // Input over the item control reaches the editor and so the items.
    calls.clear();
    YControlEvent press = Event(own.itemControl, YControlEvent::kLeftDown, at);
    EXPECT_EQ(own.itemControl->HandleEvent(press), 1);
    // The press passes from the item control to the editor and on to the items. The first item
    // takes it, so the second one logs nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"own:event0"}));
    own.cursor = 7;
    void* custom = nullptr;
    EXPECT_EQ(own.itemControl->GetCursor(at, custom), 7);
    // Removing the item deletes its control.
    const int32_t children = editor->GetChildCount();
    editor->RemoveGraph(&own);
    EXPECT_EQ(own.itemControl, nullptr);
    EXPECT_EQ(editor->GetChildCount(), children - 1);
}

// --- Zoom gestures, wheel and keys --------------------------------------------------------------------

TEST_F(YGraphEditorTest, AnAltDragZoomsIntoItsRectangleWhicheverWayItWasDragged)
{
    struct Case
    {
        const char* what;
        double fromX, fromY, toX, toY;
    };
    // View y grows upwards, so the corner with y = 0.75 is the upper one on the screen. Both
    // directions must end in the same view, x 0.25 to 0.5 and y 0.25 to 0.75.
    for (const Case& c : {Case{"top-left to bottom-right", 0.25, 0.75, 0.5, 0.25},
                          Case{"bottom-right to top-left", 0.5, 0.25, 0.25, 0.75}})
    {
        SCOPED_TRACE(c.what);
        // Starts each round from the full view; the previous drag left it zoomed, and a second
        // rectangle would be measured within that.
        Zoom(0.0, 1.0, 0.0, 1.0);
        EXPECT_EQ(Send(YControlEvent::kLeftDown, PlotPoint(c.fromX, c.fromY), kAlt), 1);
        EXPECT_NE(editor->flags & gef::kRectZooming, 0u);
        EXPECT_EQ(Send(YControlEvent::kMouseMove, PlotPoint(c.toX, c.toY), kAlt), 1);
        EXPECT_EQ(Send(YControlEvent::kLeftUp, PlotPoint(c.toX, c.toY), kAlt), 1);
        EXPECT_EQ(editor->flags & (gef::kRectZooming | gef::kPanning), 0u);
        // Pixel rounding moves the corners by less than a pixel's worth of the view.
        EXPECT_NEAR(editor->GetViewMinX(), 0.25, 0.005);
        EXPECT_NEAR(editor->GetViewMaxX(), 0.5, 0.005);
        EXPECT_NEAR(editor->GetViewMinY(), 0.25, 0.007);
        EXPECT_NEAR(editor->GetViewMaxY(), 0.75, 0.007);
    }
    // A click without a drag leaves the view as it is.
    Zoom(0.0, 1.0, 0.0, 1.0);
    Send(YControlEvent::kLeftDown, PlotPoint(0.5, 0.5), kAlt);
    // A rectangle with no extent would zoom to an empty view. The release is still taken as the
    // end of a gesture, hence the 1.
    EXPECT_EQ(Send(YControlEvent::kLeftUp, PlotPoint(0.5, 0.5), kAlt), 1);
    ExpectView(0.0, 1.0, 0.0, 1.0);
    // Outside the plot, with Shift, or with both zoomers hidden the press is no gesture.
    YProbeGraph probe("p");
    // The item declines each press, so a missing gesture cannot be put down to the item having
    // taken the event.
    probe.consume = 0;
    editor->AddGraph(&probe, false);
    // The cast is needed: kAlt | kShift is promoted to int, and the braced list accepts only
    // tuples of a single type. The point (10, 100) lies left of the plot, which starts at x = 41.
    for (const auto& [at, modifiers, zoomers] :
         {std::tuple{YPoint{10, 100}, kAlt, gef::kShowZoomerX}, std::tuple{PlotPoint(0.5, 0.5), uint8_t(kAlt | kShift), gef::kShowZoomerX},
          std::tuple{PlotPoint(0.5, 0.5), kAlt, 0u}})
    {
        editor->flags = (gef::kDefault & ~(gef::kShowZoomerX | gef::kShowZoomerY)) | zoomers;
        Send(YControlEvent::kLeftDown, at, modifiers);
        EXPECT_EQ(editor->flags & gef::kRectZooming, 0u);
    }
}

// A pan holds on to the view position that was grabbed. When the zoomer stops the view at the end
// of its range, that position has to be taken again, or the mouse would first have to travel back
// over the distance that had no effect.
TEST_F(YGraphEditorTest, PanningMovesTheViewWithTheMouseAndReTakesTheAnchorAtTheRangeEnd)
{
    Zoom(0.25, 0.5, 0.25, 0.5);
    const double columns = double(editor->plotRect.right - editor->plotRect.left);
    const YPoint start = PlotPoint(0.5, 0.5);
    ASSERT_EQ(Send(YControlEvent::kLeftDown, start, kAlt | kCtrl), 1);
    EXPECT_NE(editor->flags & gef::kPanning, 0u);
    // Dragging 20 pixels to the right moves the view 20 pixels' worth to the left.
    EXPECT_EQ(Send(YControlEvent::kMouseMove, YPoint{start.x + 20, start.y}, kAlt | kCtrl), 1);
    // A pixel is worth the visible span over the column steps: 20 x 0.5 / 253 is about 0.04, so
    // the view starts near 0.21 afterwards.
    const double shift = 20.0 * 0.5 / columns;
    EXPECT_NEAR(editor->GetViewMinX(), 0.25 - shift, 1e-9);
    EXPECT_NEAR(editor->GetViewMaxX(), 0.75 - shift, 1e-9);
    // Far beyond the range's start the zoomer holds the window at 0 ...
    Send(YControlEvent::kMouseMove, YPoint{start.x + 2000, start.y}, kAlt | kCtrl);
    // The span stays 0.5 when the view is stopped; the window moves and is not squeezed.
    EXPECT_NEAR(editor->GetViewMinX(), 0.0, 1e-12);
    EXPECT_NEAR(editor->GetViewMaxX(), 0.5, 1e-12);
    // ... and reversing moves the view at once, not only after the lost distance.
    Send(YControlEvent::kMouseMove, YPoint{start.x + 1990, start.y}, kAlt | kCtrl);
    // Ten pixels back from the stop give 10 x 0.5 / 253, about 0.02. With the first anchor kept,
    // the target would still lie far below 0 and the view would not move.
    EXPECT_NEAR(editor->GetViewMinX(), 10.0 * 0.5 / columns, 1e-9);
    // Moving up moves the view down.
    Send(YControlEvent::kMouseMove, YPoint{start.x + 1990, start.y - 10}, kAlt | kCtrl);
    const double rows = double(editor->plotRect.bottom - editor->plotRect.top);
    // The plot content follows the mouse, so lifting it by 10 rows lowers the visible range by 10
    // x 0.5 / 177.
    EXPECT_NEAR(editor->GetViewMinY(), 0.25 - 10.0 * 0.5 / rows, 1e-9);
    Send(YControlEvent::kLeftUp, start);
    EXPECT_EQ(editor->flags & gef::kPanning, 0u);
}

TEST_F(YGraphEditorTest, WheelZoomsTheAxesUnderThePointerAndScrollsWithShiftOrCtrl)
{
    // Taken once for all cases: showing or hiding a zoomer changes flags but not the margins, so
    // the plot stays where it is under Place.
    const YRect p = editor->plotRect;
    struct Case
    {
        const char* what;
        uint32_t zoomers;
        YPoint at;
        bool x, y;
    };
    const Case cases[] = {
        {"left labels", gef::kShowZoomerX | gef::kShowZoomerY, {p.left - 10, (p.top + p.bottom) / 2}, false, true},
        {"bottom labels", gef::kShowZoomerX | gef::kShowZoomerY, {(p.left + p.right) / 2, p.bottom + 5}, true, false},
        {"plot", gef::kShowZoomerX | gef::kShowZoomerY, {(p.left + p.right) / 2, (p.top + p.bottom) / 2}, true, true},
        {"plot, x zoomer only", gef::kShowZoomerX, {(p.left + p.right) / 2, (p.top + p.bottom) / 2}, true, false},
        {"plot, no zoomer", 0, {(p.left + p.right) / 2, (p.top + p.bottom) / 2}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        editor->flags = (gef::kDefault & ~(gef::kShowZoomerX | gef::kShowZoomerY)) | c.zoomers;
        Place(YRect{0, 0, 299, 199});
        Zoom(0.0, 1.0, 0.0, 1.0);
        // The event counts as handled even when no zoomer is shown and nothing moves.
        EXPECT_EQ(Send(YControlEvent::kWheel, c.at, 0, 120), 1);
        EXPECT_NEAR(editor->GetViewMaxX() - editor->GetViewMinX(), c.x ? 0.8 : 1.0, 1e-12);
        EXPECT_NEAR(editor->GetViewMaxY() - editor->GetViewMinY(), c.y ? 0.8 : 1.0, 1e-12);
        // A negative delta zooms back out.
        EXPECT_EQ(Send(YControlEvent::kWheel, c.at, 0, -30), 1);
        ExpectView(0.0, 1.0, 0.0, 1.0);
    }
    // Shift scrolls x, Ctrl scrolls y, by whole notches; Alt leaves the wheel to the base.
    editor->flags = gef::kDefault;
    Place(YRect{0, 0, 299, 199});
    // Shows x 0.5 to 0.75 and y 0.25 to 0.5, which leaves room to scroll either way on both axes.
    Zoom(0.5, 0.25, 0.5, 0.25);
    const YPoint centre{(p.left + p.right) / 2, (p.top + p.bottom) / 2};
    EXPECT_EQ(Send(YControlEvent::kWheel, centre, kShift, -240), 1);
    EXPECT_GT(editor->GetViewMinX(), 0.5);
    EXPECT_NEAR(editor->GetViewMaxY() - editor->GetViewMinY(), 0.25, 1e-9);
    const double x = editor->GetViewMinX();
    // A part notch counts as one; upwards the view moves up.
    EXPECT_EQ(Send(YControlEvent::kWheel, centre, kCtrl, 60), 1);
    EXPECT_DOUBLE_EQ(editor->GetViewMinX(), x);
    // One step is a sixteenth of the visible page, 0.25 / 16 = 0.015625, so y starts at 0.265625.
    // The tolerance is wider than elsewhere; the scroll bar's position is a whole number.
    EXPECT_NEAR(editor->GetViewMinY(), 0.25 + 0.25 / 16.0, 1e-6);
    EXPECT_NEAR(editor->GetViewMaxY() - editor->GetViewMinY(), 0.25, 1e-9);
    EXPECT_EQ(Send(YControlEvent::kWheel, centre, kAlt, 120), 0);
}

// The arrow keys act on the zoomers' scroll bars, and the view follows from there. The vertical
// bar counts from the top, so Up lowers its position while the view moves up.
TEST_F(YGraphEditorTest, ArrowKeysMoveTheViewBySixteenthsOfThePage)
{
    Zoom(0.5, 0.25, 0.5, 0.25);
    YScrollBar* barX = editor->GetZoomerX()->GetScrollBar();
    YScrollBar* barY = editor->GetZoomerY()->GetScrollBar();
    struct Case
    {
        int32_t key;
        YScrollBar* bar;
        int32_t direction;
    };
    for (const Case& c : {Case{vk::kLeft, barX, -1}, Case{vk::kRight, barX, 1}, Case{vk::kUp, barY, -1},
                          Case{vk::kDown, barY, 1}})
    {
        // Read anew for each key, since the bars keep the position the previous key left them in.
        const int32_t before = c.bar->GetPosition();
        const int32_t step = c.bar->GetLineStep();
        EXPECT_EQ(Send(YControlEvent::kKeyDown, {}, 0, 0, c.key), 1);
        EXPECT_EQ(c.bar->GetPosition(), before + c.direction * step) << c.key;
        // The release is taken as well as the press, although it moves nothing.
        EXPECT_EQ(Send(YControlEvent::kKeyUp, {}, 0, 0, c.key), 1);
    }
    // The view followed the bars: back where it started.
    ExpectView(0.5, 0.75, 0.25, 0.5);
    Send(YControlEvent::kKeyDown, {}, 0, 0, vk::kRight);
    EXPECT_GT(editor->GetViewMinX(), 0.5);
}

// An item is offered an event only if it is visible and interactive. The editor goes through the
// list from the front and stops at the first item that takes it.
TEST_F(YGraphEditorTest, ItemsGetEventsInListOrderOnlyWhenInteractiveVisibleAndThePlotIsNotEmpty)
{
    std::vector<std::string> calls;
    YProbeGraph hidden("hidden", &calls);
    // Assigned, not added: the item keeps kInteractive but loses the visible flag, and so is
    // passed over.
    hidden.flags = graph_flags::kInteractive;
    YProbeGraph first("first", &calls);
    first.consume = 0;
    YProbeGraph second("second", &calls);
    YProbeGraph third("third", &calls);
    for (YProbeGraph* item : {&hidden, &first, &second, &third})
        editor->AddGraph(item, false);
    // An origin other than zero shows the conversion: the press at (107, 59) reaches the items as
    // (107 - 7, 59 - 9) = (100, 50).
    editor->windowOrigin = YPoint{7, 9};
    EXPECT_EQ(Send(YControlEvent::kLeftDown, YPoint{107, 59}), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:event0", "second:event0"}));
    EXPECT_EQ(second.lastPoint, (YPoint{100, 50})) << "items see editor coordinates";

    // A plot of no extent takes the items out of the input.
    calls.clear();
    // With the default margins the left edge 41 lies to the right of 40 - 5 = 35, so the plot is
    // empty.
    Place(YRect{0, 0, 40, 20});
    ASSERT_TRUE(editor->plotRect.IsEmpty());
    Send(YControlEvent::kLeftDown, YPoint{10, 10});
    EXPECT_TRUE(calls.empty());
    // A plot of one pixel column has no mapping: the item declines the event.
    editor->flags = 0;
    Place(YRect{0, 0, 0, 50});
    EXPECT_FALSE(second.mapping.valid);
    calls.clear();
    EXPECT_EQ(Send(YControlEvent::kLeftDown, YPoint{7, 30}), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:event0", "second:event0", "third:event0"}));
}

// --- Cursor, help, reset and window state ---------------------------------------------------------

TEST_F(YGraphEditorTest, CursorsForGesturesItemsAltAndTheLabelAreas)
{
    OpenWindow();
    // Opening the window may lay out the editor, so origin and client rectangle are set again to
    // the values the points below are computed from.
    editor->windowOrigin = YPoint{};
    Place(YRect{0, 0, 299, 199});
    YProbeGraph item("item");
    editor->AddGraph(&item, false);
    const YRect p = editor->plotRect;
    const YPoint inside{(p.left + p.right) / 2, (p.top + p.bottom) / 2};
    struct Case
    {
        const char* what;
        uint32_t flags;
        int32_t itemCursor;
        uint8_t keys;
        YPoint at;
        int32_t cursor;
    };
    const uint32_t both = gef::kDefault;
    const uint32_t onlyY = gef::kDefault & ~gef::kShowZoomerX;
    // The rows fix the precedence: a running gesture beats the item's cursor, and the item's
    // cursor beats the Alt keys. With the y zoomer alone, Alt+Ctrl still shows the panning cursor
    // 9, while Alt alone falls back to 0 because it offers no zoom rectangle there.
    const Case cases[] = {
        {"panning", both | gef::kPanning, 5, 0, inside, 9},
        {"zoom rectangle", both | gef::kRectZooming, 5, 0, inside, 2},
        {"item", both, 5, kAlt, inside, 5},
        {"Alt", both, -1, kAlt, inside, 2},
        {"Alt+Ctrl", both, -1, kAlt | kCtrl, inside, 9},
        {"Alt+Shift", both, -1, kAlt | kShift, inside, 0},
        {"Alt+Ctrl, y zoomer only", onlyY, -1, kAlt | kCtrl, inside, 9},
        {"Alt, y zoomer only", onlyY, -1, kAlt, inside, 0},
        {"left labels", both, -1, 0, {p.left - 1, inside.y}, 11},
        {"bottom labels", both, -1, 0, {inside.x, p.bottom + 1}, 12},
        {"plot", both, -1, 0, inside, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        editor->flags = c.flags;
        item.cursor = c.itemCursor;
        // Held keys are asked from the fake platform and not from an event, since GetCursor
        // receives a position only.
        fake->inputFlags = c.keys;
        void* custom = nullptr;
        EXPECT_EQ(editor->GetCursor(c.at, custom), c.cursor);
    }
    fake->inputFlags = 0;
}

// The gesture lines are child elements of the help node and depend on the zoomers shown. The
// items' sections are joined into the "control" attribute, which stays the same in all three
// cases.
TEST_F(YGraphEditorTest, HelpListsTheZoomGesturesAndTheVisibleItemsSections)
{
    YProbeGraph shown("Curve");
    YProbeGraph hidden("Hidden");
    // Interactive but not visible, so its name must be absent from the text below.
    hidden.flags = graph_flags::kInteractive;
    editor->AddGraph(&shown, false);
    editor->AddGraph(&hidden, false);
    const auto items = [](YXMLNode& help) {
        std::vector<std::string> lines;
        for (YXMLNode* line = help.GetFirstSubItem(); line != nullptr; line = line->GetNext())
            lines.push_back(Plain(line->GetValue().GetString()));
        return lines;
    };
    struct Case
    {
        uint32_t zoomers;
        size_t lines;
    };
    for (const Case& c : {Case{gef::kShowZoomerX | gef::kShowZoomerY, 4}, Case{gef::kShowZoomerY, 1}, Case{0, 0}})
    {
        editor->flags = (gef::kDefault & ~(gef::kShowZoomerX | gef::kShowZoomerY)) | c.zoomers;
        YXMLNode help;
        editor->BuildHelp(help);
        EXPECT_EQ(Plain(help.GetAttributeString(YHashedName("controlname"), YString())), "Graph editor");
        const std::vector<std::string> lines = items(help);
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines == 4)
        {
            // Finding the phrase at position 0 checks how the line begins and leaves the rest of
            // its wording free.
            EXPECT_EQ(lines[0].find("<control>Zoomers</control>"), 0u);
            EXPECT_EQ(lines[1].find("<control>Mouse wheel</control> zooms in or out."), 0u);
            EXPECT_EQ(lines[1].find("0 to 9"), std::string::npos) << "no number keys are handled";
            EXPECT_EQ(lines[2].find("<control>Drag a rectangle using the left mouse button while holding Alt"), 0u);
            EXPECT_EQ(lines[3].find("<control>Drag using the left mouse button while holding Alt and Ctrl"), 0u);
        }
        const std::string text = Plain(help.GetAttributeString(YHashedName("control"), YString()));
        // The probe's controlname becomes the header and its controlitem the list entry, placed
        // after the editor's own sentence.
        EXPECT_EQ(text, "Graph editor will show and edit one or more graphs.<header1>Curve</header1><li>drag it</li>");
    }
}

// Event and item write into the same log, which makes their order visible: subscribers are told
// before any item resets itself.
TEST_F(YGraphEditorTest, ResetRunsTheResetEventThenTheItems)
{
    std::vector<std::string> calls;
    YProbeGraph item("item", &calls);
    editor->AddGraph(&item, false);
    // Unsubscribes when it is destroyed. It is declared after the log and so goes first, leaving
    // no callback in the editor that refers to a dead vector.
    struct YListener : YEventSubscriber
    {
        ~YListener() override { UnsubscribeAll(); }
    } listener;
    editor->resetEvent.Subscribe(&listener, [&calls](const YGraphEditorPayload&) { calls.push_back("event"); });
    editor->ResetState();
    EXPECT_EQ(calls, (std::vector<std::string>{"event", "item:reset"}));
}

TEST_F(YGraphEditorTest, WindowStateHoldsOneElementPerItemAndTheZoomersKeepTheViewInsideTheRange)
{
    YProbeGraph a("aa");
    YProbeGraph b("bbbb");
    editor->AddGraph(&a, false);
    editor->AddGraph(&b, false);
    YXMLNode state;
    EXPECT_TRUE(editor->SaveWindowState(state));
    // Element names carry the item's place in the list, so state finds its way back only if the
    // items are added in the same order.
    ASSERT_NE(state.FindSubItem(YTextRef::FromBytes("graph0")), nullptr);
    ASSERT_NE(state.FindSubItem(YTextRef::FromBytes("graph1")), nullptr);
    EXPECT_EQ(Plain(state.FindSubItem(YTextRef::FromBytes("graph1"))->GetAttributeString(YHashedName("probe"), YString())),
              "bbbb");

    // Loading hands each item its element and reads the zoomers, whose stored totals cannot move the
    // view outside 0 .. 1.
    YXMLNode* zoomer = state.GetOrAddSubItem(YTextRef::FromBytes("ZoomerX"));
    zoomer->SetAttribute(YHashedName("mmin"), YVariant(-5.0));
    zoomer->SetAttribute(YHashedName("mmax"), YVariant(7.0));
    zoomer->SetAttribute(YHashedName("pos"), YVariant(-3.0));
    zoomer->SetAttribute(YHashedName("pagesize"), YVariant(0.5));
    // Both flags are set before the load, which has to pass through the editor to its child
    // control.
    editor->SetFlag(control_flags::kSaveSubControlState, true);
    editor->GetZoomerX()->SetFlag(control_flags::kEnableSaveState, true);
    editor->LoadWindowState(state);
    EXPECT_EQ(a.loaded, 2u);
    EXPECT_EQ(b.loaded, 4u);
    EXPECT_EQ(editor->GetZoomerX()->GetMinimum(), 0.0);
    EXPECT_EQ(editor->GetZoomerX()->GetMaximum(), 1.0);
    ExpectView(0.0, 0.5, 0.0, 1.0);
}

// Binding works both ways: the range sets the zoomers at once, and later zooms are written back
// into the range. The locks LX and LY belong to the range and are looked up through it.
TEST_F(YGraphEditorTest, ABoundRangeTakesEveryZoomAndSharesTheZoomLocks)
{
    YGraphRange range;
    range.MinX = 0.25;
    range.MaxX = 0.5;
    range.LY = true;
    editor->BindViewRange(range);
    Place(YRect{0, 0, 299, 199});
    EXPECT_DOUBLE_EQ(editor->GetZoomerX()->GetPosition(), 0.25);
    // The zoomer stores a size and not an end: 0.5 - 0.25 = 0.25.
    EXPECT_DOUBLE_EQ(editor->GetZoomerX()->GetSize(), 0.25);
    EXPECT_TRUE(editor->GetZoomerY()->IsLocked());
    const YRect p = editor->plotRect;
    Send(YControlEvent::kWheel, YPoint{(p.left + p.right) / 2, (p.top + p.bottom) / 2}, 0, -120);
    // x zoomed out about the centre into the range; y is locked.
    EXPECT_NEAR(range.MaxX - range.MinX, 0.25 / 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(range.MinY, 0.0);
    EXPECT_DOUBLE_EQ(range.MaxY, 1.0);
    range.LX = true;
    // Setting the lock on the range is enough; no second bind is needed for the zoomer to report
    // it.
    EXPECT_TRUE(editor->GetZoomerX()->IsLocked());

    // Stored and loaded, the range keeps its limits and locks; loading holds a maximum above its
    // minimum.
    YXMLNode parent;
    YStoreContext store(YStoreContext::kStoring, &parent);
    range.Store(store, "View");
    YXMLNode* child = parent.FindSubItem(YTextRef::FromBytes("View"));
    ASSERT_NE(child, nullptr);
    // Values equal to their default are not written: LX was set to true and appears, MaxY still is
    // 1 and does not.
    EXPECT_TRUE(child->HasAttribute(YHashedName("LX")));
    EXPECT_FALSE(child->HasAttribute(YHashedName("MaxY")));
    // Puts the maximum below the stored minimum. Loading must keep the span positive, because the
    // view width is a divisor in the maps.
    child->SetAttribute(YHashedName("MaxX"), YVariant(0.0));
    YGraphRange loaded;
    YStoreContext load(0, &parent);
    loaded.Store(load, "View");
    EXPECT_DOUBLE_EQ(loaded.MaxX, loaded.MinX + 1e-10);
    EXPECT_TRUE(loaded.LX);
    EXPECT_TRUE(loaded.LY);
}

// --- Snapping -----------------------------------------------------------------------------------------

TEST_F(YGraphEditorTest, SnappingPicksTheNearestGridPositionOfTheLastPaintTheLargerOnATie)
{
    // An empty list must return the position unchanged rather than snap to the ends 0 and 1.
    EXPECT_DOUBLE_EQ(editor->SnapX(0.123), 0.123) << "no grid, no snapping";
    // Filled by hand, as a paint would do, and out of order, so the search may not rely on what
    // was added being sorted.
    editor->snapListX.Add(0.5);
    editor->snapListX.Add(0.25);
    struct Case
    {
        double x, snapped;
    };
    // 0.375 is 0.125 away from both 0.25 and 0.5 and goes to the larger. 0.1 and 0.8 go to 0 and
    // 1, positions that were not added by hand: the first snap closes the list with the two ends.
    for (const Case& c : {Case{0.1, 0.0}, Case{0.375, 0.5}, Case{0.3, 0.25}, Case{0.8, 1.0}, Case{-4.0, 0.0},
                          Case{9.0, 1.0}, Case{0.25 + 1e-11, 0.25}})
        EXPECT_DOUBLE_EQ(editor->SnapX(c.x), c.snapped) << c.x;
    EXPECT_TRUE(editor->snapListXClosed);
    // Two added positions plus the two ends. After seven calls the count is still 4, so the ends
    // are added just once.
    EXPECT_EQ(editor->snapListX.Count(), 4);
    EXPECT_DOUBLE_EQ(editor->SnapY(0.7), 0.7);
}

// --- Painting through the software drawer ----------------------------------------------------------

// The editor of the fixture painted on black with the fixed-metrics font (5 pixels a character,
// lines of 10): yellow labels, green grid (minor lines at half alpha). Plot 41..294 x 5..182.
class YGraphEditorPaintTest : public YGraphEditorTest
{
protected:
    YGraphEditorPaintTest()
    {
        // The style holds a plain pointer, while the font belongs to the fixture. Members are
        // initialised before the constructor body runs, so the font exists by then.
        style.font = font.get();
        editor->labelColor = kYellow;
        editor->gridColor = kGreen;
    }
    void PaintEditor()
    {
        // Starts each paint from opaque black, so no pixel of an earlier paint can satisfy a later
        // check.
        bitmap.Fill(0xFF000000u);
        YControlDrawerToYBitmap drawer(editor, &style, 1, &bitmap);
        editor->Paint(drawer);
    }
    // The 300 is the bitmap's width; there is no range check, so the coordinates have to lie
    // inside 300 x 200.
    uint32_t At(int32_t x, int32_t y) const { return bitmap.GetPixels()[y * 300 + x]; }
    bool IsMinorGreen(int32_t x, int32_t y) const
    {
        const uint32_t c = At(x, y);
        // Half of 255 is about 128, and the band of 120 to 136 allows for rounding in the blend.
        // Red and blue must be exactly 0, which rules out yellow labels and axis lines.
        return (c & 0xFF00FFu) == 0 && ((c >> 8) & 0xFF) >= 120 && ((c >> 8) & 0xFF) <= 136;
    }
    // Each channel within one of the expected (the blenders round alpha 255 and partial alphas).
    bool Near(int32_t x, int32_t y, uint32_t expected) const
    {
        const uint32_t c = At(x, y);
        for (int32_t shift = 0; shift < 32; shift += 8)
        {
            const int32_t d = int32_t((c >> shift) & 0xFF) - int32_t((expected >> shift) & 0xFF);
            // Compares the channels one by one; comparing whole words would let a difference of 1
            // in a high channel look huge.
            if (d < -1 || d > 1)
                return false;
        }
        return true;
    }
    // Whether a column range of a row holds a label pixel.
    bool LabelBetween(int32_t x0, int32_t x1, int32_t y) const
    {
        for (int32_t x = x0; x <= x1; ++x)
            if (At(x, y) == kYellow)
                return true;
        return false;
    }

    static constexpr uint32_t kYellow = 0xFFFFFF00u;
    static constexpr uint32_t kGreen = 0xFF00FF00u;
    std::unique_ptr<YFont> font = test::MakeFakeFont();
    YBitmap bitmap{300, 200};
};

// The number of parts comes from how many labels of the minimum spacing fit: 254 / 60 gives 4 and
// 178 / 30 gives 5.
TEST_F(YGraphEditorPaintTest, WithoutScalesLabelsAndGridAreGeneratedFromTheSpacings)
{
    PaintEditor();
    const YRect p = editor->plotRect;
    ASSERT_EQ(p, (YRect{41, 5, 294, 182}));
    // Axis lines in the label colour.
    EXPECT_EQ(At(41, 100), kYellow);
    EXPECT_EQ(At(200, 182), kYellow);
    // x: 254 pixels, labels every 60 (4 parts); the grid has 4 x 4 x 2 = 32 parts, every 4th major.
    for (int32_t l = 1; l < 32; ++l)
    {
        // Integer division cuts the fraction off as the editor does: for l = 4, 254 x 4 / 32 =
        // 31.75 becomes 31, so x = 72. Row 97 is free of horizontal lines, which lie at 93 and 102
        // around it.
        const int32_t x = 41 + 254 * l / 32;
        if (l % 4 == 0)
        {
            EXPECT_EQ(At(x, 97), kGreen) << l;
        }
        else
        {
            EXPECT_TRUE(IsMinorGreen(x, 97)) << l;
        }
    }
    // y: 178 pixels, labels every 30 (5 parts); 20 grid parts.
    for (int32_t l = 1; l < 20; ++l)
    {
        // Counted upwards from the bottom row: for l = 4, 178 x 4 / 20 is cut to 35, so y = 147.
        // Column 45 lies between the axis line at 41 and the first vertical line at 48.
        const int32_t y = 182 - 178 * l / 20;
        if (l % 4 == 0)
        {
            EXPECT_EQ(At(45, y), kGreen) << l;
        }
        else
        {
            EXPECT_TRUE(IsMinorGreen(45, y)) << l;
        }
    }
    // The x labels: "0.00%" from the left end, "100%" against the right, three between.
    EXPECT_EQ(At(42, 190), kYellow);
    EXPECT_EQ(At(293, 190), kYellow);
    // Label centres at quarters of the width, for example 41 + 254 / 4 = 104. Five characters of 5
    // pixels reach about 12 pixels to each side, so a margin of 14 covers them, and columns 70 to
    // 78 fall in the gap before the first of them.
    for (const int32_t x : {104, 168, 231})
        EXPECT_TRUE(LabelBetween(x - 14, x + 14, 190)) << x;
    EXPECT_FALSE(LabelBetween(70, 78, 190));
    // The left labels: right-aligned at the bottom and the top of the plot.
    EXPECT_EQ(At(36, 177), kYellow);
    EXPECT_EQ(At(36, 8), kYellow);
    EXPECT_TRUE(editor->snapListX.IsEmpty()) << "generated grids do not snap";
    EXPECT_TRUE(editor->snapListY.IsEmpty());
}

TEST_F(YGraphEditorPaintTest, AScaleLaysOutTheLabelsAndItsTicksMakeTheSnappingGrid)
{
    YScale scale;
    // Five ticks, 0 to 4, spread evenly over the axis at 0, 0.25, 0.5, 0.75 and 1.
    scale.BuildIntegerSteps(0, 4, 1);
    editor->scaleX = &scale;
    struct Case
    {
        bool axisLines;
        uint32_t atFirst, atLast;
        int32_t snaps;
    };
    // Four gaps of three minor lines give 12 positions. With axis lines the two end ticks are left
    // out, so 3 + 12 = 15 are listed; without them all five ticks count and the list has 17.
    for (const Case& c : {Case{true, kYellow, 0xFF000000u, 3 + 4 * 3}, Case{false, kGreen, kGreen, 5 + 4 * 3}})
    {
        SCOPED_TRACE(c.axisLines);
        editor->flags = c.axisLines ? gef::kDefault : gef::kDefault & ~gef::kAxisLines;
        PaintEditor();
        // Ticks at 0, 0.25 .. 1 over 41 .. 294; the first and last get no line with axis lines.
        EXPECT_EQ(At(41, 100), c.atFirst);
        EXPECT_EQ(At(294, 100), c.atLast);
        for (const int32_t x : {104, 167, 230})
            EXPECT_EQ(At(x, 100), kGreen) << x;
        // Three minor lines between neighbouring ticks.
        for (const int32_t x : {56, 72, 88})
            EXPECT_TRUE(IsMinorGreen(x, 100)) << x;
        // Has to be read before SnapX is called, because the first snap closes the list with the
        // two ends. The second round also shows that a paint builds the list anew instead of
        // adding to it.
        EXPECT_EQ(editor->snapListX.Count(), c.snaps);
        EXPECT_TRUE(LabelBetween(165, 170, 190)) << "the scale's label \"2\"";
        // The grid step is 1 / 16 = 0.0625, so 0.3 goes to 5 / 16 = 0.3125 and not to the tick at
        // 0.25.
        EXPECT_DOUBLE_EQ(editor->SnapX(0.3), 0.3125);
        EXPECT_DOUBLE_EQ(editor->SnapX(0.49), 0.5);
    }
    // The narrow scale label stands where a generated "25.0%" would be wider.
    EXPECT_FALSE(LabelBetween(92, 97, 190));
    // A scale without ticks falls back to the generated axis and leaves the snap list empty.
    YScale empty;
    editor->scaleX = &empty;
    // The list still holds the positions of the last good scale at this point; the paint has to
    // clear it even though the empty scale adds nothing.
    PaintEditor();
    EXPECT_TRUE(LabelBetween(92, 97, 190));
    EXPECT_TRUE(editor->snapListX.IsEmpty());
}

TEST_F(YGraphEditorPaintTest, ReadoutBoxesStayInsideThePlotAndAvoidTheMouse)
{
    struct Case
    {
        const char* what;
        YPoint point;
        YSize size;
        bool offsets;
        YRect box;
    };
    // The box starts 20 pixels below and right of the mouse: 100 + 20 = 120, and a width of 30
    // ends at 149. Near the corner 290 + 20 + 29 passes the plot's right edge 294, so the box ends
    // at 290 - 22 = 268 instead. Without offsets the flipped box ends 2 pixels before the point.
    const Case cases[] = {
        {"free space: below right of the mouse", {100, 50}, {30, 24}, true, {120, 70, 149, 93}},
        {"bottom-right corner: above left", {290, 178}, {30, 24}, true, {239, 133, 268, 156}},
        {"larger than the plot: left and top edges", {100, 50}, {400, 300}, true, {41, 5, 440, 304}},
        {"explicit position near the corner", {280, 170}, {30, 24}, false, {249, 145, 278, 168}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YRect box;
        editor->PlaceHintBox(box, c.point, c.size, c.offsets, c.offsets);
        EXPECT_EQ(box, c.box);
    }

    // Painted at the mouse near the bottom-right corner, with cursor lines through the mouse.
    OpenWindow();
    editor->windowOrigin = YPoint{};
    Place(YRect{0, 0, 299, 199});
    editor->flags |= gef::kMouseReadout | gef::kCursorLineX | gef::kCursorLineY;
    // The editor takes the mouse position from the platform while painting, so no event has to be
    // sent first.
    fake->pointer = YPoint{290, 178};
    PaintEditor();
    const double point[2] = {editor->ValueX(editor->ViewX(290)), editor->ValueY(editor->ViewY(178))};
    const YString text = editor->GetHintText(point);
    int32_t w = 0, h = 0;
    font->GetTextExtent(text, w, h);
    YRect box;
    // Repeats the editor's own placement with the text's size plus 2 pixels on each side, which is
    // why the first glyph is looked for at left + 2.
    editor->PlaceHintBox(box, YPoint{290, 178}, YSize{w + 4, h + 4}, true, true);
    EXPECT_LT(box.right, 290);
    EXPECT_LT(box.bottom, 178);
    // The automatic colours over a white style colour 1: black text in a white box.
    EXPECT_TRUE(Near(box.left, box.top, 0xFFFFFFFFu));
    EXPECT_TRUE(Near(box.right, box.bottom, 0xFFFFFFFFu));
    EXPECT_EQ(At(box.left + 2, box.top + 3), 0xFF000000u) << "the first glyph";
    // Cursor lines: style colour 1 at alpha (255 x 80 + 80) / 256 = 80 over black.
    EXPECT_TRUE(Near(150, 178, 0xFF505050u));
    EXPECT_TRUE(Near(290, 60, 0xFF505050u));

    // An item's read-out replaces the mouse's.
    struct YHintGraph : YGraph
    {
        // The hint is handed over while the items paint, so the editor must draw its read-out box
        // after them.
        void Paint(YGraphEditor& owner, YDrawer&) override { owner.SetHint(YString("item"), 0xFFFF0000u); }
    } hinting;
    editor->AddGraph(&hinting, false);
    PaintEditor();
    EXPECT_EQ(Plain(editor->hintText), "item");
    YRect itemBox;
    // The box is computed again because "item" is a text of another size than the mouse's
    // read-out; testing the old box would look at the wrong pixels.
    font->GetTextExtent(YString("item"), w, h);
    editor->PlaceHintBox(itemBox, YPoint{290, 178}, YSize{w + 4, h + 4}, true, true);
    EXPECT_EQ(At(itemBox.left + 2, itemBox.top + 3), 0xFFFF0000u);
}

TEST_F(YGraphEditorPaintTest, TheSelectionRectangleIsTheSameWhicheverCornerComesFirst)
{
    style.colors[0] = 0xFF0000FFu; // colour index 4 answers colours[0]
    YBitmap forward(300, 200);
    for (const YRect& rect : {YRect{20, 30, 50, 60}, YRect{50, 60, 20, 30}})
    {
        bitmap.Fill(0xFF000000u);
        YControlDrawerToYBitmap drawer(editor, &style, 1, &bitmap);
        YGraphEditor::DrawSelectionRect(drawer, rect, 4);
        // The first pass, told by its left edge of 20, keeps its picture; the second has its
        // corners swapped and must match it in all 60000 pixels.
        if (rect.left == 20)
        {
            std::copy(bitmap.GetPixels(), bitmap.GetPixels() + 300 * 200, forward.GetPixels());
            continue;
        }
        EXPECT_TRUE(std::equal(bitmap.GetPixels(), bitmap.GetPixels() + 300 * 200, forward.GetPixels()));
    }
    EXPECT_EQ(At(20, 30), 0xFF040000u);
    EXPECT_EQ(At(50, 60), 0xFF040000u);
    // Inside: the index colour at alpha (255 x 50 + 50) / 256 = 50.
    EXPECT_TRUE(Near(35, 45, 0xFF000032u));
    EXPECT_EQ(At(19, 45), 0xFF000000u);

    // A zoom rectangle being dragged paints the same way, from its pixel corners.
    editor->flags |= gef::kRectZooming;
    // The rectangle is kept in view units, so the painter has to convert it to pixels and cope
    // with corners that are not in ascending order.
    editor->zoomRect[0] = 0.75;
    editor->zoomRect[1] = 0.25;
    editor->zoomRect[2] = 0.25;
    editor->zoomRect[3] = 0.75;
    PaintEditor();
    const YPoint a = PlotPoint(0.25, 0.75);
    const YPoint b = PlotPoint(0.75, 0.25);
    EXPECT_EQ(At(a.x, a.y), 0xFF040000u);
    EXPECT_EQ(At(b.x, b.y), 0xFF040000u);
}

// Painting runs opposite to the event order: the front of the list is painted last and so lies
// above its neighbours, and it is also asked first for input. Items flagged as on top come after
// all others, wherever they stand in the list.
TEST_F(YGraphEditorPaintTest, ItemsPaintFromLastToFirstThenTheOnTopItemsAndAnEmptyPlotPaintsNothing)
{
    std::vector<std::string> calls;
    YProbeGraph top("top", &calls);
    top.flags |= graph_flags::kOnTop;
    YProbeGraph first("first", &calls);
    YProbeGraph hidden("hidden", &calls);
    // The complement is an int after promotion; the cast brings it back to the width of the flags.
    hidden.flags &= uint8_t(~graph_flags::kVisible);
    YProbeGraph last("last", &calls);
    for (YProbeGraph* item : {&top, &first, &hidden, &last})
        editor->AddGraph(item, false);
    int32_t paintEvents = 0;
    struct YListener : YEventSubscriber
    {
        ~YListener() override { UnsubscribeAll(); }
    } listener;
    editor->paintEvent.Subscribe(&listener, [&paintEvents](const YGraphPaintPayload&) { ++paintEvents; });
    PaintEditor();
    EXPECT_EQ(calls, (std::vector<std::string>{"last:paint", "first:paint", "top:paint"}));
    EXPECT_EQ(paintEvents, 1);
    // The probe's pixel at its mapped (0.5, 0.5).
    const YPoint at = PlotPoint(0.5, 0.5);
    EXPECT_EQ(At(at.x, at.y), 0xFFFF00FFu);

    // An item that fails costs its own drawing only; the scale lock is held around the axes alone.
    struct YFailingGraph : YGraph
    {
        // Added at the end of the list, so it is painted first: the three other items must still
        // be called after the exception.
        void Paint(YGraphEditor&, YDrawer&) override { throw YException(YString("broken item"), kErrorGeneral); }
    } failing;
    struct YCountingLock : YLockable
    {
        // Grants every request, since the count before the comparison is at least 1, and so shows
        // how often the editor asks.
        bool Lock(bool, bool, bool) override { return ++locks > 0; }
        void Unlock(bool) override { ++unlocks; }
        int32_t locks = 0;
        int32_t unlocks = 0;
    } lock;
    editor->AddGraph(&failing, false);
    editor->scaleLock = &lock;
    calls.clear();
    PaintEditor();
    EXPECT_EQ(calls, (std::vector<std::string>{"last:paint", "first:paint", "top:paint"}));
    // One lock and one unlock for a paint in which an item threw: the pair must balance however
    // the items behave.
    EXPECT_EQ(lock.locks, 1);
    EXPECT_EQ(lock.unlocks, 1);
    // The lock is a local object, so the editor must let go of it before it goes out of scope.
    editor->scaleLock = nullptr;
    editor->RemoveGraph(&failing);

    calls.clear();
    // The margins need more than 31 columns: the left edge 41 lies beyond the right edge 30 - 5 =
    // 25, and the plot is empty.
    Place(YRect{0, 0, 30, 20});
    PaintEditor();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(paintEvents, 2) << "an empty plot paints nothing, and runs no paint event";
    EXPECT_EQ(At(5, 5), 0xFF000000u);
}

TEST_F(YGraphEditorPaintTest, RightLabelsShowTheSecondRangeAndTheDiagonalsCrossThePlot)
{
    // Right labels without left or bottom ones: the wide margin of 41 moves to the right, 299 - 41
    // = 258, and the other three sides keep 5.
    editor->flags = gef::kXGrid | gef::kY2Labels | gef::kDiagonal | gef::kAntiDiagonal;
    editor->gridColor = 0xFF00FF00u;
    Place(YRect{0, 0, 299, 199});
    ASSERT_EQ(editor->plotRect, (YRect{5, 5, 258, 194}));
    PaintEditor();
    // Left-aligned from the right band's start (258 + 4): "0.00%" at the bottom, "100%" at the top.
    EXPECT_EQ(At(263, 190), kYellow);
    EXPECT_EQ(At(263, 8), kYellow);
    EXPECT_FALSE(LabelBetween(0, 4, 100)) << "no left labels";
    // The diagonals run corner to corner in the major grid colour, and stay inside the plot.
    EXPECT_EQ(At(5, 194), kGreen);
    EXPECT_EQ(At(258, 5), kGreen);
    EXPECT_EQ(At(5, 5), kGreen);
    EXPECT_EQ(At(258, 194), kGreen);
    // Two pixels beyond the lower left corner, where a line drawn without clipping to the plot
    // could run on.
    EXPECT_EQ(At(3, 196), 0xFF000000u);
}

TEST(YGraphColorTest, TheItemColourScalesItsAlphaByTheFactorAndTheStyleColour)
{
    test::YTestStyle style;
    YControl root;
    auto* editor = new YGraphEditor(&root, YString("Graph"));
    YBitmap bitmap(4, 4);
    YControlDrawerToYBitmap drawer(editor, &style, 1, &bitmap);
    struct Case
    {
        uint32_t styleColor;
        uint32_t own;
        float factor;
        uint32_t result;
    };
    const Case cases[] = {
        {0xFF102030u, 0x00FFFFFFu, 1.0f, 0xFF102030u},  // no own alpha: the style colour
        {0xFF102030u, 0x00FFFFFFu, 0.5f, 0x7F102030u},  // times the factor
        {0x80102030u, 0x00FFFFFFu, 4.0f, 0xFF102030u},  // held to 255
        {0xFF102030u, 0x80AABBCCu, 1.0f, 0x80AABBCCu},  // the own colour
        {0x80102030u, 0xFFAABBCCu, 0.5f, 0x40AABBCCu},  // its alpha times the factor and the style alpha
        {0x00102030u, 0xFFAABBCCu, 1.0f, 0x01AABBCCu},  // at least 1
    };
    for (const Case& c : cases)
    {
        // The expected values show that index 1 is the style colour an item falls back on, and
        // that its alpha also scales an item's own colour.
        style.colors[1] = c.styleColor;
        YGraph item;
        item.color = c.own;
        item.alphaFactor = c.factor;
        uint32_t out = 0;
        // Products are cut, not rounded: 255 x 0.5 = 127.5 gives 0x7F. In the fifth case 255 x 0.5
        // x 128 / 255 = 64 gives 0x40. The item was not added to the editor; GetColor needs just
        // the editor and the drawer passed to it.
        EXPECT_EQ(item.GetColor(out, *editor, drawer), c.result) << std::hex << c.styleColor << " " << c.own;
    }
}

} // namespace graph_editor_test
} // namespace corvale
