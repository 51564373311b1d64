/*
 * Connects a multiparameter to the controls that show it. AddEditorControl wraps a control in its
 * link and then has the multiparameter update its controls; later enabling and visibility calls
 * pass through the link to the control. In the other direction, a change in the menu box reaches
 * OnSelectorChanged through the subscription made in the selector's constructor.
 */
#include "gui/plugin/YEditorControlLink.h"

#include "gui/controls/YControl.h"
#include "gui/skin/YSkinMenuBox.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/properties/YValueListProperty.h"

#include <algorithm>

namespace corvale
{

YEditorControlLink& YEditorControlLink::For(YControl& control)
{
    if (auto* link = dynamic_cast<YEditorControlLink*>(control.GetAttached().GetObject(kLinkKey)))
        return *link;
    auto* link = new YEditorControlLink(control);
    try
    {
        control.AttachObject(kLinkKey, link);
    }
    catch (...)
    {
        // When attaching throws, no control owns the link, so it is freed here before the
        // exception goes on.
        delete link;
        throw;
    }
    return *link;
}

void YEditorControlLink::SetEnabled(bool enabled) { control.SetEnabled(enabled); }

void YEditorControlLink::SetEnabledState(bool enabled) { control.SetFlag(control_flags::kEnabled, enabled); }

int32_t YEditorControlLink::SetVisible(bool visible) { return control.SetVisible(visible) ? 1 : 0; }

void AddEditorControl(YMultiParameter& multiParameter, YControl& control)
{
    multiParameter.editorControls.Add(&YEditorControlLink::For(control));
    multiParameter.UpdateControls();
}

// --- Menu box selector ---------------------------------------------------------------------------

YMenuBoxSelector::YMenuBoxSelector(YMultiParameter& multiParameter, YSkinMenuBox& box, YValueListProperty& list)
    : box(box), list(list)
{
    YMultiParameter* const owner = &multiParameter;
    box.onChange.Subscribe(owner, [owner](const YControlNotifyPayload&) { owner->OnSelectorChanged(); });
}

int32_t YMenuBoxSelector::GetSelectorIndex() const { return list.Get(); }

void YMenuBoxSelector::SetSelectorIndex(int32_t index)
{
    // The changed mark is set even when the index stays the same; only the write is skipped.
    list.holder.changed = true;
    if (list.Get() != index)
        list.Write(index);
}

void YMenuBoxSelector::RefreshSelector() { box.Actualise(); }

// --- Meter bars ------------------------------------------------------------------------------------

void YMultiParameterIndicator::Latch() noexcept
{
    const double value = std::clamp(multiParameter.value.GetSetValue(), 0.0, 1.0);
    // For a value of 0.3 an up meter spans 0 to 0.3 and a down meter 0.7 to 1. Both ends are set
    // before the base latches them.
    SetLower(down ? 1.0 - value : 0.0);
    SetUpper(down ? 1.0 : value);
    YValueIndicator::Latch();
}

void YMultiParameterIndicator::SetMeterColors(uint32_t first, uint32_t second)
{
    ownColors[0] = first;
    ownColors[1] = second;
}

} // namespace corvale
