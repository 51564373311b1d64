#include "gui/meters/YMetersDisplay.h"

#include "gui/YGraphItemTestSupport.h"
#include "gui/controls/YListItem.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/YValueGraph.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "modulators/YHistoryCurve.h"
#include "modulators/YHistoryMeterItem.h"
#include "modulators/YLFOMeters.h"
#include "modulators/YLevelMeterItem.h"
#include "modulators/YLevelValueGraph.h"
#include "core/threads/YCriticalSection.h"
#include "processors/reverb/YReverbDynamics.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

// X11 last: its macros (None, Bool, Status) would rename names in the headers above.
#include "gui/YX11TestInput.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <iterator>

namespace corvale
{
namespace meters_display_test
{

// A follower's meters (a level item with its view and a history item without one) shown by a
// display with a level panel, a time-graph editor, a mode control and three pages.
class YMetersDisplayTest : public test::YGraphItemFixture
{
protected:
    YMetersDisplayTest() : test::YGraphItemFixture(40, 20)
    {
        level.CreateParts(YString("Level"), YString("Level"));
        history.CreateParts(YString(), YString("Input"));
        level.Register(meters);
        history.Register(meters);
        meters.Setup(1, 48000.0);
        panel = new YPanel(window, YString("Levels"), false);
        new YStackLayout(panel, 1);
        mode = new YControl(window, YString("Mode"));
        pages = new YControl(window, YString("Pages"));
        for (YControl*& page : pageControls)
            page = new YControl(pages, YString("Page"));
        enable = new YControl(window, YString("Enable"));
        graphOnly = new YControl(window, YString("GraphOnly"));
        display.SetLevelPanel(panel);
        display.SetTimeGraphEditor(editor);
        display.SetModeControl(mode);
        display.SetPages(pages, pageControls[0], pageControls[1], pageControls[2]);
        display.SetEnableControls(enable, nullptr);
        display.AddTimeGraphControl(graphOnly);
        display.enabledValue = &enabledShown;
    }
    ~YMetersDisplayTest() override { CloseWindow(); }

    // One block of constant values fed to both items, under the realtime checker.
    void Feed(float value)
    {
        test::YRealtimeChecker checker;
        level.FeedConstant(0, value, 480);
        std::fill(std::begin(block), std::end(block), value);
        const float* pointers[] = {block};
        history.FeedChannels(pointers, 480, 1);
        EXPECT_REALTIME_CLEAN(checker);
    }
    double HistoryLevel() const { return static_cast<YHistoryCurve*>(history.GetCurve())->GetUpperLevel(); }
    int32_t VisiblePage() const
    {
        int32_t shown = -1;
        for (int32_t i = 0; i < 3; ++i)
            if (pageControls[i]->IsVisible())
                shown = shown == -1 ? i : 99;
        return shown;
    }

    YLFOMeters meters;
    YLevelMeterItem level;
    YHistoryMeterItem history;
    YMetersDisplay display{meters};
    YControl* panel = nullptr;
    YControl* mode = nullptr;
    YControl* pages = nullptr;
    YControl* pageControls[3] = {};
    YControl* enable = nullptr;
    YControl* graphOnly = nullptr;
    bool enabledShown = false;
    float block[480] = {};
};

TEST_F(YMetersDisplayTest, AttachingBuildsTheViewsAndItemsAndFeedsOnlyTheDisplayShown)
{
    // Before the display: nothing is fed.
    Feed(0.5f);
    EXPECT_EQ(level.GetCurve()->Peak(), 0.0);

    display.Attach();
    EXPECT_TRUE(meters.active.load());
    EXPECT_TRUE(meters.hasModeControl.load());
    ASSERT_EQ(display.GetViewCount(), 1);
    // The view's panel and a spacer after it in the panel's layout.
    ASSERT_EQ(panel->GetLayouts()[0]->GetControls().Count(), 2);
    EXPECT_EQ(panel->GetLayouts()[0]->GetControls()[0], display.GetView(0).GetPanel());
    // Two curves, four guide lines bound to the guide values, the cursor.
    EXPECT_EQ(display.GetCurveItemCount(), 2);
    EXPECT_EQ(editor->GetGraphs().Count(), 7);
    EXPECT_EQ(display.GetGuideLine(2).value, &meters.guides[2]);
    EXPECT_EQ(display.GetGuideLine(2).form, YValueGraph::Form::Horizontal);

    // Level mode, shown: the level item is fed, the history (a curve only) is not.
    mode->size = YSize{20, 10};
    mode->SetVisible(true);
    Feed(0.5f);
    EXPECT_GT(level.GetCurve()->Peak(), 0.0);
    EXPECT_EQ(HistoryLevel(), 0.0);
    meters.Update();
    EXPECT_GT(*display.GetView(0).GetLevel(0).upper, 0.0);

    // Time-graph mode: the curves are fed and take their history on the update.
    display.SelectMode(1);
    Feed(0.5f);
    EXPECT_GT(HistoryLevel(), 0.0);
    meters.Update();
    EXPECT_GT(meters.historyLength, 0);
    EXPECT_GE(history.GetSource()->values.Count(), 1);

    // The mode control laid out without a size: nobody looks.
    mode->size = YSize{0, 0};
    meters.Update();
    EXPECT_FALSE(meters.shown.load());
    meters.Reset();
    Feed(0.5f);
    EXPECT_EQ(HistoryLevel(), 0.0);
}

TEST_F(YMetersDisplayTest, PagesAndControlsFollowEnabledAndTheMode)
{
    display.Attach();
    struct Case
    {
        bool enabled;
        uint8_t mode;
        int32_t page;
    };
    for (const Case c : {Case{true, 0, 1}, Case{true, 1, 2}, Case{false, 1, 0}, Case{false, 0, 0}})
    {
        meters.enabled = c.enabled;
        display.SelectMode(c.mode);
        EXPECT_EQ(VisiblePage(), c.page);
        EXPECT_EQ(enabledShown, c.enabled);
        EXPECT_EQ(enable->IsEnabled(), c.enabled);
        EXPECT_EQ(graphOnly->IsEnabled(), c.enabled && c.mode != 0);
        // Curves hide while the meters are off.
        EXPECT_EQ((display.GetCurveItem(0).flags & graph_flags::kVisible) != 0, c.enabled);
    }
}

TEST_F(YMetersDisplayTest, EachAxisKindGivesItsRangeAndText)
{
    display.Attach();
    for (int32_t kind : {0, 1, 3, 5, 9})
    {
        display.leftScale.SetKind(kind);
        display.rightScale.SetKind(kind == 0 ? 4 : 0);
        meters.SetupGUI();
        const bool on = kind != 0;
        EXPECT_EQ((editor->flags & graph_editor_flags::kYLabels) != 0, on) << kind;
        EXPECT_EQ((editor->flags & graph_editor_flags::kY2Labels) != 0, !on) << kind;
        const int32_t shownKind = on ? kind : 4;
        const double* range = on ? editor->rangeY : editor->rangeY2;
        EXPECT_EQ(range[0], AxisKinds[shownKind].minimum) << kind;
        EXPECT_EQ(range[1], AxisKinds[shownKind].maximum) << kind;
        const YString text = on ? editor->GetYText(0.5) : editor->GetY2Text(0.5);
        EXPECT_EQ(text, AxisKinds[shownKind].text(editor, 0.5)) << kind;
    }
    // 5 ms per pixel at 48 kHz, 10 us at the least.
    meters.secondsPerPixel = 0.00001;
    meters.SetupGUI();
    EXPECT_EQ(meters.GetSamplesPerStep(), 1);
}

TEST_F(YMetersDisplayTest, ACurvePaintsItsLineAndFillAndTakesTheBackgroundsBrightness)
{
    YTimeGraph curve(YString("Curve"));
    YMeterCurveGraph item(curve);
    editor->AddGraph(&item, false);
    curve.values.SetCount(40);
    for (float& v : curve.values)
        v = 0.5f;
    curve.graph.ownColor = 0xFFFF0000u;
    curve.graph.ownAlpha = 255;
    curve.graph.fillFactor = 0.0;
    PaintItem(item);
    // The line across the middle row, nothing above or below it.
    EXPECT_EQ(At(20, 10) & 0x00FF0000u, 0x00FF0000u);
    EXPECT_EQ(At(20, 3), kBackground);
    EXPECT_EQ(At(20, 17), kBackground);
    // With a fill down to the base line.
    curve.graph.fillFactor = 1.0;
    PaintItem(item);
    EXPECT_NE(At(20, 17), kBackground);
    EXPECT_EQ(At(20, 3), kBackground);

    // The style: the colour scaled to the background's brightness, shown while on and visible.
    struct Case
    {
        uint32_t background;
        uint32_t color;
        uint32_t expected;
    };
    for (const Case c : {Case{0xFFFFFFFFu, 0xFF804000u, 0xFFFF7F00u}, Case{0xFF202020u, 0xFF804000u, 0xFF804000u},
                         Case{0xFF202020u, 0xFFFF8000u, 0xFF804000u}, Case{0xFFFFFFFFu, 0x80000000u, 0x80FFFFFFu}})
    {
        style.colors[1] = c.background;
        curve.color = c.color;
        UpdateMeterCurveStyle(meters, curve, item, editor);
        EXPECT_EQ(curve.graph.ownColor, c.expected);
    }
    EXPECT_TRUE((item.flags & graph_flags::kVisible) != 0);
    curve.visible = false;
    UpdateMeterCurveStyle(meters, curve, item, editor);
    EXPECT_FALSE((item.flags & graph_flags::kVisible) != 0);
}

TEST_F(YMetersDisplayTest, TheSweepCursorFadesInUpToTheSweepPosition)
{
    YSweepCursorGraph cursor(meters);
    cursor.color = 0xFF00FF00u;
    editor->AddGraph(&cursor, false);
    meters.SetHistoryPosition(20);
    PaintItem(cursor);
    // The test style's metric 5: five columns ending at column 19, brighter to the right.
    EXPECT_EQ(At(14, 5), kBackground);
    EXPECT_EQ(At(20, 5), kBackground);
    EXPECT_NE(At(19, 5), kBackground);
    EXPECT_GT(At(19, 5) & 0x0000FF00u, At(16, 5) & 0x0000FF00u);
    meters.timeGraphStatic = false;
    PaintItem(cursor);
    EXPECT_TRUE(IsBlank());
}

TEST_F(YMetersDisplayTest, ALevelLineSitsOnTheDecibelAxis)
{
    double decibels = -40.0;
    YLevelValueGraph line(YString("Level Min"), &decibels);
    YLevelValueMarker marker(line);
    EXPECT_DOUBLE_EQ(marker.GetPosition(-40.0), 0.5);
    EXPECT_DOUBLE_EQ(marker.GetValue(0.25), -60.0);
    EXPECT_EQ(marker.GetValueText(-12.0), YString("-12.0 dB"));
    EXPECT_EQ(marker.flags & graph_flags::kInteractive, 0);
    editor->AddGraph(&marker, false);
    PaintItem(marker);
    EXPECT_FALSE(IsBlank());
}

TEST_F(YMetersDisplayTest, TheMaximumValueEntryShowsTheFlagAndTheCommandTogglesIt)
{
    module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
    OpenWindow();
    display.Attach();
    YMeterSource& view = display.GetView(0).GetView();
    for (const bool on : {false, true})
    {
        view.displayMaximum = on;
        auto* menu = new YPopupMenu(window);
        AddMeterMenuItems(*menu, view);
        ASSERT_EQ(menu->GetMenuItems().GetCount(), 1);
        YListItem* item = menu->GetListItem(0);
        EXPECT_EQ(item->GetValue(), YMeterSource::kMaximumValueCommand);
        const YListItem expected(YString("Maximum value"),
                                 YString("Displays maximum value instead of current temporary maximum"),
                                 YStandardNames::FindIcon(YString(on ? "checkboxon" : "checkboxoff")), 1000);
        EXPECT_EQ(item->caption.GetText(), expected.caption.GetText());
        delete menu;
    }
    // The view's menu opens for a control and hands the chosen command to the view.
    YMeterContextMenu& menu = display.GetViewMenu(0);
    YPopupMenu* opened = menu.Open(window, YPoint{10, 10});
    ASSERT_NE(opened, nullptr);
    opened->chosenItem = opened->GetListItem(0);
    opened->chosenValue = int32_t(opened->GetListItem(0)->GetValue());
    view.displayMaximum = false;
    menu.OnClosed();
    EXPECT_TRUE(view.displayMaximum);

    // Stored with the meters' settings, in the view's "M" child.
    YXMLNode stored("Meters2");
    YStoreContext save(YStoreContext::kStoring, &stored);
    meters.Store(save);
    YXMLNode* child = stored.FindSubItem(YString::Literal("LevelM").GetRef());
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(FindStoredValue(child, "DisplayMaximum")->GetBool());
}

// The follower's meters in an editor-like window over the X11 service, hosted at (600, 500):
// the level bars in a panel on the left and the time graph on the right, the graph editor being
// the mode control. Driven by XTest.
class YMetersDisplayX11Test : public test::YX11HostedWindowFixture
{
protected:
    void SetUp() override
    {
        YX11HostedWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        level.CreateParts(YString("Level"), YString("Level"));
        level.Register(meters);
        meters.Setup(1, 48000.0);
        meters.guides[0] = 0.25;
        window = new YControl(&root, YString("window"));
        PrepareWindow(window);
        panel = new YPanel(window, YString("Levels"), false);
        panel->position = YPoint{0, 0};
        panel->size = YSize{60, 120};
        panel->SetFlag(control_flags::kSizePassSetsSize, false);
        new YStackLayout(panel, 1);
        editor = new YGraphEditor(window, YString("graph"));
        editor->flags = 0;
        editor->position = YPoint{60, 0};
        editor->size = YSize{140, 120};
        editor->SetFlag(control_flags::kSizePassSetsSize, false);
        display = std::make_unique<YMetersDisplay>(meters);
        display->SetLevelPanel(panel);
        display->SetTimeGraphEditor(editor);
        display->SetModeControl(editor);
    }
    void TearDown() override
    {
        display.reset();
        YX11HostedWindowFixture::TearDown();
    }
    // The window's pixel at a point of the editor.
    uint32_t EditorPixel(int32_t x, int32_t y) { return Pixel(60 + x, y); }
    void Feed(float value)
    {
        test::YRealtimeChecker checker;
        level.FeedConstant(0, value, 4800);
        EXPECT_REALTIME_CLEAN(checker);
    }

    YLFOMeters meters;
    YLevelMeterItem level;
    std::unique_ptr<YMetersDisplay> display;
    YControl* window = nullptr;
    YControl* panel = nullptr;
    YGraphEditor* editor = nullptr;
};

TEST_F(YMetersDisplayX11Test, LevelBarsAndATimeGraphShowWhatIsFedAndAGuideLineDrags)
{
    display->Attach();
    ASSERT_TRUE(OpenHosted());
    ASSERT_TRUE(Pump([&] { return !editor->plotRect.IsEmpty() && editor->IsShown(); }));
    // Level mode: the bars fill as they are fed.
    Feed(0.9f);
    meters.Update();
    YIndicatorControl* bar = display->GetView(0).GetBars()[0];
    ASSERT_FALSE(bar->clientRect.IsEmpty());
    EXPECT_GT(*display->GetView(0).GetLevel(0).upper, 0.5);

    // The time graph: fed while shown, painted into the window.
    display->SelectMode(1);
    for (int32_t i = 0; i < 4; ++i)
    {
        Feed(0.5f);
        meters.Update();
    }
    EXPECT_GT(meters.historyLength, 0);
    EXPECT_GT(meters.GetCurve(0).values.Count(), 1);

    // The first guide line at a quarter of the plot's height is dragged up to about its middle.
    const YRect plot = editor->plotRect;
    const int32_t x = plot.left + 70;
    const int32_t from = int32_t(std::lround(editor->PixelY(0.25)));
    const int32_t to = (plot.top + plot.bottom) / 2;
    Display* x11 = static_cast<Display*>(platform::GetNativeDisplay());
    XTestFakeMotionEvent(x11, -1, 600 + 60 + x, 500 + from, CurrentTime);
    XSync(x11, False);
    ASSERT_TRUE(Pump([&] { return true; }));
    XTestFakeButtonEvent(x11, 1, True, CurrentTime);
    XSync(x11, False);
    ASSERT_TRUE(Pump([&] { return display->GetGuideLine(0).IsDragging(); }));
    XTestFakeMotionEvent(x11, -1, 600 + 60 + x, 500 + to, CurrentTime);
    XSync(x11, False);
    ASSERT_TRUE(Pump([&] { return meters.guides[0] > 0.3; }));
    XTestFakeButtonEvent(x11, 1, False, CurrentTime);
    XSync(x11, False);
    ASSERT_TRUE(Pump([&] { return !display->GetGuideLine(0).IsDragging(); }));
    EXPECT_NEAR(meters.guides[0], 0.5, 0.1);

    // Hidden (the window goes): nothing is fed any more.
    editor->SetVisible(false);
    meters.Update();
    EXPECT_FALSE(meters.NeedsData(&meters.GetCurve(0)));
}

// The reverb's dynamics section shown in the hosted window: level bars and a time graph of its
// meters, fed by its blocks only while the display shows them.
TEST_F(YMetersDisplayX11Test, TheReverbsDynamicsSectionShowsItsMetersOnlyWhileShown)
{
    YCriticalSection section;
    YReverbDynamics dynamics(nullptr);
    dynamics.dynamics.Write(true);
    dynamics.SetupChannels(2, 48000.0, nullptr, &section);
    dynamics.Configure(48000.0, nullptr);
    std::vector<float> left(256, 0.5f);
    std::vector<float> right(256, 0.5f);
    float* pointers[] = {left.data(), right.data()};
    auto run = [&] {
        test::YRealtimeChecker checker;
        for (int32_t b = 0; b < 20; ++b)
        {
            std::fill(left.begin(), left.end(), 0.5f);
            std::fill(right.begin(), right.end(), 0.5f);
            dynamics.Process(pointers, pointers, pointers, pointers, 256, 2, false, &section);
        }
        EXPECT_REALTIME_CLEAN(checker);
    };
    run();
    EXPECT_EQ(dynamics.inputItem.GetCurve()->Peak(), 0.0);

    display.reset();
    display = std::make_unique<YMetersDisplay>(dynamics.meters);
    display->SetLevelPanel(panel);
    display->SetTimeGraphEditor(editor);
    display->SetModeControl(editor);
    display->Attach();
    ASSERT_TRUE(OpenHosted());
    ASSERT_TRUE(Pump([&] { return !editor->plotRect.IsEmpty() && editor->IsShown(); }));
    EXPECT_EQ(display->GetViewCount(), 5);
    EXPECT_EQ(display->GetCurveItemCount(), 5);
    run();
    dynamics.meters.Update();
    EXPECT_NEAR(dynamics.inputItem.GetCurve()->Peak(), 0.5, 1e-6);
    EXPECT_GT(*display->GetView(2).GetLevel(0).upper, 0.0);
    // The time graph asks for its history at its first update and shows it from the next.
    display->SelectMode(1);
    for (int32_t i = 0; i < 2; ++i)
    {
        run();
        dynamics.meters.Update();
    }
    EXPECT_GT(dynamics.meters.GetCurve(2).values.Count(), 1);
    display.reset();
}

} // namespace meters_display_test
} // namespace corvale
