#pragma once

#include "gui/standard/lists/YListBox.h"

#include <cstdint>

namespace corvale
{

class YListItem;

// The list popup of the combo edit and of other menu-like lists: a borderless top-level list box
// that opens at the mouse pointer, sizes itself to its items (over several columns when they do
// not fit the screen's height), picks an item by mouse or keyboard and opens an item's sub-list
// beside itself, so that lists form a cascade. A choice, Escape or the activation of a window
// outside the cascade closes the whole cascade from its root. Its items are list items (YListItem)
// whose submenu, when set, is another combo list window. GUI thread.
class YComboListWindow : public YListBox
{
public:
    // The owner control must belong to a GUI module; the list is owned by the owner's window.
    YComboListWindow(YControl* owner, const YString& name);
    ~YComboListWindow() override;

    // Places the list at the pointer and runs it modally: 1 when an item was picked, 2 otherwise.
    int32_t ShowModal() override;
    // Places the list at the pointer and shows it without a modal loop.
    void ShowModeless() override;
    // The list box's own size raised to what the items need, spread over columns when they do
    // not fit the height of the work area.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    int32_t HandleEvent(YControlEvent& event) override;
    // "link" over an item, "no" elsewhere.
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    // With sub-lists, the right end of each row holds the sub-list arrow.
    void PaintListItemCaption(YDrawer& drawer, const YRect& rect, YItemInterface* item, uint8_t paintState) override;
    // The list box's selection, then a left release picks the current item.
    void OnItemClick(const YControlEvent& event, int32_t index) override;

    // Takes the look source's window look (when given), moves to the pointer inside the work area,
    // runs the size pass, places itself again with the new size and forgets the last run: no
    // chosen item, no links, no owner control, result -1. An owner control sets itself after.
    void PlaceAtCursor(YControl* lookSource);
    // Opens the sub-list beside the row of the item index (null closes the open one).
    void OpenSubList(YComboListWindow* subList, int32_t index);
    // The item's sub-list when the item is enabled and has one; otherwise the open one closes.
    void OpenSubListOfItem(int32_t index);
    // Enter, Space or a release on an item: opens its sub-list, or picks an enabled item.
    void ChooseCurrent();
    // Closes the open sub-lists, then tells the owner control (window notification with the code:
    // 1 chosen, 2 cancelled), or without one ends the list's run with the code.
    void CloseList(int32_t code);
    // The focus went to the window: the cascade closes unless the window belongs to it or the
    // root has an owner control.
    void CloseOnActivation(YControl* activated);

    YComboListWindow* GetRootList() noexcept;
    YListItem* GetListItem(int32_t index) const;
    static YComboListWindow* GetSubList(YItemInterface* item);

    YListItem* chosenItem = nullptr;
    // The picked item's value; -1 while nothing is picked or after Escape.
    int32_t result = -1;
    YComboListWindow* childList = nullptr;
    YComboListWindow* parentList = nullptr;
    // The control that opened the list and takes its notifications and unhandled arrow keys.
    YControl* ownerControl = nullptr;
    // Set by the size pass when some item has a sub-list.
    bool hasSubLists = false;
    // The space between an item's text and its sub-list arrow.
    int32_t arrowGap = 4;
    // Every item in one column, as high as its tallest caption.
    bool singleColumn = false;

    // The standard icon of the sub-list arrow (the right arrow).
    static constexpr int32_t kArrowIcon = 1;

private:
    // Hides the open sub-lists and cuts their links.
    void CloseChildLists();
    // The work area of the monitor that shows the list (the primary one without a window).
    YRect GetListWorkArea();
    bool IsInCascade(const YControl* control) const noexcept;
};

} // namespace corvale
