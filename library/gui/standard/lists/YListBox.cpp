#include "gui/standard/lists/YListBox.h"

#include "core/maps/YHashedName.h"
#include "core/numbers/YRounding.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YListItem.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/look/YLook.h"
#include "gui/standard/YAlternateColors.h"
#include "gui/standard/containers/YScrollBar.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>

namespace corvale
{
namespace
{

namespace cf = control_flags;
namespace ls = list_item_state;
namespace vk = virtual_keys;

constexpr int32_t kMetricListItemHeight = 8;
constexpr int32_t kMetricListCheckBoxSize = 9;

YRect ListIntersect(const YRect& a, const YRect& b) noexcept
{
    return YRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool ListContains(const YRect& rect, YPoint point) noexcept
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

void ListReadFlag(const YXMLNode& element, const YHashedName& name, uint8_t& flags, uint8_t bit)
{
    if (const YXMLAttribute* attribute = element.FindAttribute(name))
        flags = attribute->GetValue().GetBool() ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

void AddHelpLine(YXMLNode& help, const char* line)
{
    help.AddSubItem(YString(kLiteral, "controlitem"))->SetValue(YVariant(YString(kLiteral, line)));
}

} // namespace

YListBox::YListBox(YControl* parent, const YString& name) : YListControl(parent, name)
{
    controlType = 4;
    scrollBar->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { Invalidate(); });
}

YListBox::~YListBox()
{
    if ((boxFlags & kOwnsModel) != 0)
        delete model;
    model = nullptr;
}

void YListBox::SetModel(YItemList* newModel, bool owned)
{
    if ((boxFlags & kOwnsModel) != 0 && model != newModel)
        delete model;
    model = newModel;
    boxFlags = owned ? uint8_t(boxFlags | kOwnsModel) : uint8_t(boxFlags & ~kOwnsModel);
}

int32_t YListBox::GetCount() const { return model != nullptr ? std::max(model->GetCount(), 0) : 0; }

YItemInterface* YListBox::GetItem(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return model->GetItem(index);
}

void YListBox::RefreshModel() const
{
    if (model != nullptr)
        model->Refresh();
}

int32_t YListBox::ClampIndex(int32_t index) const
{
    const int32_t count = GetCount();
    return count == 0 ? 0 : std::clamp(index, 0, count - 1);
}

int32_t YListBox::GetSelection() const
{
    if (mayHaveNoSelection && (selection.Get() < 0 || GetCount() == 0))
        return -1;
    return ClampIndex(selection.Get());
}

void YListBox::ClearSelection()
{
    pointerRow = false;
    if (!mayHaveNoSelection || selection.Get() < 0)
        return;
    selection.Set(-1);
    Invalidate();
}

YListItemState YListBox::GetItemState(int32_t index) const
{
    YItemInterface* item = GetItem(index);
    if (item == nullptr)
        return ls::kEnabled;
    uint8_t state = 0;
    item->GetState(state);
    return state;
}

bool YListBox::IsItemEnabled(int32_t index) const { return (GetItemState(index) & ls::kEnabled) != 0; }

bool YListBox::IsItemMarked(int32_t index) const
{
    YItemInterface* item = GetItem(index);
    return item != nullptr && item->GetFlag08();
}

bool YListBox::StoreMark(int32_t index, bool mark)
{
    YItemInterface* item = GetItem(index);
    if (item == nullptr || item->GetFlag08() == mark)
        return false;
    item->SetFlag08(mark);
    return true;
}

void YListBox::ClearAllMarks()
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        StoreMark(i, false);
    Invalidate();
}

void YListBox::PostSelection()
{
    onSelect.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, GetSelection()});
}

void YListBox::SetSelection(const YBoundValue<int32_t>& value, bool notify)
{
    if (model == nullptr)
        return;
    const int32_t index = value.Get();
    if (index < 0 || index >= GetCount())
        return;
    if (!selection.Assign(value))
        return;
    pointerRow = false;
    anchor = GetSelection();
    Invalidate();
    EnsureItemVisible(anchor);
    if (notify)
        PostSelection();
}

void YListBox::SelectItem(int32_t index, bool notify)
{
    if (!IsMultiSelect())
    {
        SetSelection(YBoundValue<int32_t>(index), notify);
        return;
    }
    if (index < 0 || index >= GetCount())
        return;
    selection.Set(index);
    pointerRow = false;
    anchor = index;
    Invalidate();
    EnsureItemVisible(index);
    ClearAllMarks();
    StoreMark(index, true);
    if (notify)
        PostSelection();
}

void YListBox::SetItemMarked(int32_t index, bool mark, bool notify)
{
    if (!IsMultiSelect() || !StoreMark(index, mark))
        return;
    InvalidateItem(index);
    if (notify)
        PostSelection();
}

void YListBox::MarkAllItems(bool mark, bool notify)
{
    if (!IsMultiSelect())
        return;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        StoreMark(i, mark);
    if (notify)
        PostSelection();
    Invalidate();
}

bool YListBox::AreAllItemsMarked() const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (!IsItemMarked(i))
            return false;
    return true;
}

void YListBox::SetItemCheck(int32_t index, int8_t state, bool notify)
{
    YItemInterface* item = GetItem(index);
    if (item == nullptr || (GetItemState(index) & ls::kCheckMask) == (state & ls::kCheckMask))
        return;
    item->SetCheck(state);
    InvalidateItem(index);
    if (notify)
        onCheckChanged.ExecuteLater(&GetGlobalEventQueue(), YListCheckPayload{nullptr, this, item});
}

void YListBox::SetCheckOfMarkedItems(int8_t state, bool notify)
{
    if (!IsMultiSelect())
        return;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (IsItemMarked(i) && IsItemEnabled(i))
            SetItemCheck(i, state, notify);
    Invalidate();
}

void YListBox::ToggleItemCheck(int32_t index, bool notify)
{
    if (GetItem(index) == nullptr)
        return;
    const int8_t inverse = (GetItemState(index) & ls::kCheckMask) == 0 ? 1 : 0;
    if (IsMultiSelect() && IsItemMarked(index))
    {
        const int32_t count = GetCount();
        for (int32_t i = 0; i < count; ++i)
            if (IsItemMarked(i))
                SetItemCheck(i, inverse, notify);
        return;
    }
    if (IsItemEnabled(index))
        SetItemCheck(index, inverse, notify);
}

int32_t YListBox::GetPageHeight() const { return scrollBar->GetPage(); }

void YListBox::EnsureItemVisible(int32_t index)
{
    const int32_t count = GetCount();
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (rowHeight <= 0)
    {
        pendingVisible = index;
        return;
    }
    const int64_t row = index / std::max(columnCount, 1);
    const int64_t top = row * rowHeight;
    const int64_t bottom = top + rowHeight - 1;
    const int64_t scroll = GetScrollPosition();
    const int64_t page = GetPageHeight();
    // The page shows the pixel rows scroll .. scroll + page - 1.
    if (top < scroll || bottom > scroll + page - 1)
    {
        const int64_t target = page < rowHeight || top < scroll ? top : bottom - page + 1;
        scrollBar->SetPosition(SaturateToInt32(target), true);
    }
    Invalidate();
}

void YListBox::InvalidateItem(int32_t index)
{
    const YRect rect = GetItemRect(index);
    if (!rect.IsEmpty())
        InvalidateRect(rect);
}

int32_t YListBox::FindItemByName(const YString& text) const
{
    if (text.IsEmpty())
        return -1;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (CompareNoCase(GetItem(i)->GetName().GetRef(), text.GetRef()) == 0)
            return i;
    return -1;
}

void YListBox::ComputeLayout()
{
    YLook* look = GetLook();
    if (look != nullptr)
        checkBoxSize = look->ScaleValue(look->GetMetric(kMetricListCheckBoxSize));
    if (fixedItemHeight == 0)
    {
        RefreshModel();
        const int64_t clientWidth = int64_t(clientRect.right) - clientRect.left + 1;
        const int64_t available = clientWidth <= 1 ? int64_t(kUnlimited) : clientWidth;
        const int32_t current = GetSelection();
        int32_t height = 0;
        const int32_t count = GetCount();
        for (int32_t i = 0; i < count; ++i)
        {
            YItemInterface* item = GetItem(i);
            const int64_t room = ShowsCheckBoxes() && item->GetFlag20() ? 2 * int64_t(checkBoxMargin) + checkBoxSize : 0;
            height = std::max(height, item->GetCaptionHeight(this, SaturateToInt32(available - room), i == current));
        }
        rowHeight = height;
    }
    else
    {
        int32_t fontHeight = 0;
        int32_t fixed = fixedItemHeight;
        if (look != nullptr)
        {
            if (YFont* font = look->GetFont(fontIndex, this, 0); font != nullptr && font->GetFace() != nullptr)
                fontHeight = font->GetFace()->lineHeight;
            if ((listFlags & kPhysicalItemHeight) == 0)
                fixed = look->ScaleSize(fixed);
        }
        rowHeight = std::max(fontHeight, fixed);
    }
    if (look != nullptr)
        rowHeight = std::max(rowHeight, look->ScaleSize(look->GetMetric(kMetricListItemHeight)));
}

void YListBox::Actualise()
{
    if (model == nullptr)
    {
        scrollBar->SetRange(0, 1, 0, 1, false);
        scrollBar->SetEnabled(false);
        Invalidate();
        return;
    }
    RefreshModel();
    const int32_t count = GetCount();
    if (!(mayHaveNoSelection && selection.Get() < 0))
    {
        int32_t current = std::max(selection.Get(), 0);
        if ((boxFlags & kSkipDisabled) != 0)
            while (current < count && !IsItemEnabled(current))
                ++current;
        current = std::max(std::min(current, count - 1), 0);
        if (current != selection.Get())
            selection.Set(current);
    }

    ComputeLayout();
    const int64_t clientWidth = std::max<int64_t>(int64_t(clientRect.right) - clientRect.left + 1, 0);
    const int64_t clientHeight = GetRowsAreaHeight();
    if ((boxFlags & kComputeColumns) != 0)
    {
        if (count < 2)
            columnCount = 1;
        else
        {
            YControlPaintContext context(this);
            int32_t widest = 0;
            for (int32_t i = 0; i < count; ++i)
                widest = std::max(widest, GetItem(i)->GetCaption().GetWidth(context.GetDrawer()));
            columnCount = static_cast<int32_t>(std::clamp<int64_t>(clientWidth / (int64_t(widest) + 20), 1, count));
        }
    }
    // A definition may give any column count: fewer than one column is one.
    columnCount = std::max(columnCount, 1);
    columnWidth = SaturateToInt32(clientWidth / columnCount);

    const int64_t rows = (int64_t(count) + columnCount - 1) / columnCount;
    const int32_t total = SaturateToInt32(rows * rowHeight);
    const int32_t page = std::max<int32_t>(1, SaturateToInt32(std::min<int64_t>(total, clientHeight)));
    int32_t position = scrollBar->GetPosition();
    if (position < 0)
    {
        if (scrollBar->rememberedPosition >= 0)
            position = scrollBar->rememberedPosition;
    }
    else
        scrollBar->rememberedPosition = position;
    position = std::max(0, std::min(position, total - page));
    scrollBar->SetRange(0, SaturateToInt32(int64_t(total) - 1), position, page, false);

    if (IsMultiSelect() && (boxFlags & kMarkCurrent) != 0 && count > 0)
    {
        bool anyMarked = false;
        for (int32_t i = 0; i < count && !anyMarked; ++i)
            anyMarked = IsItemMarked(i);
        if (!anyMarked)
            StoreMark(GetSelection(), true);
    }
    if (pendingVisible >= 0)
    {
        const int32_t index = pendingVisible;
        pendingVisible = -1;
        EnsureItemVisible(index);
    }
    Invalidate();
}

void YListBox::UpdatePlacement()
{
    YListControl::UpdatePlacement();
    dragOrigin = -1;
    dragTarget = -1;
    Actualise();
}

void YListBox::ComputeOwnSize(int32_t& width, int32_t& height)
{
    ComputeLayout();
    width = SaturateToInt32((2 * int64_t(checkBoxMargin) + checkBoxSize) * std::max(columnCount, 1));
    height = SaturateToInt32(int64_t(minVisibleRows) * rowHeight);
}

YRect YListBox::GetItemRect(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return YRect{0, 0, -1, -1};
    const int32_t columns = std::max(columnCount, 1);
    const int64_t column = index % columns;
    const int64_t row = index / columns;
    const int64_t top = int64_t(clientRect.top) + row * rowHeight - GetScrollPosition();
    return YRect{SaturateToInt32(clientRect.left + column * columnWidth), SaturateToInt32(top),
                 SaturateToInt32(clientRect.left + (column + 1) * columnWidth - 1), SaturateToInt32(top + rowHeight - 1)};
}

int32_t YListBox::ItemAtPoint(YPoint point)
{
    const int32_t count = GetCount();
    if (count == 0 || columnWidth <= 0 || rowHeight <= 0)
        return -1;
    const int64_t down = int64_t(point.y) + GetScrollPosition() - clientRect.top;
    // The strip below the whole rows shows no row.
    if (down < 0 || (wholeRows && int64_t(point.y) - clientRect.top >= GetRowsAreaHeight()))
        return -1;
    const int32_t columns = std::max(columnCount, 1);
    const int64_t column = std::clamp<int64_t>((int64_t(point.x) - clientRect.left) / columnWidth, 0, columns - 1);
    const int64_t index = column + columns * (down / rowHeight);
    return static_cast<int32_t>(std::min<int64_t>(index, count - 1));
}

YRect YListBox::GetCheckBoxRect(const YRect& itemRect) const
{
    if (itemRect.IsEmpty())
        return YRect{0, 0, -1, -1};
    const int32_t left = itemRect.left + checkBoxMargin;
    const int32_t top = itemRect.top + rowHeight / 2 - checkBoxSize / 2;
    return YRect{left, top, left + checkBoxSize - 1, top + checkBoxSize - 1};
}

bool YListBox::IsOverCheckBox(int32_t index, YPoint local)
{
    if (!ShowsCheckBoxes() || (GetItemState(index) & ls::kHasCheckBox) == 0)
        return false;
    return ListContains(GetCheckBoxRect(GetItemRect(index)), local);
}

void YListBox::Paint(YDrawer& drawer)
{
    RefreshModel();
    const int32_t count = GetCount();
    if (count == 0 || rowHeight <= 0)
        return;
    YRect saved;
    drawer.GetClipRect(saved);
    const int32_t columns = std::max(columnCount, 1);
    const int64_t first = int64_t(std::max(GetScrollPosition(), 0) / rowHeight) * columns;
    YRect rowsArea = clientRect;
    rowsArea.bottom = SaturateToInt32(std::min<int64_t>(clientRect.bottom, clientRect.top + GetRowsAreaHeight() - 1));
    for (int64_t i = first; i < count; ++i)
    {
        const YRect rect = GetItemRect(static_cast<int32_t>(i));
        if (rect.top > rowsArea.bottom || (wholeRows && rect.bottom > rowsArea.bottom))
            break;
        const YRect clip = ListIntersect(ListIntersect(rect, rowsArea), saved);
        if (clip.IsEmpty())
            continue;
        drawer.SetClipRect(clip);
        PaintItem(drawer, rect, static_cast<int32_t>(i));
    }
    drawer.SetClipRect(saved);
}

void YListBox::PaintItem(YDrawer& drawer, const YRect& rect, int32_t index)
{
    const bool copy = HasFlag(cf::kBackgroundBrightPaint);
    PaintItemRow(drawer, rect, rect, index);
    SetFlag(cf::kBackgroundBrightPaint, copy);
}

void YListBox::PaintItemRow(YDrawer& drawer, const YRect& rect, const YRect& content, int32_t index)
{
    uint8_t state = GetItemState(index);
    const bool current = index == GetSelection();
    if (!IsMultiSelect() && current)
        state = uint8_t(state | ls::kMarked);
    uint8_t paintState = GetControlState();
    if ((state & ls::kEnabled) == 0)
        paintState = uint8_t(paintState & ~0x01);
    YItemInterface* item = GetItem(index);
    if (item != nullptr && item->PaintItem(this, drawer, rect, paintState, index))
        return;
    uint8_t savedState = 0;
    drawer.GetState(savedState);
    drawer.SetState(paintState);
    uint32_t fill = 0;
    uint32_t frame = 0;
    YLook* look = GetLook();
    if (item != nullptr && item->GetBackground(this, state, rect, fill, frame))
    {
        if ((fill >> 24) != 0)
            drawer.FillRectangle(rect, fill, 1);
        if ((frame >> 24) != 0)
            drawer.Rectangle(rect, frame, 1);
    }
    else if (look != nullptr)
        PaintListRowAndTakeColors(*look, drawer, this, rect, state, current);
    int32_t captionLeft = content.left;
    if (ShowsCheckBoxes() && (state & ls::kHasCheckBox) != 0)
    {
        const YRect box = GetCheckBoxRect(content);
        uint8_t boxState = 0;
        if (look != nullptr)
            look->PaintCheckMark(drawer, YCheckMark{this, box, state & ls::kCheckMask, drawer.GetState(boxState), true});
        captionLeft = box.right + checkBoxMargin;
    }
    if (item != nullptr)
        PaintListItemCaption(drawer, YRect{captionLeft, content.top, content.right, content.bottom}, item, paintState);
    drawer.SetState(savedState);
}

void YListBox::PaintListItemCaption(YDrawer& drawer, const YRect& rect, YItemInterface* item, uint8_t)
{
    const YRect inner{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
    if (!inner.IsEmpty())
        item->GetCaption().Draw(drawer, inner, nullptr, 255);
}

YPoint YListBox::ToLocal(YPoint windowPoint) const noexcept
{
    return YPoint{windowPoint.x - windowOrigin.x, windowPoint.y - windowOrigin.y};
}

bool YListBox::OnItemPress(int32_t) { return false; }

bool YListBox::OnItemDoubleClick(int32_t) { return false; }

bool YListBox::OnItemRightPress(int32_t) { return false; }

bool YListBox::OnDeleteKey() { return false; }

void YListBox::OnPointerOffRows()
{
    if (pointerRow)
        ClearSelection();
}

void YListBox::OnItemClick(const YControlEvent& event, int32_t index)
{
    const int32_t count = GetCount();
    if (event.kind == YControlEvent::kLeftUp || index < 0 || index >= count)
        return;
    YItemInterface* item = GetItem(index);
    bool taken = false;
    if (event.kind == YControlEvent::kLeftDoubleClick)
        taken = item->OnDoubleClick(this) || OnItemDoubleClick(index);
    else if (event.kind == YControlEvent::kRightDown)
        taken = item->OnRightPress(this) || OnItemRightPress(index);
    else if (event.kind == YControlEvent::kLeftDown)
        taken = item->OnLeftPress(this) || OnItemPress(index);
    if (taken)
    {
        Invalidate();
        return;
    }
    if (!IsMultiSelect())
    {
        SetSelection(YBoundValue<int32_t>(index), true);
        return;
    }
    const int32_t current = GetSelection();
    if ((event.modifiers & YControlEvent::kShiftKey) != 0)
    {
        ClearAllMarks();
        for (int32_t i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
            StoreMark(i, true);
        InvalidateItem(current);
        InvalidateItem(index);
        selection.Set(index);
    }
    else if ((event.modifiers & YControlEvent::kControlKey) != 0)
    {
        StoreMark(index, !IsItemMarked(index));
        InvalidateItem(index);
        SetSelection(YBoundValue<int32_t>(index), false);
    }
    else
    {
        if (index != current)
        {
            // A popup list keeps the marks when an already marked item is clicked.
            const bool popup = IsTopLevelWindow() && !HasFlag(cf::kHosted);
            if (!(popup && IsItemMarked(index)))
                ClearAllMarks();
            StoreMark(index, true);
        }
        else if (!IsItemMarked(index))
        {
            ClearAllMarks();
            StoreMark(index, true);
        }
        else if (AreAllItemsMarked())
            ClearAllMarks();
        InvalidateItem(index);
        SetSelection(YBoundValue<int32_t>(index), false);
    }
    PostSelection();
}

int32_t YListBox::HandlePress(YControlEvent& event)
{
    pressedByDoubleClick = event.kind == YControlEvent::kLeftDoubleClick;
    dragOrigin = -1;
    dragTarget = -1;
    const YPoint local = ToLocal(event.position);
    if (!ListContains(clientRect, local))
        return 1;
    pressed = true;
    const int32_t index = ItemAtPoint(local);
    if (index < 0)
        return 1;
    if (event.kind == YControlEvent::kLeftDown && IsOverCheckBox(index, local))
    {
        ToggleItemCheck(index, true);
        return 1;
    }
    if ((boxFlags & kSkipDisabled) != 0 && !IsItemEnabled(index))
        return 1;
    OnItemClick(event, index);
    return 1;
}

void YListBox::FinishItemDrag()
{
    onItemsMoved.ExecuteLater(&GetGlobalEventQueue(), YListMovePayload{nullptr, this, dragOrigin, dragTarget});
    dragOrigin = -1;
    PostSelection();
}

void YListBox::MoveMarkedItems(int32_t distance)
{
    const int32_t count = GetCount();
    if (distance < 0)
    {
        int64_t nextFree = 0;
        for (int32_t j = 0; j < count; ++j)
        {
            if (!IsItemMarked(j))
                continue;
            const int64_t target = std::max<int64_t>(int64_t(j) + distance, nextFree);
            model->Move(j, static_cast<int32_t>(std::clamp<int64_t>(target, 0, count - 1)));
            nextFree = target + 1;
        }
    }
    else if (distance > 0)
    {
        int64_t limit = int64_t(count) - 1;
        for (int32_t j = count - 1; j >= 0; --j)
        {
            if (!IsItemMarked(j))
                continue;
            const int64_t target = std::min<int64_t>(int64_t(j) + distance, limit);
            model->Move(j, static_cast<int32_t>(std::clamp<int64_t>(target, 0, count - 1)));
            limit = target - 1;
        }
    }
}

void YListBox::DragItemsTo(int32_t index)
{
    const int32_t current = GetSelection();
    if (dragOrigin < 0)
        dragOrigin = current;
    if (IsMultiSelect())
        MoveMarkedItems(index - current);
    else
        model->Move(current, index);
    selection.Set(index);
    anchor = index;
    dragTarget = index;
    EnsureItemVisible(index);
    Invalidate();
    onItemMoving.ExecuteImmediately(YListMovePayload{nullptr, this, dragOrigin, dragTarget});
}

int32_t YListBox::HandleEvent(YControlEvent& event)
{
    if (GetCount() == 0)
        return YListControl::HandleEvent(event);
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    case YControlEvent::kLeftDoubleClick:
        return HandlePress(event);
    case YControlEvent::kRightDown:
    case YControlEvent::kRightUp:
    {
        const int32_t index = ItemAtPoint(ToLocal(event.position));
        if (index >= 0)
            OnItemClick(event, index);
        return 1;
    }
    case YControlEvent::kLeftUp:
    {
        pressed = false;
        pressedByDoubleClick = false;
        if (dragOrigin >= 0)
            FinishItemDrag();
        const YPoint local = ToLocal(event.position);
        if (ListContains(clientRect, local) && GetSelection() >= 0 && ItemAtPoint(local) == GetSelection())
        {
            OnItemClick(event, GetSelection());
            return 1;
        }
        break;
    }
    case YControlEvent::kMouseMove:
    {
        if ((boxFlags & kSelectOnMove) != 0)
        {
            const int32_t before = GetSelection();
            HandlePress(event);
            // A row the pointer cannot make current (a separator or a greyed entry of a list that
            // skips them) is no row to point at: the pointer rests on none.
            const YPoint local = ToLocal(event.position);
            const int32_t under = ListContains(clientRect, local) ? ItemAtPoint(local) : -1;
            if (under < 0 || ((boxFlags & kSkipDisabled) != 0 && !IsItemEnabled(under)))
                OnPointerOffRows();
            else if (GetSelection() != before)
                pointerRow = true;
            return 1;
        }
        if (!pressed)
            break;
        const int32_t index = ItemAtPoint(ToLocal(event.position));
        if ((boxFlags & kDragOut) != 0 && index >= 0)
            StartDragDrop(dragText);
        if (!pressedByDoubleClick && (boxFlags & kItemMovable) != 0 && index >= 0 && index != GetSelection())
            DragItemsTo(index);
        return 1;
    }
    case YControlEvent::kMouseLeave:
        if ((boxFlags & kSelectOnMove) != 0)
            OnPointerOffRows();
        break;
    case YControlEvent::kWheel:
        if ((event.modifiers & (YControlEvent::kControlKey | YControlEvent::kAltKey | YControlEvent::kShiftKey)) != 0)
            break;
        if ((boxFlags & kSelectOnMove) != 0)
            return 1;
        return scrollBar->HandleEvent(event);
    case YControlEvent::kWindowFocus:
        pressed = false;
        if (dragOrigin >= 0)
            FinishItemDrag();
        break;
    case YControlEvent::kKeyDown:
    case YControlEvent::kKeyUp:
        return HandleKey(event);
    default:
        break;
    }
    return YListControl::HandleEvent(event);
}

int32_t YListBox::HandleKey(YControlEvent& event)
{
    const bool down = event.kind == YControlEvent::kKeyDown;
    const int32_t count = GetCount();
    const int32_t current = GetSelection();
    const int32_t columns = std::max(columnCount, 1);
    // A list that skips disabled items (a menu) passes over its separators and captions: the key
    // lands on the nearest enabled item from its target in the direction it moves, else on the
    // nearest one back towards the current item; with none between, the current item stays.
    const bool skipDisabled = (boxFlags & kSkipDisabled) != 0;
    // Without a current item a key moves forwards from before the first item, or backwards
    // from after the last one.
    const auto go = [&](int64_t index, bool backwards = false) {
        if (!down || count <= 0)
            return 1;
        int64_t target = std::clamp<int64_t>(index, 0, count - 1);
        if (skipDisabled && !IsItemEnabled(static_cast<int32_t>(target)))
        {
            const int64_t step = current < 0 ? (backwards ? -1 : 1) : target >= current ? 1 : -1;
            int64_t found = -1;
            for (int64_t i = target; found < 0 && i >= 0 && i < count; i += step)
                if (IsItemEnabled(static_cast<int32_t>(i)))
                    found = i;
            for (int64_t i = target; found < 0 && i != current && i >= 0 && i < count; i -= step)
                if (IsItemEnabled(static_cast<int32_t>(i)))
                    found = i;
            if (found < 0)
                return 1;
            target = found;
        }
        OnItemClick(event, static_cast<int32_t>(target));
        return 1;
    };
    switch (event.key)
    {
    case vk::kEnter:
    {
        if (IsMultiSelect())
        {
            if (down)
            {
                StoreMark(current, !IsItemMarked(current));
                InvalidateItem(current);
                PostSelection();
            }
            return 1;
        }
        if (ShowsCheckBoxes() && (GetItemState(current) & ls::kHasCheckBox) != 0)
        {
            if (down)
                ToggleItemCheck(current, true);
            return 1;
        }
        // Without a current item (a list that may have none) there is nothing to activate.
        if (down && current >= 0)
            onActivate.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, current});
        if (onActivate.HasSubscribers())
            return 1;
        break;
    }
    case vk::kEscape:
        if (!IsMultiSelect())
            break;
        if (down)
            ClearAllMarks();
        return 1;
    case vk::kPageUp:
    case vk::kPageDown:
    {
        const int64_t rows = rowHeight > 0 ? GetPageHeight() / rowHeight : 1;
        const int64_t step = rows * columns;
        return go(event.key == vk::kPageUp ? current - step : current + step);
    }
    case vk::kEnd:
        return go(count - 1, true);
    case vk::kHome:
        return go(0);
    case vk::kLeft:
    case vk::kRight:
        if (columns > 1)
            return go(event.key == vk::kLeft ? current - 1 : current + 1);
        return 1;
    case vk::kUp:
        return current < 0 ? go(count - 1, true) : go(int64_t(current) - columns);
    case vk::kDown:
        return go(int64_t(current) + columns);
    case vk::kDelete:
        if (down && !OnDeleteKey())
            YListControl::HandleEvent(event);
        return 1;
    case vk::kA:
        if ((event.modifiers & YControlEvent::kControlKey) != 0 && IsMultiSelect())
        {
            if (down)
                MarkAllItems(true, true);
            return 1;
        }
        break;
    default:
        break;
    }
    return YListControl::HandleEvent(event);
}

void YListBox::DragFinished(YControl*, const YString&, YPoint, bool accepted)
{
    pressed = false;
    if (accepted)
        dragOrigin = -1;
    else if (dragOrigin >= 0)
        FinishItemDrag();
}

int32_t YListBox::GetCursor(YPoint point, void*& customCursor)
{
    const int32_t index = ItemAtPoint(point);
    if (index >= 0 && IsOverCheckBox(index, point))
    {
        customCursor = nullptr;
        return IsItemEnabled(index) ? 4 : 5;
    }
    return YListControl::GetCursor(point, customCursor);
}

void YListBox::BuildHelp(YXMLNode& help)
{
    YListControl::BuildHelp(help);
    help.SetAttribute("controlname", YVariant(YString(kLiteral, IsMultiSelect() ? "Multi-selection listbox" : "Listbox")));
    AddHelpLine(help, "<control>Left mouse button</control> selects an item. If you click on a check-box, the item "
                      "will be checked/unchecked.");
    if ((boxFlags & kItemMovable) != 0)
        AddHelpLine(help, "<control>Left mouse button drag</control> changes the order of items by moving the selected "
                          "item(s).");
    AddHelpLine(help, "<control>Mouse-wheel</control> scrolls the view.");
    AddHelpLine(help, "<control>Arrow keys</control>, <control>Page Up</control> and <control> Page Down</control> move "
                      "the selection.");
    AddHelpLine(help, "<control>Space</control> checks or unchecks the selected item(s).");
    AddHelpLine(help, "<control>Home</control> key selects the first item, <control>End</control> selects the last one.");
    if (IsMultiSelect())
    {
        AddHelpLine(help, "<control>Click with Ctrl</control> inverts the items selection state.");
        AddHelpLine(help, "<control>Click with Shift</control> selects all items from the clicked one to the selected one.");
    }
}

bool YListBox::SaveWindowState(YXMLNode& element)
{
    bool wrote = YListControl::SaveWindowState(element);
    RefreshModel();
    const int32_t count = GetCount();
    if (count == 0 || !GetItem(0)->HasNames())
        return wrote;
    YItemInterface* currentItem = GetItem(GetSelection());
    const YString current = currentItem != nullptr ? currentItem->GetName() : YString();
    if (!current.IsEmpty())
    {
        element.SetAttribute("selected", YVariant(current));
        wrote = true;
    }
    if (!IsMultiSelect() && !ShowsCheckBoxes())
        return wrote;
    for (int32_t i = 0; i < count; ++i)
    {
        YItemInterface* item = GetItem(i);
        const YString name = item->GetName();
        const int32_t check = ShowsCheckBoxes() ? (GetItemState(i) & ls::kCheckMask) : 0;
        const bool marked = IsMultiSelect() && item->GetFlag08();
        if (name.IsEmpty() || (check == 0 && !marked))
            continue;
        YXMLNode* entry = element.AddSubItem(YString(kLiteral, "item"));
        entry->SetAttribute("id", YVariant(name));
        if (check != 0)
            entry->SetAttribute("check", YVariant(check));
        if (marked)
            entry->SetAttribute("selected", YVariant(int32_t(1)));
        wrote = true;
    }
    return wrote;
}

void YListBox::LoadWindowState(YXMLNode& element)
{
    YListControl::LoadWindowState(element);
    RefreshModel();
    const int32_t count = GetCount();
    if (count == 0 || !GetItem(0)->HasNames())
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        GetItem(i)->SetCheck(0);
        GetItem(i)->SetFlag08(false);
    }
    if (const YXMLAttribute* selected = element.FindAttribute("selected"))
    {
        const int32_t index = FindItemByName(selected->GetValue().GetString());
        if (index >= 0)
            SelectItem(index, true);
    }
    if (ShowsCheckBoxes())
        for (int32_t i = 0; i < count; ++i)
            SetItemCheck(i, 0, true);
    if (IsMultiSelect())
        for (int32_t i = 0; i < count; ++i)
            SetItemMarked(i, false, true);
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (CompareNoCase(child->GetName().GetRef(), YTextRef("item")) != 0)
            continue;
        const YXMLAttribute* id = child->FindAttribute("id");
        const int32_t index = id != nullptr ? FindItemByName(id->GetValue().GetString()) : -1;
        if (index < 0)
            continue;
        if (ShowsCheckBoxes() && (GetItemState(index) & ls::kHasCheckBox) != 0)
        {
            // The states are 0 (clear), 1 (checked) and 2 (grayed); any other non-zero number a
            // file holds reads as checked, never as a state no item has.
            const YXMLAttribute* check = child->FindAttribute("check");
            const int32_t stored = check != nullptr ? check->GetValue().GetInt() : 0;
            SetItemCheck(index, int8_t(stored >= 0 && stored <= 2 ? stored : 1), true);
        }
        if (IsMultiSelect())
        {
            const YXMLAttribute* mark = child->FindAttribute("selected");
            SetItemMarked(index, mark != nullptr && mark->GetValue().GetInt() != 0, true);
        }
    }
}

void YListBox::LoadDefinition(const YXMLNode& definition)
{
    YListControl::LoadDefinition(definition);
    ListReadFlag(definition, "multiselect", boxFlags, kMultiSelect);
    ListReadFlag(definition, "selectonmove", boxFlags, kSelectOnMove);
    ListReadFlag(definition, "itemmovable", boxFlags, kItemMovable);
    if (const YXMLAttribute* columns = definition.FindAttribute("columncount"))
        columnCount = columns->GetValue().GetInt();
    if (const YXMLAttribute* width = definition.FindAttribute("columnwidth"))
        columnWidth = width->GetValue().GetInt();
    ListReadFlag(definition, "computecolumncount", boxFlags, kComputeColumns);
    if (const YXMLAttribute* selected = definition.FindAttribute("selected"))
        SetSelection(YBoundValue<int32_t>(selected->GetValue().GetInt()), false);
}

YListBox::YPopupListFit YListBox::FitPopupList(YDrawer& drawer, bool oneColumn, int64_t allowance, int64_t columnGap,
                                               int64_t leastRow, int64_t areaWidth, int64_t areaHeight)
{
    YPopupListFit fit;
    const int32_t count = GetCount();
    if (oneColumn)
    {
        int64_t widest = 0;
        int64_t tallest = rowHeight;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t captionWidth = 0;
            int32_t captionHeight = 0;
            GetItem(i)->GetCaption().GetSize(drawer, captionWidth, captionHeight);
            widest = std::max<int64_t>(widest, captionWidth);
            tallest = std::max<int64_t>(tallest, captionHeight);
        }
        fit.width = std::max(widest + allowance, allowance + 1);
        fit.height = tallest * count;
        fit.row = tallest;
        return fit;
    }
    int64_t widest = 0;
    int64_t tallest = int64_t(rowHeight) - 2;
    bool wraps = false;
    for (int32_t i = 0; i < count && !wraps; ++i)
    {
        const int64_t captionWidth =
            GetItem(i)->GetCaption().GetWidthForHeight(drawer, SaturateToInt32(int64_t(rowHeight) - 2)) + allowance;
        widest = std::max(widest, captionWidth);
        wraps = captionWidth > areaWidth;
    }
    if (wraps)
    {
        // A caption wider than the area: every caption wraps to the area's width.
        widest = 0;
        const int32_t wrapWidth = SaturateToInt32(std::max<int64_t>(areaWidth - allowance, 1));
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t used = 0;
            const int64_t captionHeight = GetItem(i)->GetCaption().GetHeightForWidth(drawer, wrapWidth, &used);
            widest = std::max(widest, int64_t(used) + allowance);
            tallest = std::max(tallest, captionHeight);
        }
    }
    fit.row = std::max({tallest + 2, leastRow, int64_t(rowHeight), int64_t(1)});
    const int64_t rowsPerColumn = std::max<int64_t>(areaHeight / fit.row, 1);
    const int64_t columnWidth = std::max<int64_t>(widest + columnGap, 1);
    int64_t columns = std::max<int64_t>(columnCount, (count + rowsPerColumn - 1) / rowsPerColumn);
    columns = std::max<int64_t>(std::min<int64_t>(columns, areaWidth / columnWidth), 1);
    fit.columns = SaturateToInt32(columns);
    fit.width = columnWidth * columns;
    fit.height = ((count + columns - 1) / columns) * fit.row;
    return fit;
}

} // namespace corvale
