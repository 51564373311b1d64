/*
 * Runs a popup menu and its nested sub-menus as a chain linked through parentMenu and childMenu.
 * Keys, clicks and selection changes end in a few shared steps: OpenSubmenu adds a menu to the
 * chain, CloseChildMenus hides those below one, and ActivateCurrent and FinishChain end it with a
 * result. The choice is stored in the top menu whichever menu it was made in, and the top menu
 * alone can answer to a menu bar. PrepareShow must run before each opening from a point, since it
 * clears the choice and the links of the former one. Sizing and painting use the same arrow column
 * and padding, so a change to one needs the other.
 */
#include "gui/standard/lists/YPopupMenu.h"

#include "core/numbers/YRounding.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/standard/lists/YMenuBar.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <algorithm>

namespace corvale
{
namespace
{

namespace cf = control_flags;

constexpr int32_t kMenuKeyEnter = virtual_keys::kEnter;
constexpr int32_t kMenuKeyEscape = virtual_keys::kEscape;
constexpr int32_t kMenuKeySpace = 0x20;
constexpr int32_t kMenuKeyLeft = virtual_keys::kLeft;
constexpr int32_t kMenuKeyRight = virtual_keys::kRight;
constexpr int32_t kMenuArrowIcon = 1;
constexpr int32_t kMenuMetricItemHeight = 8;
// The gap beside every column of a menu in columns.
constexpr int64_t kMenuColumnGap = 4;
// The style metric ("XSpaceInYContent") that keeps a row's caption off the menu's edges.
constexpr int32_t kMenuMetricRowPadding = 0;

// A negative metric counts as 0. ComputeOwnSize adds this twice per row and PaintItem takes it off
// both ends, so the two must agree.
int32_t RowPadding(YLook* look) { return look != nullptr ? std::max(0, look->GetMetric(kMenuMetricRowPadding)) : 0; }

// These keys are taken on press and on release alike, so the list box sees neither half of the
// stroke.
bool IsMenuKey(int32_t key) noexcept
{
    return key == kMenuKeyEnter || key == kMenuKeyEscape || key == kMenuKeySpace || key == kMenuKeyLeft ||
           key == kMenuKeyRight;
}

int32_t IconWidth(YDrawer& drawer)
{
    YAlphaMask* icon = drawer.GetStdIcon(kMenuArrowIcon);
    return icon != nullptr ? icon->GetWidth() : 0;
}

} // namespace

// The menu creates its own item list and owns it as the model. The parent comes from
// GetPopupParent, while the owner itself goes to InitTopLevelWindow.
YPopupMenu::YPopupMenu(YControl* owner, const YString& menuName) : YListBox(YPopupWindow::GetPopupParent(owner), menuName)
{
    menuItems = new YOwnedItemList(true);
    SetModel(menuItems, true);
    boxFlags = uint8_t(boxFlags | kOwnsModel | kSkipDisabled | kSelectOnMove);
    mayHaveNoSelection = true;
    ClearSelection();
    // Shown as a popup: the window service makes an override-redirect window for it.
    SetFlag(cf::kShownAsPopup, true);
    InitTopLevelWindow(owner, YString(), 0, YPoint{}, YSize{}, false);
    SetFlag(cf::kMoveToScreenCenter, false);
    SetFlag(cf::kAutoSaveState, false);
    SetFlag(cf::kMovesOnlyByCaption, false);
    // Selecting a row is what opens its sub-menu: the list box's event leads to
    // OnSelectionChanged.
    onSelect.Subscribe(this, [this](const YControlNotifyPayload&) { OnSelectionChanged(); });
    scrollBar->SetVisible(false);
    // A menu shows all its rows: its least height is one row, not a list's two.
    minVisibleRows = 1;
    controlType = kControlTypeMenu;
    captionType = 0;
    auto* bottom = new YSideLayout(this, 3);
    closeButton = new YButton(this, YButton::kKindClose);
    bottom->Add(closeButton);
    closeButton->SetVisible(false);
}

YPopupMenu::~YPopupMenu()
{
    // Menus of the chain keep no links to a menu that is gone.
    if (parentMenu != nullptr && parentMenu->childMenu == this)
        parentMenu->childMenu = nullptr;
    // The child menu is only unlinked here, neither hidden nor deleted; it becomes the top of what
    // is left of the chain.
    if (childMenu != nullptr)
        childMenu->parentMenu = nullptr;
}

YListItem* YPopupMenu::GetListItem(int32_t index) const { return dynamic_cast<YListItem*>(GetItem(index)); }

// Null for a row that is no YListItem, has no sub-menu, or has one that is not a YPopupMenu, so
// callers need just one check.
YPopupMenu* YPopupMenu::SubmenuAt(int32_t index) const
{
    YListItem* item = GetListItem(index);
    return item != nullptr ? dynamic_cast<YPopupMenu*>(item->GetSubmenu()) : nullptr;
}

// The choice, the result and the link to a menu bar are kept in this menu for the whole chain. A
// menu without a parent is its own top.
YPopupMenu* YPopupMenu::GetTopMenu() noexcept
{
    YPopupMenu* top = this;
    while (top->parentMenu != nullptr)
        top = top->parentMenu;
    return top;
}

// Reads the pointer in both coordinate systems and uses the difference as the window's offset.
// With the pointer at (500, 300) on the screen and (100, 50) in the window, the point (10, 20)
// becomes (410, 270). Without a native window the point comes back unchanged.
YPoint YPopupMenu::ClientToScreen(YControl* control, YPoint point)
{
    YControl* const owningWindow = control != nullptr ? control->GetWindow() : nullptr;
    YNativeWindowSystem* system = GetWindowSystem();
    if (system == nullptr || owningWindow == nullptr || !owningWindow->HasFlag(cf::kNativeWindow))
        return point;
    YPoint screen;
    YPoint client;
    system->GetPointerScreenPosition(screen);
    system->GetPointerPosition(client, owningWindow);
    return YPoint{point.x + screen.x - client.x, point.y + screen.y - client.y};
}

// --- Size ------------------------------------------------------------------------------------

void YPopupMenu::ComputeOwnSize(int32_t& width, int32_t& height)
{
    // The list box's size is the least size; the fitted size below can only enlarge it.
    YListBox::ComputeOwnSize(width, height);
    const int32_t count = GetCount();
    // Reset before the early return, so a menu emptied since the last sizing does not keep the
    // column.
    arrowColumn = false;
    if (count == 0)
        return;
    YRect area;
    if (YNativeWindowSystem* system = GetWindowSystem())
    {
        if (HasFlag(cf::kNativeWindow))
            system->GetWindowWorkArea(area, this);
        else
            system->GetWorkArea(area, nullptr);
    }
    constexpr int64_t kNoLimit = int64_t(1) << 30;
    // The area's edges are inclusive, so 0 to 1919 is 1920 wide. An empty area means no known
    // screen, and the limit is then too large to matter; 64 bits keep the sums from overflowing.
    const int64_t screenWidth = area.IsEmpty() ? kNoLimit : int64_t(area.right) - area.left + 1;
    const int64_t screenHeight = area.IsEmpty() ? kNoLimit : int64_t(area.bottom) - area.top + 1;

    YControlPaintContext context(this);
    YDrawer& drawer = context.GetDrawer();
    // One row with a sub-menu is enough to give every row the arrow column, so the search stops
    // there.
    for (int32_t i = 0; i < count && !arrowColumn; ++i)
        arrowColumn = SubmenuAt(i) != nullptr;
    YLook* look = GetLook();
    // The width each row needs besides its content: the arrow column, the check box with a margin
    // on both sides, and the padding. A box of 12 with margins of 3 adds 18.
    int64_t extra = arrowColumn ? int64_t(arrowWidth) + IconWidth(drawer) : 0;
    if (ShowsCheckBoxes())
        extra += checkBoxSize + 2 * int64_t(checkBoxMargin);
    extra += 2 * int64_t(RowPadding(look));

    const int64_t styleHeight =
        fixedColumn || look == nullptr ? 0 : look->ScaleSize(look->GetMetric(kMenuMetricItemHeight));
    const YPopupListFit fit =
        FitPopupList(drawer, fixedColumn, extra, kMenuColumnGap, styleHeight, screenWidth, screenHeight);
    columnCount = fit.columns;
    // The fitted row height is stored for the list box too, so that its rows match the height
    // computed here. A menu with a fixed column keeps its own item height.
    if (!fixedColumn)
    {
        fixedItemHeight = SaturateToInt32(fit.row);
        listFlags = uint8_t(listFlags | kPhysicalItemHeight);
        rowHeight = fixedItemHeight;
    }
    const int64_t ownWidth = fit.width;
    const int64_t ownHeight = fit.height;
    width = std::max(width, SaturateToInt32(ownWidth));
    height = std::max(height, SaturateToInt32(ownHeight));
}

// --- Input -------------------------------------------------------------------------------------

int32_t YPopupMenu::HandleEvent(YControlEvent& event)
{
    // Menu keys are used up here even when they change nothing, such as Enter without a current
    // row.
    if (event.kind == YControlEvent::kKeyDown && IsMenuKey(event.key))
    {
        YPopupMenu* top = GetTopMenu();
        switch (event.key)
        {
        case kMenuKeyEnter:
        case kMenuKeySpace:
            ActivateCurrent();
            break;
        case kMenuKeyEscape:
            // Escape cancels the whole chain from any depth, not just the menu that has the
            // keyboard.
            top->chosenValue = -1;
            FinishChain(2);
            break;
        case kMenuKeyLeft:
            if (parentMenu != nullptr)
            {
                // Kept in a local because parentMenu is cleared below. The links are cut before
                // the window is hidden, so events caused by the hiding no longer find this menu in
                // its parent's chain.
                YPopupMenu* parentOne = parentMenu;
                CloseChildMenus();
                parentOne->BringToFront();
                parentOne->childMenu = nullptr;
                parentMenu = nullptr;
                HideWindow();
            }
            else if (ownerBar != nullptr)
                ownerBar->HandleEvent(event);
            break;
        case kMenuKeyRight:
        {
            const int32_t current = GetSelection();
            YListItem* item = GetListItem(current);
            YPopupMenu* submenu = SubmenuAt(current);
            if (item != nullptr && item->IsEnabled() && submenu != nullptr)
            {
                OpenSubmenu(submenu, current);
                submenu->BringToFront();
            }
            else if (top->ownerBar != nullptr)
                top->ownerBar->HandleEvent(event);
            break;
        }
        default:
            break;
        }
        return 1;
    }
    if (event.kind == YControlEvent::kKeyUp && IsMenuKey(event.key))
        return 1;
    // A focus change closes the menu only with no mouse button held, no captured child and the
    // option set. The other control's pointer travels in the event as an integer.
    if (event.kind == YControlEvent::kWindowFocus && event.sender == 0 &&
        (event.modifiers & YControlEvent::kButtons) == 0 && capturedChild == nullptr &&
        (windowOptions & kPointerOverCloses) != 0)
    {
        OnPointerOver(reinterpret_cast<YControl*>(static_cast<uintptr_t>(event.other)));
        return 1;
    }
    return YListBox::HandleEvent(event);
}

// True for a menu of the chain and for a control whose window is one. The walk starts at the top,
// so it gives the same answer whichever menu asks.
bool YPopupMenu::InChain(const YControl* control)
{
    if (control == nullptr)
        return false;
    const YControl* controlWindow = control->GetWindow();
    for (YPopupMenu* menu = GetTopMenu(); menu != nullptr; menu = menu->childMenu)
        if (control == menu || controlWindow == menu)
            return true;
    return false;
}

// Cancels the chain when the given control lies outside it. Menus of a bar are left alone here,
// since the bar handles their closing.
void YPopupMenu::OnPointerOver(YControl* control)
{
    YPopupMenu* top = GetTopMenu();
    // A menu that has closed keeps its answer: hiding it hands the focus on, and that focus loss
    // arrives before the posted close notification reads the choice.
    if (top->ownerBar != nullptr || InChain(control) || !top->IsVisible())
        return;
    top->chosenValue = -1;
    FinishChain(2);
}

void YPopupMenu::OnSelectionChanged()
{
    // The selection is posted: a menu closed meanwhile opens nothing.
    if (!IsVisible())
        return;
    const int32_t current = GetSelection();
    YListItem* item = GetListItem(current);
    // A row without a sub-menu passes null, which closes the sub-menu open until then. A disabled
    // row leaves the open one as it is.
    if (item != nullptr && item->IsEnabled())
        OpenSubmenu(SubmenuAt(current), current);
}

// Only the release of the left button activates a row; the list box still sees the other clicks.
void YPopupMenu::OnItemClick(const YControlEvent& event, int32_t index)
{
    YListBox::OnItemClick(event, index);
    if (event.kind == YControlEvent::kLeftUp)
        ActivateCurrent();
}

void YPopupMenu::OnPointerOffRows()
{
    // While the current row's sub-menu is open the row stays current, so the pointer can leave the
    // rows on its way to that sub-menu.
    if (childMenu != nullptr && childMenu == SubmenuAt(GetSelection()))
        return;
    YListBox::OnPointerOffRows();
}

int32_t YPopupMenu::GetCursor(YPoint point, void*& customCursor)
{
    customCursor = nullptr;
    return ItemAtPoint(point) >= 0 ? 4 : 5;
}

// --- The chain -----------------------------------------------------------------------------------

void YPopupMenu::CloseChildMenus()
{
    // Hides the menus below this one and leaves this one open. Each menu's next link is read
    // before it is cleared, and both links are cleared before its window is hidden, so a hidden
    // menu is no longer part of the chain.
    YPopupMenu* child = childMenu;
    childMenu = nullptr;
    while (child != nullptr)
    {
        YPopupMenu* next = child->childMenu;
        child->childMenu = nullptr;
        child->parentMenu = nullptr;
        child->HideWindow();
        child = next;
    }
}

// The top menu itself stays open; FinishChain is what ends it.
void YPopupMenu::CloseChain() { GetTopMenu()->CloseChildMenus(); }

// A result of 1 stands for a choice and 2 for a cancel. Any choice must already be in the top menu
// when this is called.
void YPopupMenu::FinishChain(int32_t result)
{
    YPopupMenu* top = GetTopMenu();
    top->CloseChildMenus();
    if (top->ownerBar != nullptr)
    {
        // A menu of a bar is not closed here: the bar is told which menu ended, in sender, and
        // with what result, in other.
        YControlEvent closed;
        closed.target = top->ownerBar;
        closed.kind = YControlEvent::kWindowNotification;
        closed.sender = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(top));
        closed.other = static_cast<uint64_t>(result);
        top->ownerBar->SendEvent(closed);
        return;
    }
    top->CloseWindow(result);
}

void YPopupMenu::ActivateCurrent()
{
    const int32_t count = GetCount();
    const int32_t current = GetSelection();
    if (current < 0 || current >= count)
        return;
    YListItem* item = GetListItem(current);
    if (item == nullptr)
        return;
    // A row with a sub-menu is never a choice itself; activating it opens the sub-menu and the
    // chain goes on.
    if (YPopupMenu* submenu = SubmenuAt(current))
    {
        OpenSubmenu(submenu, current);
        return;
    }
    if (!item->IsEnabled())
        return;
    YPopupMenu* top = GetTopMenu();
    // Stored before FinishChain, because ShowModal takes its result from chosenItem. The click
    // event is only queued, so its handlers run later and not in the middle of closing the chain.
    top->chosenItem = item;
    item->clickEvent.ExecuteLater(&GetGlobalEventQueue(), YListItemClick{nullptr, item, 0});
    top->chosenValue = static_cast<int32_t>(item->GetValue());
    FinishChain(1);
}

void YPopupMenu::OpenSubmenu(YPopupMenu* submenu, int32_t index)
{
    // Selecting the same row again, or clicking it, leaves its open sub-menu alone instead of
    // closing and reopening it.
    if (submenu != nullptr && submenu == childMenu)
        return;
    // At most one sub-menu is open per menu, so the former one goes first. A null sub-menu ends
    // here, which makes such a call a plain close.
    CloseChildMenus();
    if (submenu == nullptr || submenu == this)
        return;
    submenu->SetModule(module);
    submenu->ComputeSizes();
    const YRect itemRect = GetItemRect(index);
    // At this menu's right edge, level with the row: a menu at (100, 200), 150 wide, with a window
    // origin of 0 and a row top of 40, opens its sub-menu at (250, 240).
    const YPoint at{position.x + GetEffectiveSize().width, position.y + windowOrigin.y + itemRect.top};
    submenu->chosenItem = nullptr;
    submenu->childMenu = nullptr;
    // Linked before it is shown, so that a focus event raised by showing it finds it in the chain
    // and does not cancel the menu. Clearing ownerBar leaves the bar to the top menu.
    submenu->parentMenu = this;
    submenu->ownerBar = nullptr;
    childMenu = submenu;
    submenu->MoveWindowOnScreen(at);
    submenu->ShowWindow();
    UpdateWindowNow();
}

// --- Painting --------------------------------------------------------------------------------------

void YPopupMenu::PaintItem(YDrawer& drawer, const YRect& rect, int32_t index)
{
    YRect rest = rect;
    // The column is taken off every row, also those without an arrow, so the captions end at the
    // same place. With a right edge of 199 and a column of 20, the arrow gets 180 to 199 and the
    // rest ends at 179.
    if (arrowColumn)
    {
        YAlphaMask* icon = drawer.GetStdIcon(kMenuArrowIcon);
        const int32_t iconWidth = icon != nullptr ? icon->GetWidth() : 0;
        const int32_t column = arrowWidth + iconWidth;
        if (icon != nullptr && SubmenuAt(index) != nullptr)
        {
            uint32_t color = 0;
            drawer.GetColor(color, 1);
            const YRect area{rect.right - column + 1, rect.top, rect.right, rect.bottom};
            drawer.PaintIcon(area, *icon, YRect{0, 0, icon->GetWidth() - 1, icon->GetHeight() - 1}, 0, color, 1,
                             YPoint{-1, -1});
        }
        rest.right -= column;
    }
    // The caption keeps the style's padding off the row's ends.
    const int32_t padding = RowPadding(GetLook());
    const YRect content{rest.left + padding, rest.top, rest.right - padding, rest.bottom};
    // Saved around the row's painting, so a change made there does not carry over to the next row.
    const bool copy = HasFlag(control_flags::kBackgroundBrightPaint);
    PaintItemRow(drawer, rest, content, index);
    SetFlag(control_flags::kBackgroundBrightPaint, copy);
}

// --- Showing -----------------------------------------------------------------------------------

void YPopupMenu::PrepareShow(YPoint point)
{
    const YPoint screen = ClientToScreen(ownerWindow, point);
    // Moved twice: sizing reads the work area of the screen the window is on, so it has to be
    // there first, and the second move places it with its new size.
    MoveWindowOnScreen(screen);
    ComputeSizes();
    MoveWindowOnScreen(screen);
    // Clears what the last opening left behind. Code that makes a bar the owner of this menu has
    // to do so after this, as ownerBar is reset here too.
    chosenItem = nullptr;
    chosenValue = -1;
    CloseChildMenus();
    parentMenu = nullptr;
    ownerBar = nullptr;
    // What a former opening left current (the pointer's last row) is not current now: Enter
    // chooses the row this opening offers, or one a key or the pointer picks.
    ClearSelection();
    // A missing or disabled opening row leaves the menu with no current row.
    YListItem* opening = GetListItem(openingIndex);
    if (opening != nullptr && opening->IsEnabled())
        SetSelection(YBoundValue<int32_t>(openingIndex), false);
}

int32_t YPopupMenu::ShowModal()
{
    // The list box's own result is not used: 1 means an item was chosen and 2 that none was,
    // whatever closed the window.
    YListBox::ShowModal();
    return chosenItem != nullptr ? 1 : 2;
}

int32_t YPopupMenu::ShowModal(YPoint point)
{
    PrepareShow(point);
    return ShowModal();
}

// Gives no result of its own; the choice is left in chosenItem and chosenValue, which stay null
// and -1 until a row is activated.
void YPopupMenu::ShowPopup(YPoint point)
{
    PrepareShow(point);
    ShowModeless();
}

} // namespace corvale
