#pragma once

#include "gui/controls/YListItem.h"
#include "gui/standard/lists/YListBox.h"

#include <cstdint>

namespace corvale
{

class YButton;
class YMenuBar;

// A popup menu: a list box made a borderless top-level window (override-redirect) whose items
// are the menu's own list items. An item may carry a submenu, another popup menu that opens to
// the right of it; the open menus form a chain from the top menu down. A choice closes the whole
// chain: a context menu closes its window with result 1 (chosen) or 2 (cancelled), a menu that a
// menu bar dropped down tells the bar instead (event kind 21 with the menu as sender and the
// result as the other word). A menu opens with no current item unless told which one; the pointer
// selects the item under it, which is current no longer once the pointer leaves the menu; moving
// the focus to a window outside the chain cancels a context menu. GUI thread.
class YPopupMenu : public YListBox
{
public:
    // The window option that lets pointer-over events close the menu (set by the constructor).
    static constexpr uint8_t kPointerOverCloses = 0x08;
    static constexpr int32_t kControlTypeMenu = 23;

    // A menu in the owner's module, owned by the owner's window; the owner must belong to a GUI
    // module.
    explicit YPopupMenu(YControl* owner, const YString& name = YString());
    ~YPopupMenu() override;

    // The menu's items; they are deleted with the menu.
    YOwnedItemList& GetMenuItems() noexcept { return *menuItems; }
    // The item at an index as a list item, or null.
    YListItem* GetListItem(int32_t index) const;

    // --- Control operations ----------------------------------------------------------------
    // The list's size raised to the menu's: one column of the widest item, or as many columns of
    // rows as the work area of the menu's monitor needs.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    int32_t HandleEvent(YControlEvent& event) override;
    // 4 over an item, 5 elsewhere.
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    // Runs the menu modally where it stands: 1 when an item was chosen, else 2.
    int32_t ShowModal() override;
    // The submenu arrow, then the list's row.
    void PaintItem(YDrawer& drawer, const YRect& rect, int32_t index) override;
    // The list's gestures; a left release then activates the current item.
    void OnItemClick(const YControlEvent& event, int32_t index) override;
    // The list's rule, except that the row whose submenu is open stays current while the pointer
    // goes over to the submenu.
    void OnPointerOffRows() override;

    // --- Menu operations -----------------------------------------------------------------------
    // Opens the menu at a point in the client coordinates of the owner's window, kept inside the
    // work area of the monitor there: modally (ShowModal's result) or as a modeless popup.
    int32_t ShowModal(YPoint point);
    void ShowPopup(YPoint point);
    // Closes the open child chain and opens the submenu (null: none) beside the item at index.
    void OpenSubmenu(YPopupMenu* submenu, int32_t index);
    // Opens the current item's submenu, or chooses the current item when it is enabled.
    void ActivateCurrent();
    // Closes every child menu of the top menu of the chain.
    void CloseChain();
    // The pointer or the focus went to a control: a context menu closes with result 2 unless the
    // control belongs to one of the chain's menus.
    void OnPointerOver(YControl* control);
    // Closes this menu's open child menus (hidden, links cut).
    void CloseChildMenus();
    YPopupMenu* GetTopMenu() noexcept;

    // A point in the client coordinates of a control's window on the screen ((0, 0) as the
    // window's origin when it has no native window).
    static YPoint ClientToScreen(YControl* control, YPoint point);

    YListItem* chosenItem = nullptr;
    int32_t chosenValue = -1;
    YPopupMenu* childMenu = nullptr;
    YPopupMenu* parentMenu = nullptr;
    YMenuBar* ownerBar = nullptr;
    // The row that is current when the menu opens (the choice it offers now), or -1: then no row
    // is, and Enter chooses nothing until a key or the pointer picks one.
    int32_t openingIndex = -1;
    int32_t arrowWidth = 12;
    // One column of the widest item instead of columns filling the work area.
    bool fixedColumn = false;
    uint8_t windowOptions = kPointerOverCloses;
    // The hidden "Close" button, in a bottom side layout.
    YButton* closeButton = nullptr;

private:
    // Closes the chain and ends the top menu with the result (or tells its bar).
    void FinishChain(int32_t result);
    void OnSelectionChanged();
    bool InChain(const YControl* control);
    void PrepareShow(YPoint point);
    // The submenu of the item at index, or null.
    YPopupMenu* SubmenuAt(int32_t index) const;

    YOwnedItemList* menuItems = nullptr;
    // Set by the size pass: some item has a submenu, so every row keeps the arrow column.
    bool arrowColumn = false;
};

} // namespace corvale
