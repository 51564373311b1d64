#pragma once

#include "core/strings/YString.h"
#include "gui/standard/buttons/YBoundValue.h"
#include "gui/standard/lists/YListControl.h"

#include <cstdint>

namespace corvale
{

class YItemInterface;
class YItemList;

// The state byte that list items and tree nodes report.
using YListItemState = uint8_t;
namespace list_item_state
{
inline constexpr uint8_t kCheckMask = 0x03;
inline constexpr uint8_t kEnabled = 0x04;
inline constexpr uint8_t kMarked = 0x08;
inline constexpr uint8_t kOpen = 0x10;
inline constexpr uint8_t kHasCheckBox = 0x20;
} // namespace list_item_state

// The payload of a list box's check event: the list and the item whose check changed.
struct YListCheckPayload
{
    YEventQueue* queue = nullptr;
    YControl* list = nullptr;
    YItemInterface* item = nullptr;
};

// The payload of a list box's item-drag events: where the drag started and where it is now.
struct YListMovePayload
{
    YEventQueue* queue = nullptr;
    YControl* list = nullptr;
    int32_t origin = -1;
    int32_t target = -1;
};

// The framework's item list: a vertically scrolling control that shows the items of an item
// list in one or more columns, with single or multiple selection, check boxes, keyboard
// navigation, reordering by dragging, dragging items out and a saved window state. Items come
// through the item list and the item interface, so any collection can back it. Selection, mark
// and check events made by the user are posted for the GUI tick; the move event of a drag runs
// at once. Popup menus, tree-like lists and the definition list build on it. GUI thread.
class YListBox : public YListControl
{
public:
    // List-box flags.
    static constexpr uint8_t kOwnsModel = 0x01;
    static constexpr uint8_t kMultiSelect = 0x02;      // "multiselect"
    static constexpr uint8_t kMarkCurrent = 0x04;      // an unmarked multi-selection marks its current item
    static constexpr uint8_t kSelectOnMove = 0x08;     // "selectonmove"
    static constexpr uint8_t kItemMovable = 0x10;      // "itemmovable"
    static constexpr uint8_t kDragOut = 0x20;          // dragging starts a drag and drop of the drag text
    static constexpr uint8_t kComputeColumns = 0x40;   // "computecolumncount"
    static constexpr uint8_t kSkipDisabled = 0x80;     // disabled items cannot be selected or clicked

    YListBox(YControl* parent, const YString& name);
    ~YListBox() override;

    // Installs the item list (taken over when owned); the previous owned one is deleted. Call
    // Actualise after filling it.
    void SetModel(YItemList* newModel, bool owned);
    YItemList* GetModel() const noexcept { return model; }
    int32_t GetCount() const;
    YItemInterface* GetItem(int32_t index) const;

    // --- Selection, marks and checks -------------------------------------------------------
    // The current index, limited to 0 .. count - 1 (0 for an empty list); -1 while a list that
    // may have no current item has none.
    int32_t GetSelection() const;
    // No current item, without an event (only where mayHaveNoSelection is set).
    void ClearSelection();
    // A bound reference rebinds the selection to the caller's int; a given value is written
    // through the binding; an empty one goes back to the own int. Nothing for an index outside
    // the items or when nothing changed; else the anchor moves, the item comes into view and,
    // with notify, the selection event is posted.
    void SetSelection(const YBoundValue<int32_t>& value, bool notify);
    void SelectItem(int32_t index, bool notify);
    YListItemState GetItemState(int32_t index) const;
    void SetItemMarked(int32_t index, bool mark, bool notify);
    void MarkAllItems(bool mark, bool notify);
    bool AreAllItemsMarked() const;
    void SetItemCheck(int32_t index, int8_t state, bool notify);
    void SetCheckOfMarkedItems(int8_t state, bool notify);
    void ToggleItemCheck(int32_t index, bool notify);
    void EnsureItemVisible(int32_t index);
    void InvalidateItem(int32_t index);
    int32_t FindItemByName(const YString& text) const;
    // Appends a disabled "<hline>" item (value 0) to an owned list-item model that has items;
    // nothing on an empty list. The next Actualise takes it in.
    void AddSeparator();
    bool IsMultiSelect() const noexcept { return (boxFlags & kMultiSelect) != 0; }

    // --- Layout ------------------------------------------------------------------------------
    // The row height from the items (or the fixed height), at least the style's default list
    // item height, and the check-box size.
    void ComputeLayout();
    // The check box of a non-empty item rectangle.
    YRect GetCheckBoxRect(const YRect& itemRect) const;
    int32_t GetColumnCount() const noexcept { return columnCount; }
    int32_t GetColumnWidth() const noexcept { return columnWidth; }

    // --- Control operations ----------------------------------------------------------------
    void LoadDefinition(const YXMLNode& definition) override;
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void UpdatePlacement() override;
    void Paint(YDrawer& drawer) override;
    // After every change of the items: selection limits, row height, columns, scroll range.
    void Actualise() override;
    void BuildHelp(YXMLNode& help) override;
    int32_t HandleEvent(YControlEvent& event) override;
    void DragFinished(YControl* target, const YString& text, YPoint point, bool accepted) override;
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    bool SaveWindowState(YXMLNode& element) override;
    void LoadWindowState(YXMLNode& element) override;

    // --- Operations of the list family -------------------------------------------------------
    // The item under a point relative to the control, or -1.
    virtual int32_t ItemAtPoint(YPoint point);
    // {0, 0, -1, -1} for an invalid index.
    virtual YRect GetItemRect(int32_t index);
    // Draws the caption in the rectangle less 2 pixels on each side.
    virtual void PaintListItemCaption(YDrawer& drawer, const YRect& rect, YItemInterface* item, uint8_t paintState);
    // The row's selection, check box and caption; its texts take the colours the selection asks
    // for (the paint copy of the background-brightness flag), which stop with the row.
    virtual void PaintItem(YDrawer& drawer, const YRect& rect, int32_t index);
    // The selection gestures of a press, double click, right press or navigation key.
    virtual void OnItemClick(const YControlEvent& event, int32_t index);
    // Hooks for the list family: true when the gesture was taken.
    virtual bool OnItemPress(int32_t index);
    virtual bool OnItemDoubleClick(int32_t index);
    virtual bool OnItemRightPress(int32_t index);
    virtual bool OnDeleteKey();
    // The pointer left a select-on-move list or lies on none of the rows it may make current (also
    // on a separator or a greyed entry of a list that skips them): a current row that the pointer
    // made is let go where the list may have none (a menu), so that Enter chooses nothing the user
    // no longer points at; a row that a key or the opening made stays.
    virtual void OnPointerOffRows();

    // PaintItem's work with the selection over the row and the check box and caption in the
    // content rectangle (inside the row), the paint copy left as the selection set it for what
    // the caller draws over the row in the same colours; the caller restores it.
    void PaintItemRow(YDrawer& drawer, const YRect& row, const YRect& content, int32_t index);

    // The size of the items laid out as a pop-up list does it (menus, list windows): one column of
    // the captions' own sizes, or columns of the widest caption (for rows of the given height less
    // 2, plus the allowance and the gap between columns) with rows of at least leastRow, as many
    // rows per column as the area's height holds and as many columns as its width holds; a caption
    // wider than the area wraps every caption to its width.
    struct YPopupListFit
    {
        int64_t width = 0;
        int64_t height = 0;
        int64_t row = 0;
        int32_t columns = 1;
    };
    YPopupListFit FitPopupList(YDrawer& drawer, bool oneColumn, int64_t allowance, int64_t columnGap, int64_t leastRow,
                               int64_t areaWidth, int64_t areaHeight);

    // An item's check state changed (posted, the item as payload).
    YEvent<YListCheckPayload> onCheckChanged;
    // An item drag moved the selection (at once).
    YEvent<YListMovePayload> onItemMoving;
    // An item drag ended (posted).
    YEvent<YListMovePayload> onItemsMoved;

    uint8_t boxFlags = kOwnsModel | kMarkCurrent;
    // The list may have no current item (a menu until a key or the pointer picks one): no row is
    // shown current then, and the first key down or up goes to the first or last item.
    bool mayHaveNoSelection = false;
    // The type text of a drag out.
    YString dragText;
    int32_t columnCount = 1;
    int32_t columnWidth = 10;

    bool IsPressed() const noexcept { return pressed; }
    int32_t GetDragOrigin() const noexcept { return dragOrigin; }
    int32_t GetAnchor() const noexcept { return anchor; }

private:
    YItemList* model = nullptr;
    YBoundValue<int32_t> selection{0};
    int32_t anchor = 0;
    bool pressed = false;
    bool pressedByDoubleClick = false;
    int32_t dragOrigin = -1;
    int32_t dragTarget = -1;
    int32_t pendingVisible = -1;
    // The current row is the one the moving pointer made current (select-on-move).
    bool pointerRow = false;

    void PostSelection();
    void RefreshModel() const;
    int32_t ClampIndex(int32_t index) const;
    bool IsItemEnabled(int32_t index) const;
    bool IsItemMarked(int32_t index) const;
    // Sets a mark without events or repaint; true when it changed.
    bool StoreMark(int32_t index, bool mark);
    void ClearAllMarks();
    // Finishes an item drag: posts the moved event and the selection event.
    void FinishItemDrag();
    // Moves the current item, or the marked items, to the index during a drag.
    void DragItemsTo(int32_t index);
    void MoveMarkedItems(int32_t distance);
    int32_t HandleKey(YControlEvent& event);
    int32_t HandlePress(YControlEvent& event);
    YPoint ToLocal(YPoint windowPoint) const noexcept;
    int32_t GetPageHeight() const;
    bool IsOverCheckBox(int32_t index, YPoint local);
};

} // namespace corvale
