/*
 * Runs a popup list whose items can open further lists, linked in both directions through
 * parentList and childList into one cascade. Selecting an item opens or closes its sub-list;
 * choosing one stores the item and its value in the root list, whichever list it was chosen in,
 * and closes from there. The run ends with code 1 for a choice or 2 for cancelling, sent to the
 * owner control if there is one, else given to CloseWindow. A new run starts with PlaceAtCursor,
 * which clears the links, the owner and the last result.
 */
#include "gui/standard/edits/YComboListWindow.h"

#include "core/numbers/YRounding.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <algorithm>

namespace corvale
{
namespace
{

namespace cf = control_flags;
namespace vk = virtual_keys;

constexpr int32_t kComboSpaceKey = 0x20;
constexpr int32_t kComboMetricListItemHeight = 8;
constexpr int32_t kComboCursorLink = 4;
constexpr int32_t kComboCursorNo = 5;
// The padding a column adds to its widest caption.
constexpr int64_t kComboColumnPadding = 4;

} // namespace

YComboListWindow::YComboListWindow(YControl* owner, const YString& listName)
    : YListBox(YPopupWindow::GetPopupParent(owner), listName)
{
    // Shown as a popup: the window service makes an override-redirect window for it, and it
    // follows the pointer without having the focus.
    SetFlag(cf::kShownAsPopup, true);
    YPopupWindow::InitPopupWindow(*this, owner);
    // A popup list: items under the moving pointer become current, disabled ones are skipped.
    boxFlags = uint8_t(boxFlags | kOwnsModel | kSkipDisabled | kSelectOnMove);
    scrollBar->SetVisible(false);
    // An empty model of its own to begin with, until a caller sets another.
    SetModel(new YOwnedItemList(true), true);
    // The current item opens its sub-list (or closes the open one) once the selection settled.
    onSelect.Subscribe(this, [this](const YControlNotifyPayload& payload) {
        // Selection changes made while the list is hidden must not open a sub-list.
        if (IsVisible())
            OpenSubListOfItem(static_cast<int32_t>(payload.value));
    });
}

YComboListWindow::~YComboListWindow()
{
    // Both neighbours are unlinked, as walking the cascade would otherwise follow a pointer to a
    // destroyed list. The comparison leaves a neighbour alone that is linked to another list by
    // now.
    if (parentList != nullptr && parentList->childList == this)
        parentList->childList = nullptr;
    if (childList != nullptr && childList->parentList == this)
        childList->parentList = nullptr;
}

YComboListWindow* YComboListWindow::GetRootList() noexcept
{
    YComboListWindow* root = this;
    while (root->parentList != nullptr)
        root = root->parentList;
    return root;
}

YListItem* YComboListWindow::GetListItem(int32_t index) const { return dynamic_cast<YListItem*>(GetItem(index)); }

YComboListWindow* YComboListWindow::GetSubList(YItemInterface* item)
{
    auto* listItem = dynamic_cast<YListItem*>(item);
    // A submenu of another window type counts as no sub-list.
    return listItem != nullptr ? dynamic_cast<YComboListWindow*>(listItem->GetSubmenu()) : nullptr;
}

YRect YComboListWindow::GetListWorkArea()
{
    // Without a window system the rectangle stays as constructed; both callers test for an empty
    // area and then do without its limits.
    YRect area;
    if (YNativeWindowSystem* system = GetWindowSystem())
    {
        if (HasFlag(cf::kNativeWindow))
            system->GetWindowWorkArea(area, this);
        else
            system->GetWorkArea(area, nullptr);
    }
    return area;
}

void YComboListWindow::PlaceAtCursor(YControl* lookSource)
{
    if (lookSource != nullptr)
        TakeOwnerLook(lookSource);
    YPoint pointer;
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && HasFlag(cf::kNativeWindow))
        system->GetPointerScreenPosition(pointer);
    // Moved twice on purpose: ComputeSizes fits the list to the work area of its own window, so
    // the window has to stand at the pointer first, and it is placed again once its size is known.
    MoveWindowOnScreen(pointer);
    ComputeSizes();
    MoveWindowOnScreen(pointer);
    // The run starts as a root of its own. A caller that wants the notification sets ownerControl
    // after this call. A result of -1 stands for no choice.
    chosenItem = nullptr;
    childList = nullptr;
    parentList = nullptr;
    ownerControl = nullptr;
    result = -1;
}

int32_t YComboListWindow::ShowModal()
{
    PlaceAtCursor(nullptr);
    YListBox::ShowModal();
    // The same codes as CloseList uses: 1 for a choice, 2 for none.
    return result == -1 ? 2 : 1;
}

void YComboListWindow::ShowModeless()
{
    PlaceAtCursor(nullptr);
    YListBox::ShowModeless();
}

void YComboListWindow::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YListBox::ComputeOwnSize(width, height);
    const int32_t count = GetCount();
    // An empty list keeps the size the base gave it.
    if (count == 0)
        return;
    YRect area = GetListWorkArea();
    if (area.IsEmpty())
        area = YRect{0, 0, kUnlimited / 4, kUnlimited / 4};
    // The edges are inclusive, hence the 1: an area from 0 to 1919 is 1920 wide. The sums are in
    // 64 bits so that extreme edges do not overflow.
    const int64_t availableWidth = int64_t(area.right) - area.left + 1;
    const int64_t availableHeight = int64_t(area.bottom) - area.top + 1;
    YControlPaintContext context(this);
    YDrawer& drawer = context.GetDrawer();

    hasSubLists = false;
    // One item with a sub-list is enough: every row then reserves the arrow strip, so that the
    // captions end at the same place.
    for (int32_t i = 0; i < count && !hasSubLists; ++i)
        hasSubLists = GetSubList(GetItem(i)) != nullptr;
    int64_t allowance = 0;
    if (hasSubLists)
    {
        YAlphaMask* arrow = drawer.GetStdIcon(kArrowIcon);
        allowance = int64_t(arrowGap) + (arrow != nullptr ? arrow->GetWidth() : 0);
    }
    if (ShowsCheckBoxes())
        allowance += checkBoxSize + 2 * int64_t(checkBoxMargin);
    YLook* look = GetLook();
    const int64_t leastRow = look != nullptr ? look->ScaleSize(look->GetMetric(kComboMetricListItemHeight)) : 0;

    const YPopupListFit fit =
        FitPopupList(drawer, singleColumn, allowance, kComboColumnPadding, leastRow, availableWidth, availableHeight);
    // GetCursor and OpenSubList find rows with these two values, so they must match the layout
    // that was measured here.
    rowHeight = SaturateToInt32(fit.row);
    columnCount = fit.columns;
    const int64_t neededWidth = fit.width;
    const int64_t neededHeight = fit.height;
    // The fit only enlarges the base's size, never reduces it.
    width = std::max(width, SaturateToInt32(neededWidth));
    height = std::max(height, SaturateToInt32(neededHeight));
}

int32_t YComboListWindow::GetCursor(YPoint point, void*& customCursor)
{
    customCursor = nullptr;
    const int32_t count = GetCount();
    // Also guards the divisions below while the list has not been laid out yet.
    if (count == 0 || rowHeight <= 0 || columnWidth <= 0)
        return kComboCursorNo;
    const int64_t columns = std::max(columnCount, 1);
    const int64_t column = std::clamp<int64_t>((int64_t(point.x) - clientRect.left) / columnWidth, 0, columns - 1);
    const int64_t down = int64_t(point.y) + scrollBar->GetPosition() - clientRect.top;
    // Integer division rounds towards zero, so a point slightly above the first row would
    // otherwise count as being in it.
    if (down < 0)
        return kComboCursorNo;
    // Items run across the columns, then down. Example: two columns, row height 20, a point in
    // column 1 and 45 down gives 1 + 2 * 2 = 5, the sixth item; a list of five shows the "no"
    // cursor there.
    const int64_t index = column + columns * (down / rowHeight);
    return index < count ? kComboCursorLink : kComboCursorNo;
}

void YComboListWindow::PaintListItemCaption(YDrawer& drawer, const YRect& rect, YItemInterface* item,
                                            uint8_t paintState)
{
    YRect captionRect = rect;
    if (hasSubLists)
    {
        YAlphaMask* arrow = drawer.GetStdIcon(kArrowIcon);
        const int32_t arrowWidth = arrow != nullptr ? arrow->GetWidth() : 0;
        // The strip is as wide as the allowance in ComputeOwnSize. Example: right edge 99, gap 4,
        // arrow 8 wide gives a strip from 88 to 99 and a caption that ends at 87.
        const YRect arrowRect{rect.right - arrowGap - arrowWidth + 1, rect.top, rect.right, rect.bottom};
        captionRect.right = arrowRect.left - 1;
        if (GetSubList(item) != nullptr && arrow != nullptr && !arrow->IsEmpty())
        {
            uint32_t color = 0;
            drawer.GetColor(color, 1);
            drawer.PaintIcon(arrowRect, *arrow, YRect{0, 0, arrow->GetWidth() - 1, arrow->GetHeight() - 1}, 1, color,
                             1, YPoint{arrow->GetWidth(), arrow->GetHeight()});
        }
    }
    // The drawer's state is put back afterwards, so it does not carry over into whatever is
    // painted next.
    uint8_t saved = 0;
    drawer.GetState(saved);
    drawer.SetState(paintState);
    YListBox::PaintListItemCaption(drawer, captionRect, item, paintState);
    drawer.SetState(saved);
}

void YComboListWindow::OpenSubListOfItem(int32_t index)
{
    YListItem* item = GetListItem(index);
    // A disabled item, or one without a sub-list, gives null, which closes the sub-list that is
    // open.
    YComboListWindow* subList = item != nullptr && item->IsEnabled() ? GetSubList(item) : nullptr;
    OpenSubList(subList, index);
}

bool YComboListWindow::IsInCascade(const YControl* control) const noexcept
{
    // Starts with this list, so a list counts as part of its own cascade; then come its ancestors
    // and its descendants.
    for (const YComboListWindow* list = this; list != nullptr; list = list->parentList)
        if (list == control)
            return true;
    for (const YComboListWindow* list = childList; list != nullptr; list = list->childList)
        if (list == control)
            return true;
    return false;
}

void YComboListWindow::CloseChildLists()
{
    // Each list is unlinked before it is hidden, and its child is read before that link is
    // cleared. From A in A > B > C this hides B, then C.
    YComboListWindow* list = childList;
    childList = nullptr;
    while (list != nullptr)
    {
        YComboListWindow* next = list->childList;
        list->childList = nullptr;
        list->parentList = nullptr;
        list->HideWindow();
        list = next;
    }
}

void YComboListWindow::OpenSubList(YComboListWindow* subList, int32_t index)
{
    // The selection can settle on the same item again; its open sub-list then stays as it is.
    if (subList == childList)
        return;
    // A list that already belongs to the cascade would link it into a ring.
    if (subList != nullptr && IsInCascade(subList))
        return;
    CloseChildLists();
    childList = subList;
    if (subList == nullptr)
        return;
    // Drops any sub-lists it still has open from an earlier showing.
    subList->CloseChildLists();
    // Owned by this list: the cascade counts as one modal run for input and stacking.
    subList->SetOwnerWindow(this);
    subList->TakeOwnerLook(this);
    // Sized after it has taken over the look, which decides the metrics, and before its effective
    // size is read for the placing.
    subList->ComputeSizes();
    const YSize own = GetEffectiveSize();
    const YSize shown = subList->GetEffectiveSize();
    // Item 5 of a two-column list is in row 2, so the sub-list starts two row heights below the
    // top of the items, less the scrolled distance.
    const int64_t row = index / std::max(columnCount, 1);
    int64_t x = int64_t(position.x) + own.width;
    int64_t y = int64_t(position.y) + row * rowHeight + clientRect.top - scrollBar->GetPosition();
    const YRect area = GetListWorkArea();
    if (!area.IsEmpty())
    {
        // Moved back inside the work area, never flipped to the other side.
        x = std::min<int64_t>(x, int64_t(area.right) - shown.width + 1);
        // The far edges are applied first and the near ones last, so a list larger than the area
        // keeps its top left corner visible. Example: area 0 .. 999, list 200 wide, x 900 becomes
        // 800.
        y = std::min<int64_t>(y, int64_t(area.bottom) - shown.height + 1);
        x = std::max<int64_t>(x, area.left);
        y = std::max<int64_t>(y, area.top);
    }
    subList->position = YPoint{SaturateToInt32(x), SaturateToInt32(y)};
    subList->MoveNativeWindow();
    subList->chosenItem = nullptr;
    subList->parentList = this;
    subList->ShowWindow();
    // The keyboard stays with this list until Right moves into the sub-list.
    BringToFront();
}

void YComboListWindow::ChooseCurrent()
{
    if (GetCount() == 0)
        return;
    const int32_t index = GetSelection();
    YListItem* item = GetListItem(index);
    if (item == nullptr)
        return;
    // An item with a sub-list is never a choice itself; it only opens its list.
    if (GetSubList(item) != nullptr)
    {
        OpenSubListOfItem(index);
        return;
    }
    if (!item->IsEnabled())
        return;
    YComboListWindow* root = GetRootList();
    // The choice is stored in the root, where the code that opened the cascade looks for it, and
    // before CloseList, whose notification makes the owner read it at once.
    root->chosenItem = item;
    // Queued instead of run here, so the item's handler does not run in the middle of closing the
    // cascade.
    item->clickEvent.ExecuteLater(&GetGlobalEventQueue(), YListItemClick{nullptr, item, 0});
    root->result = static_cast<int32_t>(item->GetValue());
    root->CloseList(1);
}

void YComboListWindow::CloseList(int32_t code)
{
    CloseChildLists();
    // An owner control closes the window itself in answer to the notification, as the combo edit
    // does; only a list without one closes itself.
    if (ownerControl != nullptr)
    {
        YControlEvent notification;
        notification.target = ownerControl;
        notification.kind = YControlEvent::kWindowNotification;
        notification.sender = reinterpret_cast<uint64_t>(this);
        notification.other = uint64_t(code);
        ownerControl->HandleEvent(notification);
        return;
    }
    CloseWindow(code);
}

void YComboListWindow::CloseOnActivation(YControl* activated)
{
    YComboListWindow* root = GetRootList();
    // A list with an owner control is not closed by a change of activation, nor is one whose focus
    // moves within its own cascade. A null control counts as outside it.
    if (root->ownerControl != nullptr || (activated != nullptr && IsInCascade(activated)))
        return;
    result = -1;
    root->CloseList(2);
}

void YComboListWindow::OnItemClick(const YControlEvent& event, int32_t index)
{
    YListBox::OnItemClick(event, index);
    // ChooseCurrent works from the selection, not from the index, so the base handles the click
    // first.
    if (event.kind == YControlEvent::kLeftUp)
        ChooseCurrent();
}

int32_t YComboListWindow::HandleEvent(YControlEvent& event)
{
    const bool keyDown = event.kind == YControlEvent::kKeyDown;
    if (keyDown || event.kind == YControlEvent::kKeyUp)
    {
        switch (event.key)
        {
        case vk::kEnter:
        case kComboSpaceKey:
            if (keyDown)
                ChooseCurrent();
            // Releases of the keys handled here are consumed too, so the base does not act on
            // them.
            return 1;
        case vk::kEscape:
            if (keyDown)
            {
                result = -1;
                // Escape ends the whole cascade from the root, while Left closes just one level.
                GetRootList()->CloseList(2);
            }
            return 1;
        case vk::kLeft:
            if (!keyDown)
                return 1;
            if (YComboListWindow* parentOfThis = parentList)
            {
                // The parent comes to the front before this list is hidden, and the link is
                // cleared at both ends, so the parent can open this sub-list again.
                parentOfThis->BringToFront();
                parentOfThis->childList = nullptr;
                parentList = nullptr;
                CloseChildLists();
                HideWindow();
                return 1;
            }
            // At the root there is no level to go back to, so the owner gets the key; an edit
            // field can then use it.
            if (ownerControl != nullptr)
                return ownerControl->HandleEvent(event);
            break;
        case vk::kRight:
            if (!keyDown)
                return 1;
            if (GetCount() > 0 && GetSubList(GetItem(GetSelection())) != nullptr)
            {
                OpenSubListOfItem(GetSelection());
                // The selection may have opened the sub-list already, in which case the call above
                // changes nothing and only the keyboard moves. For a disabled item there is no
                // child list.
                if (childList != nullptr)
                    childList->BringToFront();
                return 1;
            }
            if (ownerControl != nullptr)
                return ownerControl->HandleEvent(event);
            break;
        default:
            break;
        }
    }
    else if (event.kind == YControlEvent::kWindowFocus && event.sender == 0 && modalResult == 0 &&
             HasFlag(cf::kCloseWhenDeactivated))
    {
        // The notification carries the address of the newly activated control as an integer.
        CloseOnActivation(reinterpret_cast<YControl*>(static_cast<uintptr_t>(event.other)));
        return 1;
    }
    return YListBox::HandleEvent(event);
}

} // namespace corvale
