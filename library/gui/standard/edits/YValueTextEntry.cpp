/*
 * Prompts for one value of a control as text and writes the answer back. Run builds the entry and
 * waits for the result of PlaceAtCursor; Confirm closes with 1 once the text parses, and Apply
 * then does the writing. The text is tested in Confirm and again in Apply, and each step looks the
 * value up afresh from the control instead of keeping a pointer to it.
 */
#include "gui/standard/edits/YValueTextEntry.h"

#include "core/strings/YFormatter.h"
#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/edits/YNoteFrequencyPopup.h"
#include "gui/standard/edits/YNoteNumberPopup.h"
#include "gui/standard/edits/YTempoSyncPopup.h"
#include "gui/standard/buttons/YValueControl.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvale
{

namespace
{

// Centred both ways on one line.
constexpr uint8_t kEntryTitleAlignment = 0x18;
constexpr int32_t kEntryTopSide = 2;

} // namespace

YValueTextEntry::YValueTextEntry(YValueControl& control, bool second)
    : YPopupWindow(&control, YString(kLiteral, "ValueTextEntry")), valueControl(control), upper(second)
{
    SetCaption(YString(kLiteral, GetTitle(second)), 0);
    auto* stack = new YStackLayout(this, 1);
    title = new YLabel(this, YString(kLiteral, "Title"), YSharedCaption(GetTitle(second), kEntryTitleAlignment));
    stack->Add(title);
    // Run refuses a control without this value, but the constructor can also be called directly,
    // so a null value gives an empty field.
    const YValueProperty* value = control.GetValue(second);
    edit = new YEdit(this, YString(kLiteral, "Value"), value != nullptr ? value->GetText() : YString(), true);
    stack->Add(edit);
    edit->SelectAll();
    AddOkCancelButtons(*this, 0, &ok, YSharedCaption(), YSharedCaption());
    // Ok closes the entry only over a text the value reads (Confirm).
    ok->modalValue = 0;
    ok->onClick.Subscribe(this, [this](const YButtonValuePayload&) { Confirm(); });
    // The tempo panel reaches back into this entry through InsertTopLayout and the edit field, so
    // the panels are built after the stack layout and the field exist.
    const YValuePopupRequest popup = value != nullptr ? value->GetValuePopup() : YValuePopupRequest{};
    switch (popup.kind)
    {
    case YValuePopupKind::TempoSync: valuePanel = new YTempoSyncPopup(*this); break;
    case YValuePopupKind::NoteFrequency: valuePanel = new YNoteFrequencyPopup(*this, popup.low, popup.high); break;
    case YValuePopupKind::NoteNumber: valuePanel = new YNoteNumberPopup(*this); break;
    case YValuePopupKind::None: break;
    }
    edit->SetFocus();
}

YValueTextEntry::~YValueTextEntry() = default;

YLayout* YValueTextEntry::InsertTopLayout(int32_t index)
{
    auto* side = new YSideLayout(this, kEntryTopSide);
    // The code counts on a new layout standing last in layouts: it is taken out there and put back
    // at the index. Clamping follows the removal, so with one other layout an index of 5 becomes
    // 1, the end.
    layouts.RemoveAt(layouts.Count() - 1);
    layouts.InsertAt(std::clamp(index, int32_t(0), layouts.Count()), side);
    return side;
}

const char* YValueTextEntry::GetTitle(bool second) noexcept
{
    return second ? "Enter new maximum value" : "Enter new value";
}

bool YValueTextEntry::Run(YValueControl& control, bool second)
{
    if (control.GetValue(second) == nullptr)
        return false;
    std::unique_ptr<YValueTextEntry> entry(new YValueTextEntry(control, second));
    // A result other than 1 skips Apply, so the value stays untouched.
    return entry->PlaceAtCursor() == 1 && entry->Apply();
}

YValueProperty* YValueTextEntry::GetEditedValue() const noexcept { return valueControl.GetValue(upper); }

YString YValueTextEntry::FormatRefusal(const YString& example)
{
    return YFormatter("Not a value: enter one like {0}").AddString(example).GetResult();
}

bool YValueTextEntry::AcceptsText() const
{
    // ParseNormalized reports unreadable text as NaN, which is unequal even to itself, hence the
    // isnan test.
    const YValueProperty* value = valueControl.GetValue(upper);
    return value != nullptr && !std::isnan(value->ParseNormalized(edit->GetText()));
}

void YValueTextEntry::Confirm()
{
    if (AcceptsText())
    {
        CloseWindow(1);
        return;
    }
    const YValueProperty* value = valueControl.GetValue(upper);
    const YString example = value != nullptr ? value->GetText() : YString();
    title->SetCaption(YSharedCaption(FormatRefusal(example), kEntryTitleAlignment));
    // The longer title takes the width it needs.
    SetFlag(control_flags::kSizesCurrent, false);
    LayoutWindow();
    edit->SelectAll();
    edit->SetFocus();
}

bool YValueTextEntry::Apply()
{
    YValueProperty* value = valueControl.GetValue(upper);
    if (value == nullptr || !AcceptsText())
        return false;
    // Begin and end must pair, so the refusal test comes before the gesture opens. ValueEdited is
    // called inside the gesture even when SetText reports no change.
    valueControl.RunGesture(YValueControl::kGestureBegin);
    const bool changed = value->SetText(edit->GetText());
    valueControl.ValueEdited(changed);
    valueControl.RunGesture(YValueControl::kGestureEnd);
    return changed;
}

} // namespace corvale
