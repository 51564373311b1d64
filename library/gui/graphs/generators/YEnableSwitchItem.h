#pragma once

#include "gui/controls/YControlItem.h"

namespace corvale
{

// The checkable "Enable" item of a panel that switches another control on and off: the item's
// value enables the linked control, or, when quiet, only marks it switched off
// (control_flags::kSwitchedOff) and leaves it enabled. The value is applied once when the item is
// made, at every placement of its owner, and on every change, which also re-lays the linked
// control out. The linked control is not owned and may be null (the item then does nothing).
// GUI thread.
class YEnableSwitchItem : public YControlItem, public YEventSubscriber
{
public:
    // The owner's order value of an enable switch.
    static constexpr uint8_t kOrder = 10;

    // Binds the item to a shared flag, or with null to its own.
    YEnableSwitchItem(YControl* owner, YControl* linked, const YSharedCaption& caption, bool quiet,
                      uint8_t* boundValue = nullptr);

    // Applies the value to the linked control without re-layout.
    void Apply() override;

    YControl* GetLinkedControl() const noexcept { return linkedControl; }
    bool IsQuiet() const noexcept { return quietFlag; }

private:
    void OnValueChange(const YControlItemPayload& payload);

    YControl* linkedControl;
    bool quietFlag;
};

} // namespace corvale
