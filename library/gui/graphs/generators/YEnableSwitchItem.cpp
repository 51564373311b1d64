/*
 * Passes a checkable item's value on to a linked control, by enabling it or by setting its
 * switched-off flag. Construction and value changes both go through Apply.
 */
#include "gui/graphs/generators/YEnableSwitchItem.h"

#include "gui/controls/YControl.h"

namespace corvale
{

YEnableSwitchItem::YEnableSwitchItem(YControl* owner, YControl* linked, const YSharedCaption& caption, bool quiet,
                                     uint8_t* boundValue)
    : YControlItem(owner, YString("Enable"), caption, YControlItem::kFlagShown | YControlItem::kFlagCheckable),
      linkedControl(linked), quietFlag(quiet)
{
    order = kOrder;
    // The shared value is bound before Apply so that the first application already uses it.
    ShareCheckedCell(boundValue);
    Apply();
    onChange.Subscribe(this, &YEnableSwitchItem::OnValueChange);
}

void YEnableSwitchItem::Apply()
{
    if (linkedControl == nullptr)
        return;
    // The flag is the inverse of the check mark, so equal values mean it is stale: unchecked with
    // the flag clear repaints, then sets it.
    if (quietFlag)
    {
        // Only the look changes: the control and its contents repaint with the new mark.
        if (linkedControl->HasFlag(control_flags::kSwitchedOff) == IsChecked())
            linkedControl->Invalidate();
        linkedControl->SetFlag(control_flags::kSwitchedOff, !IsChecked());
    }
    else
        linkedControl->SetEnabled(IsChecked());
}

void YEnableSwitchItem::OnValueChange(const YControlItemPayload&)
{
    if (linkedControl == nullptr)
        return;
    Apply();
    linkedControl->Relayout();
}

} // namespace corvale
