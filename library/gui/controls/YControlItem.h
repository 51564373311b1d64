#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YCaption.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YControlItem;
class YXMLNode;

// The payload of an item's change and click events: the item and its new checked state (0 or 1)
// or its bound value.
struct YControlItemPayload
{
    YEventQueue* queue = nullptr;
    YControlItem* item = nullptr;
    int64_t value = 0;
};

// A lightweight item of a control (a check entry of a panel's menu, a switchable option): a
// name, a caption, a bound flag (its own, or a cell it shares with a value) and flags. The
// control owns its items; a checkable item's state travels with the window state under the
// item's name. GUI thread.
class YControlItem
{
public:
    static constexpr uint8_t kFlagShown = 0x01;
    static constexpr uint8_t kFlagCheckable = 0x20;

    YControlItem(YControl* owner, const YString& name, const YSharedCaption& caption, uint8_t flags);
    YControlItem(const YControlItem&) = delete;
    YControlItem& operator=(const YControlItem&) = delete;
    virtual ~YControlItem();

    // Brings what the item controls in line with its value; the owner's UpdatePlacement calls it
    // for every item. Nothing for a plain item.
    virtual void Apply() {}

    bool IsCheckable() const noexcept { return (flags & kFlagCheckable) != 0; }
    // The bound value: the flag, or, for an item bound to an int, whether the int holds the
    // item's selecting value.
    bool IsChecked() const noexcept { return valueCell != nullptr ? *valueCell == selectingValue : *checkedCell != 0; }
    // Checking an item bound to an int writes its selecting value there; unchecking leaves the
    // int alone (another item's value may stand in it).
    void SetChecked(bool checked) noexcept
    {
        if (valueCell == nullptr)
            *checkedCell = checked ? 1 : 0;
        else if (checked)
            *valueCell = selectingValue;
    }
    // A user's change of a checkable item: writes the value and, when it differs, runs the change
    // event at once. A plain item ignores it.
    void ChangeChecked(bool checked);
    // Binds the item to a flag it shares (null: its own flag again).
    void ShareCheckedCell(uint8_t* cell) noexcept { checkedCell = cell != nullptr ? cell : &ownChecked; }
    // Binds the item to an int it shares: checked while the int equals selecting (null: the
    // flag again).
    void ShareValueCell(int32_t* cell, int32_t selecting) noexcept
    {
        valueCell = cell;
        selectingValue = selecting;
    }
    // A checkable item writes its value as an int8 attribute named after it; true when written.
    virtual bool SaveState(YXMLNode& element);
    // A checkable item takes the attribute named after it when present (non-zero: checked).
    virtual void LoadState(YXMLNode& element);

    YControl* owner;
    YString name;
    YSharedCaption caption;
    uint8_t flags;
    YString help;
    uint32_t color = 0;
    // The byte by which an owner orders its items.
    uint8_t order = 0;
    YEvent<YControlItemPayload> onChange;
    // Run at once when the item's button is clicked (the caption bar's button of a shown item).
    YEvent<YControlItemPayload> onClick;

private:
    uint8_t ownChecked = 0;
    uint8_t* checkedCell = &ownChecked;
    int32_t* valueCell = nullptr;
    int32_t selectingValue = 0;
};

} // namespace corvale
