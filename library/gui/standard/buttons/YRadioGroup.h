#pragma once

#include "module/YEvent.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YCheckBox;

// A set of check boxes of which exactly one is checked once a box was checked: checking a box
// unchecks the member that was checked before, and clicking the checked member leaves it checked.
// The group follows the boxes' change events, so it settles before any subscriber that came after
// it sees the change. The boxes belong to their parents; the group only lists them and must not
// outlive them. GUI thread.
class YRadioGroup : public YEventSubscriber
{
public:
    // Appends a box: unchecked when the group already has a checked member, else a checked box
    // becomes the member.
    void Add(YCheckBox* box);
    // Makes the box the checked member (unchecking the others) without running change events;
    // a box outside the group changes nothing.
    void Check(YCheckBox* box);

    YCheckBox* GetChecked() const noexcept { return checked; }
    // The checked member's position in the order of adding, -1 when none is checked.
    int32_t GetCheckedIndex() const noexcept;
    const std::vector<YCheckBox*>& GetBoxes() const noexcept { return boxes; }

private:
    void OnBoxChanged(YCheckBox* box);

    std::vector<YCheckBox*> boxes;
    YCheckBox* checked = nullptr;
};

} // namespace corvale
