#pragma once

#include "dsp/envelopes/YEnvelope.h"
#include "gui/dialogs/YEditDialog.h"
#include "plugin/properties/YIntegerProperty.h"

namespace corvale
{

class YEnvelopeGraph;
class YEnvelopeGraphMenu;
class YKnob;

// The envelope menu's expression window: a formula in the one variable x and a number of points
// (2 to 256, 16 at first). Every change of either replaces the envelope's points by that many
// points sampled from the formula across the envelope's x range; closing the window other than
// with Ok puts back the points the envelope had when the window opened. GUI thread.
class YGraphExpressionDialog : public YEditDialog
{
public:
    static constexpr int32_t kDefaultCount = 16;
    static constexpr int32_t kMinimumCount = 2;
    static constexpr int32_t kMaximumCount = 256;

    YGraphExpressionDialog(YControl* parent, YEnvelopeGraph* graph);
    ~YGraphExpressionDialog() override;

    // Regenerates the envelope from the field's text and the count; raises YException "Expression
    // couldn't be parsed. Please check your syntax." (or the compiler's own error) before touching
    // the envelope when the text does not compile.
    void ParseGraphExpression();
    // The points of the opening back in the envelope (when an edit replaced them), announced as an
    // envelope change.
    void RestorePoints();

    YIntegerProperty& GetCountProperty() noexcept { return count; }
    YKnob* GetCountKnob() const noexcept { return countKnob; }
    bool HasReplacedPoints() const noexcept { return replaced; }

private:
    // ParseGraphExpression under the guard of the event that started it.
    void ParseGuarded();

    YIntegerProperty count;
    YEnvelopeGraph* graph;
    YKnob* countKnob = nullptr;
    // The envelope's points when the window opened.
    YEnvelope original;
    bool replaced = false;
};

// The menu's "Expression evaluator" command: the window, run modally over the menu's graph; an
// error while building or running it is shown in an error box.
void ShowGraphExpressionDialog(YEnvelopeGraphMenu& menu);

} // namespace corvale
