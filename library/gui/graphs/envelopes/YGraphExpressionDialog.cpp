#include "gui/graphs/envelopes/YGraphExpressionDialog.h"

#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/values/YExpression.h"
#include "core/threads/YScopedLock.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/envelopes/YEnvelopeGraphMenu.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/buttons/YKnob.h"

#include <algorithm>

namespace corvale
{

YGraphExpressionDialog::YGraphExpressionDialog(YControl* parent, YEnvelopeGraph* expressionGraph)
    : YEditDialog(parent, YString(kLiteral, "GraphExpression"), YString(kLiteral, "Expression evaluator"), YString(),
                  true, nullptr, false, kOneLine, false),
      graph(expressionGraph)
{
    count.SetRange(kMinimumCount, kMaximumCount);
    count.defaultValue = kDefaultCount;
    count.fineIncrement = 1;
    count.Write(kDefaultCount);
    {
        YScopedLock hold(graph->GetEnvelopeLock(), true, false);
        original.AssignPoints(*graph->Envelope, 0, nullptr);
    }
    countKnob =
        AddKnob(*this, YSharedCaption("Number of points", 0x18), YString(kLiteral, "Count"), &count, false);
    onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ParseGuarded(); });
    onResult.Subscribe(this, [this](const YEditDialogResultPayload&) { ParseGuarded(); });
    countKnob->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ParseGuarded(); });
}

YGraphExpressionDialog::~YGraphExpressionDialog() { UnsubscribeAll(); }

void YGraphExpressionDialog::ParseGuarded()
{
    GuardedCall("YGraphExpressionDialog::ParseGraphExpression", 0, [this] {
        ParseGraphExpression();
        return 0;
    });
}

void YGraphExpressionDialog::ParseGraphExpression()
{
    YExpressionVariables variables;
    YExpressionCell& x = variables.Add(YString(kLiteral, "x"), 0.0);
    const std::unique_ptr<YExpressionNode> expression = YExpression::Compile(GetEditor()->GetText(), variables);
    if (expression == nullptr)
        throw YException(YString(kLiteral, "Expression couldn't be parsed. Please check your syntax."), 0);

    YEnvelope& envelope = *graph->Envelope;
    const int32_t n = std::clamp(count.Get(), kMinimumCount, kMaximumCount);
    YScopedLock hold(graph->GetEnvelopeLock());
    envelope.GetPoints().Clear();
    envelope.IncreaseChangeCounter();
    for (int32_t i = 0; i < n; ++i)
    {
        const double px = i * (envelope.maxX - envelope.minX) * (1.0 / (n - 1)) + envelope.minX;
        x.value = px;
        const double value = YExpression::Evaluate(*expression, variables);
        envelope.AddPoint(new YEnvelopePoint(px, std::max(std::min(value, envelope.maxY), envelope.minY), 0.0));
    }
    envelope.SortPoints();
    envelope.Update();
    replaced = true;
}

void YGraphExpressionDialog::RestorePoints()
{
    if (!replaced)
        return;
    {
        YScopedLock hold(graph->GetEnvelopeLock());
        graph->Envelope->AssignPoints(original, 0, nullptr);
        graph->Envelope->Update();
    }
    replaced = false;
    graph->NotifyEnvelopeChanged();
}

void ShowGraphExpressionDialog(YEnvelopeGraphMenu& menu)
{
    try
    {
        YGraphExpressionDialog dialog(&menu, menu.GetGraph());
        // The menu's own change event follows the window's, on the next GUI tick.
        dialog.onChange.Subscribe(&menu, [&menu](const YControlNotifyPayload&) {
            menu.onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, &menu, 0});
        });
        if (dialog.ShowModal() != 1)
            dialog.RestorePoints();
        menu.GetParentEditor()->Invalidate();
    }
    catch (const YException& exception)
    {
        ShowErrorMessage(&menu, YSharedCaption(exception.GetMessage(), 0x18), YString());
    }
}

} // namespace corvale
