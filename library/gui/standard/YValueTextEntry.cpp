/*
 * Shows a popup with a text field for a control's value and writes the typed text back through the
 * value property. Run builds the popup, waits for its result and calls Apply only when that result
 * is 1. The flag given at construction selects the title and the property.
 */
#include "gui/standard/YValueTextEntry.h"

#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/YEdit.h"
#include "gui/standard/YLabel.h"
#include "gui/standard/YTempoSyncPopup.h"
#include "gui/standard/YValueControl.h"
#include "plugin/parameters/YProperty.h"

#include <memory>

namespace corvale
{

namespace
{

// Centred both ways on one line.
constexpr uint8_t kEntryTitleAlignment = 0x18;

} // namespace

YValueTextEntry::YValueTextEntry(YValueControl& control, bool second)
    : YPopupWindow(&control, YString(kLiteral, "ValueTextEntry")), valueControl(control), upper(second)
{
    SetCaption(YString(kLiteral, GetTitle(second)), 0);
    auto* stack = new YStackLayout(this, 1);
    title = new YLabel(this, YString(kLiteral, "Title"), YSharedCaption(GetTitle(second), kEntryTitleAlignment));
    stack->Add(title);
    const YValueProperty* value = control.GetValue(second);
    edit = new YEdit(this, YString(kLiteral, "Value"), value != nullptr ? value->GetText() : YString(), true);
    stack->Add(edit);
    edit->SelectAll();
    AddOkCancelButtons(0, &ok, YSharedCaption(), YSharedCaption());
    // The time panel depends on the text the value has at opening; text typed later does not add
    // or remove it.
    if (value != nullptr && YTempoSyncPopup::IsTimeText(value->GetText()))
        valuePanel = new YTempoSyncPopup(*this);
    edit->SetFocus();
}

YValueTextEntry::~YValueTextEntry() = default;

const char* YValueTextEntry::GetTitle(bool second) noexcept
{
    return second ? "Enter new maximum value" : "Enter new value";
}

bool YValueTextEntry::Run(YValueControl& control, bool second)
{
    if (control.GetValue(second) == nullptr)
        return false;
    std::unique_ptr<YValueTextEntry> entry(new YValueTextEntry(control, second));
    return entry->PlaceAtCursor() == 1 && entry->Apply();
}

bool YValueTextEntry::Apply()
{
    // Fetched again after the popup has closed: a control without the property by now ends here,
    // before a gesture begins.
    YValueProperty* value = valueControl.GetValue(upper);
    if (value == nullptr)
        return false;
    // Begin and end enclose the edit even when the text changes nothing, so each begun gesture is
    // closed.
    valueControl.RunGesture(YValueControl::kGestureBegin);
    const bool changed = value->SetText(edit->GetText());
    valueControl.ValueEdited(changed);
    valueControl.RunGesture(YValueControl::kGestureEnd);
    return changed;
}

} // namespace corvale
