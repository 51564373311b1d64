#pragma once

#include "core/containers/YArray.h"
#include "io/xml/YVariant.h"
#include "gui/controls/YControl.h"

#include <cstdint>

namespace corvale
{

class YMenuBarItem;
class YPopupMenu;

// The payload of a menu bar's chosen event: the bar, the menu that was open (null for an item
// clicked in the bar) and the chosen item (a YListItem of that menu, or the bar's YMenuBarItem).
struct YMenuBarChosenPayload
{
    YEventQueue* queue = nullptr;
    YControl* bar = nullptr;
    intptr_t reserved = 0;
    YPopupMenu* menu = nullptr;
    void* item = nullptr;
};

// The payload of a menu-bar item's click event.
struct YMenuBarItemClick
{
    YEventQueue* queue = nullptr;
    YMenuBarItem* item = nullptr;
    intptr_t reserved = 0;
};

// One entry of a menu bar: a caption that either reports a click or drops down its popup menu.
// A submenu carries a back-link to the item in its attachment table (tag "YbIC", owned by the
// submenu), so a submenu destroyed first leaves the item without one. GUI thread.
class YMenuBarItem
{
public:
    static constexpr uint8_t kOwnsSubmenu = 0x01;
    static constexpr uint8_t kHasSubmenu = 0x02;
    // "YbIC" as the little-endian value of its four letters.
    static constexpr int32_t kBackLinkTag = int32_t('Y') | int32_t('b') << 8 | int32_t('I') << 16 | int32_t('C') << 24;

    YMenuBarItem(const YSharedCaption& caption, YPopupMenu* submenu, bool ownsSubmenu, bool hasSubmenu);
    YMenuBarItem(const YMenuBarItem&) = delete;
    YMenuBarItem& operator=(const YMenuBarItem&) = delete;
    // Deletes an owned submenu; a submenu that lives on loses its back-link.
    ~YMenuBarItem();

    YPopupMenu* GetSubmenu() const noexcept { return submenu; }
    // The submenu's back-link forgets the item when the submenu dies.
    void ForgetSubmenu() noexcept { submenu = nullptr; }

    YSharedCaption caption;
    uint8_t itemFlags = 0;
    int32_t width = 0;
    int32_t height = 0;
    YVariant userValue;
    YEvent<YMenuBarItemClick> clickEvent;

private:
    YPopupMenu* submenu = nullptr;
};

// A row of captions at the top of a window; each item reports a click or drops its popup menu
// down below itself. The bar keeps one current item and an open flag under which menus drop
// down as the pointer moves over the bar; a choice in the bar or in one of its menus is reported
// through the chosen event on the next GUI tick. GUI thread.
class YMenuBar : public YControl
{
public:
    // The state bit set while one of the bar's menus is open.
    static constexpr uint8_t kMenuOpen = 0x40;
    static constexpr int32_t kControlTypeMenuBar = 24;

    YMenuBar(YControl* parent, const YString& name);
    ~YMenuBar() override;

    // Appends an item (taken over).
    void AddItem(YMenuBarItem* item);
    int32_t GetItemCount() const noexcept { return items.Count(); }
    YMenuBarItem* GetItem(int32_t index) const noexcept { return items[index]; }

    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void UpdatePlacement() override;
    void Paint(YDrawer& drawer) override;
    int32_t HandleEvent(YControlEvent& event) override;
    // 4 over an item with a submenu, else the base cursor.
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    // The caption in the item's span less the paddings.
    virtual void PaintItemCaption(YDrawer& drawer, int32_t index, const YRect& rect, uint8_t state);

    void SetCurrent(int32_t index);
    void OpenItemMenu(int32_t index);
    // The first item whose span holds the point (control coordinates), else -1.
    int32_t ItemAt(int32_t x, int32_t y);
    // Measures the items' captions for the bar height.
    void MeasureItems(int32_t height);
    // The left edge of item i and its span (inclusive, over the bar's height).
    YRect GetItemSpan(int32_t index);

    int32_t GetCurrent() const noexcept { return current; }
    bool IsOpen() const noexcept { return open; }
    bool IsMenuOpen() const noexcept { return (barState & kMenuOpen) != 0; }

    YEvent<YMenuBarChosenPayload> onChosen;

private:
    // Hides the current item's open menu chain (links cut) and clears the menu-open bit.
    void CloseOpenMenu();
    void GetPaddings(int32_t& left, int32_t& right, int32_t& overlap);

    YArray<YMenuBarItem*> items;
    int32_t current = -1;
    bool open = false;
    uint8_t barState = 0;
};

} // namespace corvale
