#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "gui/controls/YCaption.h"
#include "module/YEvent.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YAttachedObject;
class YControl;
class YDrawer;
class YListItem;

// The item interface that list controls, trees and menus read their entries through: state,
// check, enable, the caption and its height. Items that paint, size or handle input themselves
// override the answers that default to none.
class YItemInterface
{
public:
    virtual ~YItemInterface();
    // Bits 0-1 the check state, 0x04 enabled, 0x08, 0x10 and 0x20 the three further flags.
    virtual void GetState(uint8_t& state) = 0;
    virtual bool GetFlag20() = 0;
    virtual void SetFlag20(bool value) = 0;
    virtual int8_t GetCheck() = 0;
    virtual void SetCheck(int8_t check) = 0;
    virtual bool IsEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool GetFlag08() = 0;
    virtual void SetFlag08(bool value) = 0;
    // The row height the item needs in a paint context of the list control, for the width
    // available to its caption and whether it is the list's current item.
    virtual int32_t GetCaptionHeight(YControl* list, int32_t availableWidth, bool current) = 0;
    // A new reference to the caption.
    virtual YSharedCaption GetCaption() = 0;
    // An own row background: answers true and gives the fill and frame colours (each drawn when
    // its alpha is not 0). The base leaves the background to the style.
    virtual bool GetBackground(YControl* list, uint8_t state, const YRect& rect, uint32_t& fill, uint32_t& frame)
    {
        (void)list, (void)state, (void)rect, (void)fill, (void)frame;
        return false;
    }
    // Paints the whole row itself and answers true; the base paints nothing.
    virtual bool PaintItem(YControl* list, YDrawer& drawer, const YRect& rect, uint8_t paintState, int32_t index)
    {
        (void)list, (void)drawer, (void)rect, (void)paintState, (void)index;
        return false;
    }
    // Whether items carry names that identify them in a saved window state, and the name.
    virtual bool HasNames() { return false; }
    virtual YString GetName() { return YString(); }
    // Hooks of the list's clicks: true when the item took the gesture.
    virtual bool OnLeftPress(YControl* list)
    {
        (void)list;
        return false;
    }
    virtual bool OnDoubleClick(YControl* list)
    {
        (void)list;
        return false;
    }
    virtual bool OnRightPress(YControl* list)
    {
        (void)list;
        return false;
    }
};

// The mark-up of a one-text item with a standard icon: a row of an icon cell as wide as the
// style's largest standard icon at half fill alpha (empty for icon -1) and a cell with the text,
// bold on request. The text is encoded, so mark-up characters in it show as they are.
YString BuildIconItemMarkup(const YString& text, int32_t iconIndex, bool bold);

// The payload of an item's click event: the queue word, the item and 0.
struct YListItemClick
{
    YEventQueue* queue = nullptr;
    YListItem* item = nullptr;
    intptr_t reserved = 0;
};

// One entry of a list box, a tree-like list or a menu: a caption, a user value, check and enable
// state, state images, an optional submenu and a click event. GUI thread.
class YListItem : public YEventSubscriber, public YItemInterface
{
public:
    static constexpr int32_t kStateImageCount = 8;

    // An item showing the icon, the bold-less text and the dimmed description through the item
    // mark-up; icon -1 leaves the icon cell empty.
    YListItem(const YString& text, const YString& description, int32_t iconIndex, intptr_t value);
    // An item showing the text beside the standard icon through the icon item mark-up; the low
    // byte of the flags is the bold flag.
    YListItem(const YString& text, int32_t iconIndex, intptr_t value, uint32_t flags);
    YListItem(const YSharedCaption& caption, intptr_t value);
    YListItem(const YListItem&) = delete;
    YListItem& operator=(const YListItem&) = delete;
    // Deletes an owned submenu and the owned state images.
    ~YListItem() override;

    // The mark-up of an item: an icon cell (empty for icon -1) and a cell with the text (bold on
    // request) above the description at half alpha. Text and description are encoded, so
    // mark-up characters in them show as they are.
    static YString BuildMarkup(const YString& text, const YString& description, int32_t iconIndex, bool bold);

    void GetState(uint8_t& state) override;
    bool GetFlag20() override { return flag20; }
    void SetFlag20(bool on) override { flag20 = on; }
    int8_t GetCheck() override { return check; }
    void SetCheck(int8_t newCheck) override { check = newCheck; }
    bool IsEnabled() override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }
    bool GetFlag08() override { return flag08; }
    void SetFlag08(bool on) override { flag08 = on; }
    // The caption's height (the width and the current mark do not change it).
    int32_t GetCaptionHeight(YControl* list, int32_t availableWidth, bool current) override;
    YSharedCaption GetCaption() override { return caption; }

    intptr_t GetValue() const noexcept { return value; }
    void SetValue(intptr_t newValue) noexcept { value = newValue; }
    // The submenu (a popup menu window), owned when told.
    void SetSubmenu(YControl* menu, bool owned);
    YControl* GetSubmenu() const noexcept { return submenu; }
    // A state image: an image index, or an object (owned with kind 2, deleted with the item).
    void SetStateImage(int32_t slot, int32_t imageIndex, YAttachedObject* object, int32_t kind);
    int32_t GetStateImage(int32_t slot) const noexcept;

    int8_t check = 0;
    bool enabled = true;
    bool flag08 = false;
    bool flag10 = false;
    bool flag20 = true;
    YSharedCaption caption;
    YEvent<YListItemClick> clickEvent;

private:
    struct StateImage
    {
        int32_t imageIndex = -1;
        int32_t kind = 0;
        YAttachedObject* object = nullptr;
    };
    void ReleaseStateImage(StateImage& image) noexcept;

    intptr_t value = 0;
    YControl* submenu = nullptr;
    bool ownsSubmenu = false;
    StateImage stateImages[kStateImageCount];
};

// An entry of a plain text with a check state, as the presets popup lists its folders and
// presets: a single-line caption of the text, vertically centred, that ends in an ellipsis where
// it is wider than its row (YCaption::endsInEllipsis), and a flag that can mirror the
// check state (its holder, when given, is owned and deleted with the item). GUI thread.
class YCheckTextItem : public YListItem
{
public:
    explicit YCheckTextItem(const YString& text, intptr_t value = 0);
    YCheckTextItem(const YCheckTextItem&) = delete;
    YCheckTextItem& operator=(const YCheckTextItem&) = delete;
    ~YCheckTextItem() override;

    void SetCheck(int8_t newCheck) override { SetFlags(newCheck); }
    // Stores the flags (their two low bits as the check state) and sets the changed marker; a
    // bound flag takes (flags non-zero), written only when it differs. Answers (flags non-zero).
    bool SetFlags(int32_t newFlags);
    int32_t GetFlags() const noexcept { return flags; }
    // Binds the flag that mirrors the check state (null: none) and its holder (may be null).
    void BindCheckFlag(bool* flag, YAttachedObject* holder = nullptr);

    const YString& GetText() const noexcept { return text; }
    // Whole texts compared ignoring case and accents: below 0 when this item comes first.
    int32_t CompareItems(const YCheckTextItem& other) const noexcept;
    int32_t CompareText(const YString& other) const noexcept;

    // Set by every SetFlags.
    bool changed = false;

private:
    YString text;
    int32_t flags = 0;
    bool* checkFlag = nullptr;
    YAttachedObject* checkFlagHolder = nullptr;
};

// The item providers of list controls: count, item at an index, index of an item and moving.
class YItemList
{
public:
    virtual ~YItemList();
    // Brings the items up to date before a layout, paint or state pass; lists over fixed items
    // have nothing to do.
    virtual void Refresh() {}
    virtual int32_t GetCount() const = 0;
    virtual YItemInterface* GetItem(int32_t index) const = 0;
    // -1 when the item is not in the list.
    virtual int32_t IndexOf(const YItemInterface* item) const = 0;
    // Both indexes are clamped to the list; the item at from is taken out and inserted at to.
    virtual bool Move(int32_t from, int32_t to) = 0;
};

// An item list over pointers of one kind, deleting them when it owns them.
template <typename Entry>
class YItemPointerList : public YItemList
{
public:
    explicit YItemPointerList(bool owns = true) noexcept : owns(owns) {}
    ~YItemPointerList() override
    {
        if (owns)
            for (Entry* item : items)
                delete item;
    }

    int32_t GetCount() const override { return static_cast<int32_t>(items.size()); }
    YItemInterface* GetItem(int32_t index) const override { return items.at(size_t(index)); }
    int32_t IndexOf(const YItemInterface* item) const override
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (static_cast<const YItemInterface*>(items[i]) == item)
                return static_cast<int32_t>(i);
        return -1;
    }
    bool Move(int32_t from, int32_t to) override
    {
        if (items.empty())
            return false;
        const int32_t last = static_cast<int32_t>(items.size()) - 1;
        from = std::clamp(from, 0, last);
        to = std::clamp(to, 0, last);
        Entry* moved = items[size_t(from)];
        items.erase(items.begin() + from);
        items.insert(items.begin() + to, moved);
        return true;
    }

    // Appends an item, taken over when the list owns its items (also when appending fails).
    void Add(Entry* item)
    {
        std::unique_ptr<Entry> guard(owns ? item : nullptr);
        items.push_back(item);
        guard.release();
    }
    Entry* GetEntry(int32_t index) const { return items.at(size_t(index)); }
    // Takes the entry at the index out, deleting it when the list owns its items; nothing for an
    // index outside the list.
    void RemoveAt(int32_t index)
    {
        if (index < 0 || index >= GetCount())
            return;
        Entry* removed = items[size_t(index)];
        items.erase(items.begin() + index);
        if (owns)
            delete removed;
    }
    // Empties the list (deleting owned items) and frees its storage.
    void Clear() noexcept
    {
        if (owns)
            for (Entry* item : items)
                delete item;
        items.clear();
        items.shrink_to_fit();
    }
    // Stable sort by compare(a, b) of two entries (negative: a first; 0: kept in their order).
    template <typename Compare>
    void Sort(Compare compare)
    {
        YMergeSort(items.data(), GetCount(), compare);
    }

private:
    std::vector<Entry*> items;
    bool owns;
};

// A list of list items (popup menus own theirs), and a list of item interfaces of any kind.
using YOwnedItemList = YItemPointerList<YListItem>;
using YInterfaceItemList = YItemPointerList<YItemInterface>;

} // namespace corvale
