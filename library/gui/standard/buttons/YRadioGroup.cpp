/*
 * Keeps one checked box among its members by listening to their change events and setting all of
 * them again through Check.
 */
#include "gui/standard/buttons/YRadioGroup.h"

#include "gui/standard/buttons/YCheckBox.h"

#include <algorithm>

namespace corvale
{

void YRadioGroup::Add(YCheckBox* box)
{
    if (box == nullptr)
        return;
    boxes.push_back(box);
    if (checked != nullptr)
        box->SetChecked(false, false);
    else if (box->IsChecked())
        checked = box;
    box->onChange.Subscribe(this, [this, box](const YControlNotifyPayload&) { OnBoxChanged(box); });
}

void YRadioGroup::Check(YCheckBox* box)
{
    // This also turns away null, since Add never lists it.
    if (std::find(boxes.begin(), boxes.end(), box) == boxes.end())
        return;
    for (YCheckBox* member : boxes)
        member->SetChecked(member == box, false);
    checked = box;
}

int32_t YRadioGroup::GetCheckedIndex() const noexcept
{
    const auto found = std::find(boxes.begin(), boxes.end(), checked);
    return found != boxes.end() ? int32_t(found - boxes.begin()) : -1;
}

// With A checked, checking B passes B on; unchecking A passes A, which is checked again.
void YRadioGroup::OnBoxChanged(YCheckBox* box)
{
    // A click on the checked member toggled it off: it stays the member, checked.
    Check(box->IsChecked() || box == checked ? box : checked);
}

} // namespace corvale
