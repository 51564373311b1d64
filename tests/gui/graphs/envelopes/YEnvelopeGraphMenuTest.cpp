#include "gui/graphs/envelopes/YEnvelopeGraphMenu.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/values/YExpression.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlItem.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/envelopes/YStepSequenceEditor.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/standard/edits/YSelector.h"
#include "gui/windows/YControlEvent.h"
#include "module/YExpressionHelp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace corvale
{
namespace envelope_graph_menu_test
{

std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

namespace cf = control_flags;
using P = YEnvelopePoint;
using M = YEnvelopeGraphMenu;

struct PointSpec
{
    double x;
    double y;
    uint8_t flags = P::kDefaultFlags;
};

constexpr uint8_t kFixedEnd = P::kDefaultFlags | P::kLockedX;

// An envelope graph in a 201 x 101 editor without zoomers or labels (x 0..1 on columns 0..200,
// y 0..1 on rows 100..0) under a started GUI module; each modal run hands the running window to
// the test's script.
class EnvelopeGraphMenuTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    EnvelopeGraphMenuTest()
    {
        font = test::MakeFakeFont();
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        editor = new YGraphEditor(window, YString("Graph"));
        editor->position = YPoint{20, 10};
        editor->size = YSize{201, 101};
        editor->SetFlag(cf::kSizePassSetsSize, false);
        editor->HideZoomers();
        OpenWindow();
        envelope.SetLock(&lock);
        graph.SetEnvelope(&envelope, false);
        editor->AddGraph(&graph, true);
        envelope.changeEvent.Subscribe(this, [this](const YEnvelopeEventPayload& payload) {
            changes.push_back(payload.pointIndex);
        });
        fake->modalScript = [this](YControl* running) {
            runs.push_back(running);
            if (script)
                script(running);
        };
    }
    ~EnvelopeGraphMenuTest() override
    {
        UnsubscribeAll();
        fake->modalScript = nullptr;
        CloseWindow();
        style.font = nullptr;
    }

    void SetPoints(const std::vector<PointSpec>& specs)
    {
        envelope.GetPoints().Clear();
        for (const PointSpec& spec : specs)
        {
            auto* point = new P(spec.x, spec.y, 0.0);
            point->flags = spec.flags;
            envelope.AddPoint(point);
        }
        envelope.Update();
        graph.GetEvaluator().Prepare(envelope, true, true);
        changes.clear();
    }
    P& Point(int32_t index) { return *envelope.GetPoint(index); }
    void TargetAll()
    {
        targets.Clear();
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
            targets.Add(envelope.GetPoint(i));
    }
    void Target(std::vector<int32_t> indices)
    {
        targets.Clear();
        for (int32_t index : indices)
            targets.Add(envelope.GetPoint(index));
    }
    std::unique_ptr<M> Menu(bool canInsert = true, YPoint click = YPoint{100, 50})
    {
        const int32_t at[2] = {click.x, click.y};
        return std::make_unique<M>(editor, &graph, at, &targets, canInsert);
    }
    // The captions of the menu's push buttons (not the check boxes), in building order, with the
    // enabled state.
    static std::vector<std::string> Buttons(const YControl& menu)
    {
        std::vector<std::string> found;
        for (int32_t i = 0; i < menu.GetChildCount(); ++i)
        {
            auto* button = dynamic_cast<YButton*>(menu.GetChild(i));
            if (button == nullptr || dynamic_cast<YCheckBox*>(button) != nullptr)
                continue;
            std::string text = Text(button->GetShownCaption().GetText());
            if (!button->IsEnabled())
                text += " (off)";
            found.push_back(text);
        }
        return found;
    }
    YButton* FindButton(const YControl& menu, const char* caption)
    {
        for (int32_t i = 0; i < menu.GetChildCount(); ++i)
            if (auto* button = dynamic_cast<YButton*>(menu.GetChild(i));
                button != nullptr && Text(button->GetShownCaption().GetText()) == caption)
                return button;
        return nullptr;
    }

    std::unique_ptr<YFont> font;
    YSharedExclusiveLock lock;
    YEnvelope envelope;
    YEnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
    YArray<YEnvelopePoint*> targets;
    std::vector<int32_t> changes;
    std::vector<YControl*> runs;
    std::function<void(YControl*)> script;
};

// --- The panel ---------------------------------------------------------------------------------

TEST_F(EnvelopeGraphMenuTest, TheRowsAndCaptionFollowTheTargets)
{
    struct Case
    {
        const char* name;
        std::vector<PointSpec> points;
        std::vector<int32_t> targets;
        const char* caption;
        bool locked;
        std::vector<std::string> buttons;
        bool panels;
    };
    const std::vector<std::string> always = {"Export CSV", "Import CSV", "Expression evaluator", "Analyse audio"};
    auto row = [&](std::vector<std::string> head) {
        head.insert(head.end(), always.begin(), always.end());
        return head;
    };
    const std::vector<std::string> withTargets = {"Insert points", "Step sequencer", "Clear points", "Randomize",
                                                  "Mirror X",      "Mirror Y"};
    const std::vector<Case> cases = {
        {"no targets", {}, {}, "Properties of all points", true, row({"Insert points", "Step sequencer"}), false},
        {"one of three",
         {{0, 0, kFixedEnd}, {0.5, 0.5}, {1, 1, kFixedEnd}},
         {1},
         "Point properties",
         false,
         row(withTargets),
         true},
        {"all of one", {{0.5, 0.5, P::kDefaultFlags | P::kFixed}}, {0}, "Properties of all points", true,
         row(withTargets), true},
        {"two of four",
         {{0, 0}, {0.3, 0.5, P::kDefaultFlags | P::kFixed}, {0.6, 0.5}, {1, 1}},
         {1, 2},
         "Properties of 2 points",
         false,
         row(withTargets),
         true},
        {"three of four",
         {{0, 0}, {0.3, 0.5}, {0.6, 0.5}, {1, 1}},
         {0, 1, 2},
         "Properties of 3 points",
         false,
         row({"Insert points", "Step sequencer", "Clear points", "Distribute points", "Randomize", "Mirror X",
              "Mirror Y"}),
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetPoints(c.points);
        Target(c.targets);
        auto menu = Menu();
        EXPECT_EQ(menu->GetName(), YString("EnvelopeMenu"));
        EXPECT_EQ(Text(menu->GetCaptionText()), c.caption);
        EXPECT_EQ(menu->GetLockedBox()->IsChecked(), c.locked);
        std::vector<std::string> buttons = Buttons(*menu);
        // The Close button is added first.
        ASSERT_FALSE(buttons.empty());
        EXPECT_EQ(buttons.front(), "Close");
        buttons.erase(buttons.begin());
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(menu->GetTypeSelector() != nullptr, c.panels);
        EXPECT_EQ(menu->GetIntegralItem() != nullptr, c.panels);
        EXPECT_EQ(menu->GetFasterItem() != nullptr, c.panels);
        // The icons are drawn only with the curvature panel.
        EXPECT_EQ(menu->GetTypeIcon(8).GetWidth() == M::kTypeIconSize, c.panels);
    }
}

TEST_F(EnvelopeGraphMenuTest, TheExpressionButtonsHelpEndsWithTheLanguageReferenceOfEveryFunction)
{
    auto menu = Menu();
    YButton* button = FindButton(*menu, "Expression evaluator");
    ASSERT_NE(button, nullptr);
    const std::string help = Text(button->help);
    const std::string reference = Text(YExpressionHelp::GetText());
    ASSERT_GE(help.size(), reference.size());
    EXPECT_EQ(help.substr(0, 45), "<name>Expression evaluator</name> lets you ge");
    EXPECT_EQ(help.substr(help.size() - reference.size()), reference);
    // The reference covers what the engine compiles: every function with its argument count.
    const char* calls[] = {"max(1, 2)",      "min(1, 2)",       "limit(1, 0, 2)", "to01(1, 0, 2)", "tom11(1, 0, 2)",
                           "from01(1, 0, 2)", "fromm11(1, 0, 2)", "sqrt(2)",        "sqr(2)",        "abs(2)",
                           "sgn(2)",          "inv(2)",           "exp(2)",         "ln(2)",         "log10(2)",
                           "log(2, 3)",       "sin(2)",           "cos(2)",         "tan(2)",        "asin(1)",
                           "acos(1)",         "atan(2)",          "sinh(2)",        "cosh(2)",       "tanh(2)",
                           "floor(2)",        "ceil(2)",          "round(2)",       "rand(2)",       "todb(2)",
                           "fromdb(2)",       "f01(2)",           "ffrom01(2)"};
    YExpressionVariables variables;
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        EXPECT_NE(YExpression::Compile(YString(call), variables), nullptr);
        const std::string name = std::string(call).substr(0, std::string(call).find('('));
        EXPECT_NE(reference.find("<value>" + name + "("), std::string::npos);
    }
    for (const char* constant : {"pi", "e", "ln2", "sqrt2"})
        EXPECT_NE(reference.find(std::string("<value>") + constant + "</value>"), std::string::npos) << constant;
}

TEST_F(EnvelopeGraphMenuTest, TheSwitchesStartFromTheEnvelopeAndTheFirstTarget)
{
    SetPoints({{0, 0, kFixedEnd}, {0.5, 0.5}, {1, 1, kFixedEnd}});
    envelope.DrawingMode = 1;
    envelope.SnapToGridY = 1;
    Point(1).type = 11;
    Point(1).flags = P::kSymmetricSmoothing;
    Point(1).smoothingType = 1;
    Target({1, 2});
    auto menu = Menu();
    EXPECT_TRUE(menu->GetDrawingModeBox()->IsChecked());
    EXPECT_FALSE(menu->GetSnapXBox()->IsChecked());
    EXPECT_TRUE(menu->GetSnapYBox()->IsChecked());
    EXPECT_EQ(menu->GetTypeSelector()->GetSelection(), 11);
    EXPECT_EQ(menu->GetTypeSelector()->GetOptionCount(), 13);
    EXPECT_FALSE(menu->GetIntegralItem()->IsChecked());
    EXPECT_TRUE(menu->GetLockSidesItem()->IsChecked());
    EXPECT_FALSE(menu->GetProportionalItem()->IsChecked());
    EXPECT_TRUE(menu->GetFasterItem()->IsChecked());
    EXPECT_EQ(menu->GetPresetManager().GetTypeName(), YString("yenvelope"));
}

TEST_F(EnvelopeGraphMenuTest, InsertAndClearAreEnabledByThePointLimits)
{
    SetPoints({{0, 0, kFixedEnd}, {0.5, 0.5}, {1, 1, kFixedEnd}});
    TargetAll();
    graph.MaxPoints = 3;
    graph.MinPoints = 3;
    auto full = Menu();
    EXPECT_FALSE(FindButton(*full, "Insert points")->IsEnabled());
    EXPECT_FALSE(FindButton(*full, "Clear points")->IsEnabled());
    full.reset();
    graph.MaxPoints = 4;
    graph.MinPoints = 2;
    auto open = Menu();
    EXPECT_TRUE(FindButton(*open, "Insert points")->IsEnabled());
    EXPECT_TRUE(FindButton(*open, "Clear points")->IsEnabled());
    open.reset();
    auto noInsert = Menu(false);
    EXPECT_EQ(FindButton(*noInsert, "Insert points"), nullptr);
}

TEST_F(EnvelopeGraphMenuTest, TheTypeIconsDrawTheirShapes)
{
    YAlphaMask icon;
    for (int32_t type = 0; type < P::kTypeCount; ++type)
    {
        SCOPED_TRACE(type);
        M::DrawTypeIcon(icon, type);
        ASSERT_EQ(icon.GetWidth(), 48);
        ASSERT_EQ(icon.GetHeight(), 48);
        int32_t covered = 0;
        for (int32_t i = 0; i < 48 * 48; ++i)
            covered += icon.GetCoverage()[i] != 0 ? 1 : 0;
        EXPECT_GT(covered, 30);
        // Nothing outside the drawing area's one-pixel margin around 3 .. 45.
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 48; ++x)
                if (x < 1 || x > 47 || y < 1 || y > 47)
                {
                    EXPECT_EQ(icon.GetCoverage()[y * 48 + x], 0) << x << "," << y;
                }
    }
    // Stairs: the first tread on the bottom row, the last on the top row.
    M::DrawTypeIcon(icon, P::kStairs);
    EXPECT_GT(icon.GetCoverage()[45 * 48 + 8], 100);
    EXPECT_GT(icon.GetCoverage()[3 * 48 + 40], 100);
    EXPECT_EQ(icon.GetCoverage()[3 * 48 + 8], 0);
    // Type 0 (x squared) carries the disc at column 24 on its curve (v = 0.25 there).
    M::DrawTypeIcon(icon, P::kQuadratic);
    EXPECT_EQ(icon.GetCoverage()[int32_t(45 - 42 * 0.25) * 48 + 24], 255);
}

// --- The commands after the panel closed -----------------------------------------------------------

TEST_F(EnvelopeGraphMenuTest, ClearPointsKeepsOnlyTheFixedEnds)
{
    SetPoints({{0, 0, kFixedEnd}, {0.3, 0.5, P::kDefaultFlags | P::kFixed}, {0.6, 0.2, P::kDefaultFlags | P::kLockedY},
               {0.8, 0.4}, {1, 1, kFixedEnd}});
    TargetAll();
    auto menu = Menu();
    script = [](YControl* running) { running->CloseWindow(M::kResultClear); };
    menu->ExecuteMenu();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], menu.get());
    // The locked point goes too; the y-fixed one stays with the ends.
    ASSERT_EQ(envelope.GetPointCount(), 3);
    EXPECT_EQ(Point(0).x, 0.0);
    EXPECT_EQ(Point(1).x, 0.6);
    EXPECT_EQ(Point(2).x, 1.0);
    EXPECT_EQ(changes, std::vector<int32_t>{-1});
    EXPECT_EQ(targets.Count(), 0);
}

TEST_F(EnvelopeGraphMenuTest, InsertAddsAPointAtTheClickAndOtherResultsDoNothing)
{
    SetPoints({{0, 0, kFixedEnd}, {1, 1, kFixedEnd}});
    TargetAll();
    {
        auto menu = Menu(true, YPoint{100, 20});
        script = [](YControl* running) { running->CloseWindow(2); };
        menu->ExecuteMenu();
        EXPECT_EQ(envelope.GetPointCount(), 2);
        script = [](YControl* running) { running->CloseWindow(M::kResultInsert); };
        menu->ExecuteMenu();
    }
    ASSERT_EQ(envelope.GetPointCount(), 3);
    EXPECT_NEAR(Point(1).x, 0.5, 1e-9);
    EXPECT_NEAR(Point(1).y, 0.8, 1e-9);
    const YEnvelopeGraph::PointerState& pointer = graph.GetPointer(0);
    EXPECT_EQ(pointer.Target, -1);
    EXPECT_EQ(pointer.Kind, YEnvelopeGraph::kMovePoint);
    EXPECT_FALSE(pointer.ChangePending);
}

TEST_F(EnvelopeGraphMenuTest, ARightClickOpensTheMenuForWhatLiesUnderThePointer)
{
    SetPoints({{0, 0, kFixedEnd}, {0.5, 0.5}, {1, 1, kFixedEnd}});
    struct Seen
    {
        int32_t targets;
        bool insert;
        std::string caption;
    };
    std::vector<Seen> seen;
    script = [&](YControl* running) {
        auto* menu = dynamic_cast<M*>(running);
        ASSERT_NE(menu, nullptr);
        seen.push_back({menu->GetTargets().Count(), FindButton(*menu, "Insert points") != nullptr,
                        Text(menu->GetCaptionText())});
        running->CloseWindow(2);
    };
    auto rightClick = [&](int32_t x, int32_t y) {
        YControlEvent event;
        event.target = editor;
        event.kind = YControlEvent::kRightUp;
        event.position = YPoint{x, y};
        return graph.HandleEvent(*editor, event);
    };
    EXPECT_EQ(rightClick(100, 50), 1); // the middle point
    EXPECT_EQ(rightClick(30, 85), 1);  // on the first segment, away from its handle
    EXPECT_EQ(rightClick(150, 90), 1); // nothing there
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].targets, 1);
    EXPECT_FALSE(seen[0].insert);
    EXPECT_EQ(seen[0].caption, "Point properties");
    EXPECT_EQ(seen[1].targets, 2);
    EXPECT_TRUE(seen[1].insert);
    EXPECT_EQ(seen[2].targets, 3);
    EXPECT_TRUE(seen[2].insert);
    EXPECT_EQ(seen[2].caption, "Properties of all points");
}

// --- The handlers ---------------------------------------------------------------------------------

TEST_F(EnvelopeGraphMenuTest, DistributeMovesTheInnerTargetsToEqualSpacing)
{
    SetPoints({{0, 0, kFixedEnd}, {0.1, 0.5}, {0.2, 0.5}, {0.9, 0.5}, {1, 1, kFixedEnd}});
    Target({1, 2, 3});
    auto menu = Menu();
    menu->OnDistribute();
    EXPECT_DOUBLE_EQ(Point(1).x, 0.1);
    EXPECT_DOUBLE_EQ(Point(2).x, 0.5);
    EXPECT_DOUBLE_EQ(Point(3).x, 0.9);
    EXPECT_EQ(changes, std::vector<int32_t>{-1});
    // With fewer than three targets nothing moves, but the change is still announced.
    Target({1, 2});
    Point(2).x = 0.3;
    menu->OnDistribute();
    EXPECT_EQ(Point(2).x, 0.3);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(EnvelopeGraphMenuTest, RandomizeMovesEveryFreePointWithinTheRange)
{
    SetPoints({{0, 1.0, kFixedEnd}, {0.3, 0.5}, {0.6, 0.5, P::kDefaultFlags | P::kLockedY}, {1, 1.0}});
    Target({1});
    YRandomGenerator::SetState(12345);
    // The same draws: one per point without the y lock, in point order.
    std::vector<double> draws;
    for (int32_t i = 0; i < 3; ++i)
    {
        uint32_t u = YRandomGenerator::DrawUInt32();
        draws.push_back((u == 4294967295u ? 0 : u) * 2.0 / 4294967295.0 - 1.0);
    }
    YRandomGenerator::SetState(12345);
    auto menu = Menu();
    menu->OnRandomize();
    EXPECT_DOUBLE_EQ(Point(0).y, std::min(1.0, 1.0 + 0.1 * draws[0]));
    EXPECT_DOUBLE_EQ(Point(1).y, 0.5 + 0.1 * draws[1]);
    EXPECT_EQ(Point(2).y, 0.5);
    EXPECT_DOUBLE_EQ(Point(3).y, std::min(1.0, 1.0 + 0.1 * draws[2]));
    EXPECT_EQ(changes, std::vector<int32_t>{-1});
}

TEST_F(EnvelopeGraphMenuTest, MirrorXSwapsFixedEndLevelsAndMirrorsTheInnerPoints)
{
    SetPoints({{0, 0.1, kFixedEnd}, {0.2, 0.4}, {0.7, 0.6}, {1, 0.9, kFixedEnd}});
    TargetAll();
    auto menu = Menu();
    menu->OnInvertX();
    ASSERT_EQ(envelope.GetPointCount(), 4);
    EXPECT_EQ(Point(0).x, 0.0);
    EXPECT_EQ(Point(0).y, 0.9);
    EXPECT_NEAR(Point(1).x, 0.3, 1e-12);
    EXPECT_EQ(Point(1).y, 0.6);
    EXPECT_NEAR(Point(2).x, 0.8, 1e-12);
    EXPECT_EQ(Point(2).y, 0.4);
    EXPECT_EQ(Point(3).y, 0.1);
    // The target list is refilled in the new order (every point, none selected).
    ASSERT_EQ(targets.Count(), 4);
    EXPECT_EQ(targets[1], &Point(1));
    EXPECT_EQ(changes, std::vector<int32_t>{-1});
}

TEST_F(EnvelopeGraphMenuTest, MirrorYKeepsTheOrderAndTheYFixedPoints)
{
    envelope.minY = -1.0;
    SetPoints({{0, 0.5}, {0.5, 0.25, P::kDefaultFlags | P::kLockedY}, {1, -0.5}});
    TargetAll();
    P* first = &Point(0);
    auto menu = Menu();
    menu->OnInvertY();
    EXPECT_EQ(&Point(0), first);
    EXPECT_EQ(Point(0).y, -0.5);
    EXPECT_EQ(Point(1).y, 0.25);
    EXPECT_EQ(Point(2).y, 0.5);
    EXPECT_EQ(changes, std::vector<int32_t>{-1});
}

TEST_F(EnvelopeGraphMenuTest, ThePropertyHandlersSetEveryTarget)
{
    SetPoints({{0, 0, kFixedEnd}, {0.3, 0.5}, {0.6, 0.5}, {1, 1, kFixedEnd}});
    for (int32_t i = 0; i < 4; ++i)
    {
        Point(i).c = 0.4;
        Point(i).cx = -0.2;
        Point(i).SmoothX1 = 0.3;
        Point(i).SmoothX2 = 0.1;
    }
    Target({1, 2});
    auto menu = Menu();
    auto targetsOnly = [&](const char* what, const std::function<bool(const P&)>& changed) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(changed(Point(0)));
        EXPECT_TRUE(changed(Point(1)));
        EXPECT_TRUE(changed(Point(2)));
        EXPECT_FALSE(changed(Point(3)));
    };

    menu->GetTypeSelector()->SetSelection(9, false);
    menu->OnCurvatureChange();
    targetsOnly("type", [](const P& p) { return p.type == 9; });
    menu->OnClearCurvature();
    targetsOnly("curvature", [](const P& p) { return p.c == 0 && p.cx == 0; });
    menu->OnClearSmoothing();
    targetsOnly("smoothing", [](const P& p) { return p.SmoothX1 == 0 && p.SmoothX2 == 0; });
    menu->GetIntegralItem()->SetChecked(false);
    menu->OnIntegralCurvature();
    targetsOnly("integral", [](const P& p) { return (p.flags & P::kWholeRepeats) == 0; });
    menu->GetLockSidesItem()->SetChecked(false);
    menu->OnLockSidesChange();
    targetsOnly("lock sides", [](const P& p) { return (p.flags & P::kSymmetricSmoothing) == 0; });
    menu->GetProportionalItem()->SetChecked(false);
    menu->OnProportionalChange();
    targetsOnly("proportional", [](const P& p) { return (p.flags & P::kCenteredSmoothing) == 0; });
    menu->GetFasterItem()->SetChecked(true);
    menu->OnSmoothnessCheckChange();
    targetsOnly("faster", [](const P& p) { return p.smoothingType == 1; });
    menu->GetLockedBox()->SetChecked(true, false);
    menu->OnLockChange();
    targetsOnly("locked", [](const P& p) { return (p.flags & P::kFixed) != 0; });
    // A user's change of an item runs its handler.
    menu->GetFasterItem()->ChangeChecked(false);
    EXPECT_EQ(Point(1).smoothingType, 0);
    // Every edit is announced once; no handler reorders the points.
    EXPECT_EQ(changes, std::vector<int32_t>(9, -1));
    EXPECT_EQ(Point(1).x, 0.3);
}

TEST_F(EnvelopeGraphMenuTest, TheGlobalSwitchesGoIntoTheEnvelopeAndRefillTheTargets)
{
    SetPoints({{0, 0, kFixedEnd}, {0.5, 0.5}, {1, 1, kFixedEnd}});
    Target({1});
    auto menu = Menu();
    menu->GetDrawingModeBox()->SetChecked(true, false);
    menu->GetSnapXBox()->SetChecked(true, false);
    menu->OnGlobalChange();
    EXPECT_EQ(envelope.DrawingMode, 1);
    EXPECT_EQ(envelope.SnapToGridX, 1);
    EXPECT_EQ(envelope.SnapToGridY, 0);
    // None is selected: every point is a target now; no change event for switches.
    EXPECT_EQ(targets.Count(), 3);
    EXPECT_TRUE(changes.empty());
    // A preset loaded through the menu's manager reads the switches again.
    menu->GetDrawingModeBox()->SetChecked(false, false);
    menu->GetPresetManager().PresetLoaded.ExecuteImmediately(YPresetManagerEventPayload{});
    EXPECT_EQ(envelope.DrawingMode, 0);
}

TEST_F(EnvelopeGraphMenuTest, TheGridPopupOffersDisableAndThreeToSixteen)
{
    SetPoints({{0, 0, kFixedEnd}, {1, 1, kFixedEnd}});
    TargetAll();
    envelope.OverrideUnitsX = 3;
    auto menu = Menu();
    std::vector<std::string> captions;
    std::vector<int32_t> checked;
    intptr_t choose = 0;
    script = [&](YControl* running) {
        auto* popup = dynamic_cast<YPopupMenu*>(running);
        ASSERT_NE(popup, nullptr);
        captions.clear();
        checked.clear();
        for (int32_t i = 0; i < popup->GetMenuItems().GetCount(); ++i)
        {
            YListItem* item = popup->GetListItem(i);
            captions.push_back(Text(item->caption.GetText()));
            if (item->GetCheck() != 0)
                checked.push_back(i);
        }
        if (choose < 0)
        {
            running->CloseWindow(2);
            return;
        }
        popup->SelectItem(choose == 0 ? 0 : int32_t(choose) - 2, false);
        popup->ActivateCurrent();
    };
    choose = 5;
    menu->OnGridButton(0);
    ASSERT_EQ(captions.size(), 15u);
    EXPECT_EQ(captions.front(), "Disable");
    EXPECT_EQ(captions[1], "3");
    EXPECT_EQ(captions.back(), "16");
    EXPECT_EQ(checked, std::vector<int32_t>{1});
    EXPECT_EQ(envelope.OverrideUnitsX, 5);
    choose = 0;
    menu->OnGridButton(0);
    EXPECT_EQ(checked, std::vector<int32_t>{3});
    EXPECT_EQ(envelope.OverrideUnitsX, 0);
    choose = -1;
    envelope.OverrideUnitsY = 7;
    menu->OnGridButton(1);
    EXPECT_EQ(checked, std::vector<int32_t>{5});
    EXPECT_EQ(envelope.OverrideUnitsY, 7);
    EXPECT_TRUE(changes.empty());
}

TEST_F(EnvelopeGraphMenuTest, TheStepSequenceBuildsStairsAndKeepsTheFixedEnds)
{
    SetPoints({{0, 0, kFixedEnd}, {0.5, 0.5}, {1, 1, P::kDefaultFlags}});
    envelope.ownerValue = 0.1;
    TargetAll();
    auto menu = Menu();
    menu->OnStepSequencer();
    EXPECT_EQ(graph.StepCount, 8);
    EXPECT_EQ(graph.StepValues[0], double(0.1f));
    EXPECT_EQ(graph.StepValues[31], double(0.1f));
    for (int32_t i = 0; i < 8; ++i)
        graph.StepValues[i] = 0.1 * i;
    menu->ApplyStepSequence();
    ASSERT_EQ(envelope.GetPointCount(), 9);
    for (int32_t i = 0; i <= 8; ++i)
    {
        EXPECT_DOUBLE_EQ(Point(i).x, i / 8.0);
        EXPECT_EQ(Point(i).type, P::kStairs);
    }
    EXPECT_DOUBLE_EQ(Point(7).y, 0.7);
    EXPECT_DOUBLE_EQ(Point(8).y, 0.7);
    EXPECT_NE(Point(0).flags & P::kLockedX, 0);
    EXPECT_EQ(Point(8).flags & P::kLockedX, 0);
    EXPECT_EQ(changes, std::vector<int32_t>{-1});
}

TEST_F(EnvelopeGraphMenuTest, TheStepSequencerWindowEditsTheStepsAndOkClosesTheMenu)
{
    SetPoints({{0, 0, kFixedEnd}, {0.5, 0.5}, {1, 1, kFixedEnd}});
    envelope.minY = -2.0;
    envelope.maxY = 3.0;
    envelope.ownerValue = 0.25;
    TargetAll();
    auto menu = Menu();
    YStepSequenceEditor* shown = nullptr;
    for (const int32_t result : {2, 1})
    {
        script = [&, result](YControl* running) {
            shown = dynamic_cast<YStepSequenceEditor*>(running);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(Text(shown->GetName()), "EnvelopeStepSequencerEditor");
            EXPECT_EQ(shown->GetStepGraph().minimum, -2.0);
            EXPECT_EQ(shown->GetStepGraph().maximum, 3.0);
            EXPECT_EQ(shown->GetStepGraph().defaultValue, 0.25);
            EXPECT_EQ(shown->GetStepGraph().steps, graph.StepValues);
            graph.StepCount = 2;
            graph.StepValues[0] = 1.5;
            graph.StepValues[1] = -1.0;
            running->CloseWindow(result);
        };
        menu->modalResult = 0;
        menu->OnStepSequencer();
        if (result == 2)
        {
            EXPECT_EQ(envelope.GetPointCount(), 3) << "a cancel leaves the envelope";
            EXPECT_EQ(graph.StepCount, 8) << "and puts the steps back";
            EXPECT_EQ(graph.StepValues[0], double(0.25f));
            EXPECT_EQ(menu->modalResult, 0);
            EXPECT_TRUE(changes.empty());
        }
    }
    ASSERT_EQ(envelope.GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(Point(1).x, 0.5);
    EXPECT_EQ(Point(0).y, 1.5);
    EXPECT_EQ(Point(1).y, -1.0);
    EXPECT_EQ(Point(2).y, -1.0);
    EXPECT_EQ(Point(1).type, P::kStairs);
    EXPECT_NE(Point(2).flags & P::kLockedX, 0);
    EXPECT_EQ(menu->modalResult, M::kResultStepSequencer);
    EXPECT_EQ(changes, std::vector<int32_t>{-1});
}

} // namespace envelope_graph_menu_test
} // namespace corvale
