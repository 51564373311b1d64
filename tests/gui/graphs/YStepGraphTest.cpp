#include "gui/graphs/YStepGraph.h"

#include "gui/YFakeFontFace.h"
#include "gui/YGraphItemTestSupport.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/windows/YControlEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvale
{
namespace step_graph_test
{

using Ev = YControlEvent;

// Steps over a plot of 201 x 101 pixels at the window's corner: a position p along the steps lies
// at x = 200 p, a value v of -1..1 at y = 50 - 50 v.
class YStepGraphTest : public test::YGraphItemFixture, public YEventSubscriber
{
protected:
    YStepGraphTest() : YGraphItemFixture(201, 101)
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        font = test::MakeFakeFont();
        style.font = font.get();
        editor->SetFlag(control_flags::kSizePassSetsSize, false);
        editor->size = YSize{201, 101};
        OpenWindow();
        graph.steps = values;
        graph.stepCount = &count;
        graph.stepChangeEvent.Subscribe(this, [this](const YStepGraphPayload& payload) {
            changed.push_back(payload.index);
        });
        editor->AddGraph(&graph, false);
        fake->modalScript = [this](YControl* running) {
            auto* menu = dynamic_cast<YPopupMenu*>(running);
            ASSERT_NE(menu, nullptr);
            menuEntries = menu->GetMenuItems().GetCount();
            menu->SelectItem(0, false);
            menu->ActivateCurrent();
        };
    }
    ~YStepGraphTest() override
    {
        fake->modalScript = nullptr;
        UnsubscribeAll();
        editor->RemoveGraph(&graph);
        CloseWindow();
    }
    int32_t Send(int32_t kind, YPoint at, uint8_t modifiers = 0, int32_t touch = 0)
    {
        return SendTo(graph, kind, at, modifiers, touch);
    }

    std::unique_ptr<YFont> font;
    double values[400] = {};
    int32_t count = 10;
    YStepGraph graph;
    std::vector<int32_t> changed;
    int32_t menuEntries = 0;
};

TEST_F(YStepGraphTest, BarsGrowFromTheDefaultInsetByAPixelAndTooManyStepsDrawNothing)
{
    count = 16;
    values[0] = 1.0f;
    values[1] = -0.5f;
    PaintItem(graph);
    // 12.5 pixels per step: step 0 spans 0..11, drawn 1..10, from y 0 down to the default's 50.
    const uint32_t bar = At(5, 20);
    EXPECT_NEAR(int32_t(bar & 0xFFu), 220, 1);
    EXPECT_EQ(At(0, 20), kBackground);
    EXPECT_EQ(At(11, 20), kBackground);
    EXPECT_EQ(At(10, 20), bar);
    EXPECT_EQ(At(1, 0), bar);
    // Step 1 (12..24, drawn 13..23) grows downwards to y 75.
    EXPECT_EQ(At(18, 45), kBackground);
    EXPECT_EQ(At(18, 60), bar);
    EXPECT_EQ(At(18, 75), bar);
    EXPECT_EQ(At(18, 77), kBackground);
    EXPECT_EQ(At(12, 60), kBackground);

    // Without the plain-colour option even steps take 100/256 and odd ones 80/256 of the alpha.
    graph.options = YStepGraph::kHorizontal;
    PaintItem(graph);
    EXPECT_NEAR(int32_t(At(5, 20) & 0xFFu), 85, 2);
    EXPECT_NEAR(int32_t(At(18, 60) & 0xFFu), 68, 2);

    count = 300;
    PaintItem(graph);
    EXPECT_TRUE(IsBlank());
    count = 0;
    PaintItem(graph);
    EXPECT_TRUE(IsBlank());
}

TEST_F(YStepGraphTest, WithoutTheHorizontalOptionStepsRunDownwardsAndValuesToTheRight)
{
    graph.options = YStepGraph::kPlainColor;
    values[0] = 0.5f;
    PaintItem(graph);
    // Step 0 spans rows 0..9 (drawn 1..8), from the default's x = 100 to x = 150.
    EXPECT_NE(At(120, 5), kBackground);
    EXPECT_EQ(At(120, 0), kBackground);
    EXPECT_EQ(At(120, 9), kBackground);
    EXPECT_EQ(At(152, 5), kBackground);
    EXPECT_EQ(At(98, 5), kBackground);

    Send(Ev::kLeftDown, {150, 35});
    Send(Ev::kLeftUp, {150, 35});
    EXPECT_FLOAT_EQ(values[3], 0.5f);
    // A fine drag counts pixels to the right.
    Send(Ev::kLeftDown, {100, 55}, Ev::kControlKey);
    Send(Ev::kMouseMove, {110, 55}, Ev::kControlKey);
    Send(Ev::kLeftUp, {110, 55});
    EXPECT_NEAR(values[5], 0.02, 1e-6);
}

TEST_F(YStepGraphTest, WithAGeneratorTheStepFormIsDrawnFromZero)
{
    YSignalGenerator generator;
    generator.StepCount = 2;
    generator.editedShape.steps[0] = 1.0;
    generator.editedShape.steps[1] = -1.0;
    graph.generator = &generator;
    PaintItem(graph);
    // The first half lies above the zero line, the second below it.
    EXPECT_NE(At(50, 25), kBackground);
    EXPECT_EQ(At(50, 75), kBackground);
    EXPECT_NE(At(150, 75), kBackground);
    EXPECT_EQ(At(150, 25), kBackground);
}

TEST_F(YStepGraphTest, DrawingQuantisesFineDragsLockAStepAndEditsReachTheGenerator)
{
    YSignalGenerator generator;
    graph.generator = &generator;
    graph.currentStepType = 3;
    graph.RelayTo(generator);
    std::vector<int32_t> shapes;
    std::vector<int32_t> stepValues;
    generator.indexedSettingChanged[YSignalGenerator::kIndexedStepShapes].Subscribe(
        this, [&](const YSignalGeneratorSettingPayload& payload) { shapes.push_back(payload.index); });
    generator.indexedSettingChanged[YSignalGenerator::kIndexedStepValues].Subscribe(
        this, [&](const YSignalGeneratorSettingPayload& payload) { stepValues.push_back(payload.index); });

    // Absolute: the value under the pointer, every step the drag crosses.
    EXPECT_EQ(Send(Ev::kLeftDown, {30, 25}), 1);
    EXPECT_FLOAT_EQ(values[1], 0.5f);
    Send(Ev::kMouseMove, {50, 90});
    EXPECT_FLOAT_EQ(values[2], -0.8f);
    Send(Ev::kMouseMove, {50, 150});
    EXPECT_FLOAT_EQ(values[2], -1.0f);
    EXPECT_EQ(Send(Ev::kLeftUp, {50, 150}), 1);
    EXPECT_EQ(generator.StepTypes[1], 3);
    EXPECT_EQ(changed, (std::vector<int32_t>{1, 2, 2}));
    EXPECT_EQ(shapes, changed);
    EXPECT_EQ(stepValues, changed);

    // Four levels over -1..1: 0.2 stores the nearest of -1, -1/3, 1/3, 1.
    graph.quantization = 4;
    Send(Ev::kLeftDown, {70, 40});
    Send(Ev::kLeftUp, {70, 40});
    EXPECT_NEAR(values[3], 1.0 / 3.0, 1e-6);

    // Ctrl: 10 pixels up add 0.02 to the locked step even after the pointer left it; the mouse
    // is put back each time.
    fake->pointerMovesTo.clear();
    values[4] = 0.0f;
    Send(Ev::kLeftDown, {90, 50}, Ev::kControlKey);
    Send(Ev::kMouseMove, {90, 40}, Ev::kControlKey);
    Send(Ev::kMouseMove, {150, 40}, Ev::kControlKey);
    EXPECT_NEAR(values[4], 0.04, 1e-6);
    EXPECT_EQ(graph.GetLockedStep(0), 4);
    EXPECT_FLOAT_EQ(values[7], 0.0f);
    EXPECT_EQ(fake->pointerMovesTo, (std::vector<YPoint>{{90, 50}, {90, 50}}));
    EXPECT_EQ(graph.GetCursor(*editor, {}), 6);
    Send(Ev::kLeftUp, {150, 40});
    EXPECT_EQ(graph.GetCursor(*editor, {}), -1);
}

TEST_F(YStepGraphTest, TheRightButtonResetsWithCtrlAloneAndOpensTheMenuOtherwise)
{
    for (double& each : values)
        each = 0.7f;
    graph.defaultValue = -0.25;
    EXPECT_EQ(Send(Ev::kRightDown, {30, 50}, Ev::kControlKey), 1);
    EXPECT_FLOAT_EQ(values[1], -0.25f);
    EXPECT_TRUE(fake->modalRuns.empty());
    EXPECT_EQ(Send(Ev::kRightUp, {30, 50}), 1);

    EXPECT_EQ(Send(Ev::kRightDown, {50, 50}, Ev::kControlKey | Ev::kShiftKey), 1);
    EXPECT_EQ(fake->modalRuns.size(), 1u);
    EXPECT_EQ(menuEntries, 1) << "no help text, no \"Help\"";
    EXPECT_FLOAT_EQ(values[2], -0.25f);
    Send(Ev::kRightUp, {50, 50});
    editor->help = YString("Steps.");
    Send(Ev::kRightDown, {70, 50});
    Send(Ev::kRightUp, {70, 50});
    EXPECT_EQ(menuEntries, 2);
    EXPECT_EQ(changed, (std::vector<int32_t>{1, 2, 3}));

    // Unmatched releases, far pointers and an empty sequence are not handled.
    EXPECT_EQ(Send(Ev::kRightUp, {70, 50}), 0);
    EXPECT_EQ(Send(Ev::kLeftUp, {70, 50}), 0);
    EXPECT_EQ(Send(Ev::kLeftDown, {110, 0}, 0, 16), 0);
    EXPECT_EQ(Send(Ev::kMouseMove, {110, 0}, 0, 16), 0);
    EXPECT_FLOAT_EQ(values[5], 0.7f);
    Send(Ev::kLeftDown, {110, 0});
    EXPECT_EQ(Send(Ev::kFocusLost, {}), 0);
    EXPECT_EQ(Send(Ev::kLeftUp, {110, 0}), 0);
    count = 0;
    EXPECT_EQ(Send(Ev::kLeftDown, {110, 0}), 0);
}

} // namespace step_graph_test
} // namespace corvale
