#pragma once

#include "core/YString.h"
#include "gui/controls/YCaption.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YControlItem;
class YXMLNode;

// The payload of an item's change event: the item and its new checked state (0 or 1).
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
    bool IsChecked() const noexcept { return *checkedCell != 0; }
    void SetChecked(bool checked) noexcept { *checkedCell = checked ? 1 : 0; }
    // A user's change of a checkable item: writes the value and, when it differs, runs the change
    // event at once. A plain item ignores it.
    void ChangeChecked(bool checked);
    // Binds the item to a flag it shares (null: its own flag again).
    void ShareCheckedCell(uint8_t* cell) noexcept { checkedCell = cell != nullptr ? cell : &ownChecked; }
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

private:
    uint8_t ownChecked = 0;
    uint8_t* checkedCell = &ownChecked;
};

} // namespace corvale
