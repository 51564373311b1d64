/*
 * Exercises the dialog that turns a typed formula into envelope points, with a real envelope,
 * graph and editor behind it. The fixture gives the envelope two points, and the tests compare its
 * point list after each edit. Two tests drive a dialog object directly. The third goes through
 * ShowGraphExpressionDialog, where the fake's modal hook hands the running window to a script that
 * must be set before the command is called.
 */
#include "gui/graphs/envelopes/YGraphExpressionDialog.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/YException.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/controls/YButton.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/envelopes/YEnvelopeGraphMenu.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/edits/YEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace corvale
{
namespace graph_expression_dialog_test
{

using P = YEnvelopePoint;

// An envelope graph in an editor under a started GUI module; the expression window's modal run
// hands the window to the test's script.
class GraphExpressionDialogTest : public test::YControlBehaviourFixture
{
protected:
    GraphExpressionDialogTest()
    {
        font = test::MakeFakeFont();
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        editor = new YGraphEditor(window, YString("Graph"));
        editor->size = YSize{201, 101};
        editor->HideZoomers();
        OpenWindow();
        envelope.SetLock(&lock);
        graph.SetEnvelope(&envelope, false);
        editor->AddGraph(&graph, true);
        // The heights 0.3 and 0.6 are not what any formula below gives at x 0 and 1, so a restored
        // list cannot be mistaken for a generated one.
        envelope.AddPoint(new P(0.0, 0.3, 0.0));
        envelope.AddPoint(new P(1.0, 0.6, 0.0));
        envelope.Update();
        fake->modalScript = [this](YControl* running) {
            if (script)
                script(running);
        };
    }
    ~GraphExpressionDialogTest() override
    {
        // The hook captures this, so it goes first. The style's font pointer is cleared only after
        // the window is closed, and the font itself is freed later with the members.
        fake->modalScript = nullptr;
        CloseWindow();
        style.font = nullptr;
    }
    // Copies the coordinates as values, so a list taken earlier stays comparable after the
    // envelope's points are replaced. Point types and curvature are not part of the comparison.
    std::vector<std::pair<double, double>> Points() const
    {
        std::vector<std::pair<double, double>> points;
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
            points.emplace_back(envelope.GetPoint(i)->x, envelope.GetPoint(i)->y);
        return points;
    }

    std::unique_ptr<YFont> font;
    // Declared before the envelope that is given its address, so it is destroyed after the
    // envelope.
    YSharedExclusiveLock lock;
    YEnvelope envelope;
    YEnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
    std::function<void(YControl*)> script;
};

TEST_F(GraphExpressionDialogTest, TheFormulaIsSampledAcrossTheXRangeAndLimitedInY)
{
    YGraphExpressionDialog dialog(window, &graph);
    EXPECT_EQ(dialog.GetCountProperty().Get(), 16);
    // Typing regenerates at once.
    dialog.GetEditor()->SetText(YString("x"));
    ASSERT_EQ(envelope.GetPointCount(), 16);
    for (int32_t i = 0; i < 16; ++i)
    {
        // 16 points span 15 intervals, so the last one lands on the upper x bound.
        EXPECT_DOUBLE_EQ(envelope.GetPoint(i)->x, i * (1.0 / 15));
        EXPECT_DOUBLE_EQ(envelope.GetPoint(i)->y, envelope.GetPoint(i)->x);
        EXPECT_EQ(envelope.GetPoint(i)->type, P::kQuartic);
    }
    dialog.GetEditor()->SetText(YString("2*x"));
    // Point 7 gives 14/15 and is still inside the y range; point 8 would give 16/15 and is held at
    // 1.
    EXPECT_EQ(envelope.GetPoint(7)->y, 14.0 / 15);
    EXPECT_EQ(envelope.GetPoint(8)->y, 1.0);
    EXPECT_EQ(envelope.GetPoint(15)->y, 1.0);

    dialog.GetCountProperty().Write(2);
    dialog.ParseGraphExpression();
    // With two points only the ends are sampled: 2*0 is 0, and 2*1 is limited to 1.
    EXPECT_EQ(Points(), (std::vector<std::pair<double, double>>{{0, 0}, {1, 1}}));

    // The variable runs through the envelope's own x range.
    envelope.minX = 10;
    envelope.maxX = 20;
    // The y range has to widen as well, or the results -5 and 5 would be limited to 0 and 1. The
    // count is still 2.
    envelope.minY = -100;
    envelope.maxY = 100;
    dialog.GetEditor()->SetText(YString("x - 15"));
    EXPECT_EQ(Points(), (std::vector<std::pair<double, double>>{{10, -5}, {20, 5}}));
}

TEST_F(GraphExpressionDialogTest, ATextThatDoesNotCompileLeavesThePoints)
{
    YGraphExpressionDialog dialog(window, &graph);
    const auto before = Points();
    for (const char* text : {"", "x +", "*"})
    {
        SCOPED_TRACE(text);
        dialog.GetEditor()->SetText(YString(text));
        EXPECT_EQ(Points(), before);
        // Typing the same text let no exception out of SetText, while the direct call reports the
        // failure by throwing. The points must survive both paths.
        EXPECT_THROW(dialog.ParseGraphExpression(), YException);
        EXPECT_EQ(Points(), before);
    }
}

TEST_F(GraphExpressionDialogTest, CancelPutsBackThePointsAndOkKeepsTheNewOnes)
{
    // The menu gets the addresses of these two locals, so they are declared ahead of it.
    int32_t targetsClick[2] = {0, 0};
    YArray<YEnvelopePoint*> targets;
    YEnvelopeGraphMenu menu(editor, &graph, targetsClick, &targets, false);
    std::vector<int32_t> changes;
    YEventSubscriber listener;
    envelope.changeEvent.Subscribe(&listener, [&](const YEnvelopeEventPayload& payload) {
        changes.push_back(payload.pointIndex);
    });
    int32_t menuChanges = 0;
    menu.onChange.Subscribe(&listener, [&](const YControlNotifyPayload&) { ++menuChanges; });
    const auto before = Points();
    script = [](YControl* running) {
        auto* dialog = dynamic_cast<YGraphExpressionDialog*>(running);
        ASSERT_NE(dialog, nullptr);
        dialog->GetEditor()->SetText(YString("x*x"));
        // Run result 2 is the cancel path; the edit above has already replaced the points by then.
        running->CloseWindow(2);
    };
    ShowGraphExpressionDialog(menu);
    EXPECT_EQ(Points(), before);
    // The whole cancelled run raises a single envelope event, with index -1 instead of the index
    // of one point.
    EXPECT_EQ(changes, std::vector<int32_t>{-1});
    // The window's change reaches the menu's change event at the next tick.
    EXPECT_EQ(menuChanges, 0);
    Tick();
    EXPECT_EQ(menuChanges, 1);

    script = [](YControl* running) {
        auto* dialog = dynamic_cast<YGraphExpressionDialog*>(running);
        ASSERT_NE(dialog, nullptr);
        dialog->GetEditor()->SetText(YString("1 - x"));
        dialog->GetOkButton()->Click();
    };
    ShowGraphExpressionDialog(menu);
    ASSERT_EQ(envelope.GetPointCount(), 16);
    EXPECT_EQ(envelope.GetPoint(0)->y, 1.0);
    EXPECT_EQ(envelope.GetPoint(15)->y, 0.0);
    // The envelope belongs to the fixture and outlives this body, while the handlers refer to
    // locals, so the subscriptions end here.
    listener.UnsubscribeAll();
}

} // namespace graph_expression_dialog_test
} // namespace corvale
