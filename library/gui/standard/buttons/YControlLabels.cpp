// Labels that code places beside controls.

#include "gui/standard/buttons/YControlLabels.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/buttons/YLabel.h"

namespace corvale
{

// The control is checked before anything is created, so a failed call adds no label or grid to the
// parent.
YLabel* AddLabel(YControl& parent, const YSharedCaption& labelCaption, YControl* control)
{
    if (control == nullptr)
        throw YException(YString::Literal("A label needs the control it stands beside."), kErrorGeneral);
    const YArray<YLayout*>& layouts = parent.GetLayouts();
    YLayout* layout = layouts.IsEmpty() ? new YGridLayout(&parent, 2) : layouts[layouts.Count() - 1];
    YString labelName = control->GetName();
    labelName.Append("Label");
    auto* label = new YLabel(&parent, labelName, labelCaption);
    label->layoutRatio = YPoint{0, 0};
    // The label goes in ahead of the control, which keeps the pair adjacent and in reading order
    // within the layout.
    layout->Add(label);
    // Only the horizontal ratio is replaced; the control keeps its vertical one.
    control->layoutRatio.x = 100;
    control->twinControl = label;
    layout->Add(control);
    return label;
}

} // namespace corvale
