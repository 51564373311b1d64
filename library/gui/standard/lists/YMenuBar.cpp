/*
 * Runs a horizontal menu bar, from measuring and painting its captions to dropping menus down and
 * reporting choices. Mouse, key and focus events arrive in HandleEvent, which mostly ends in
 * SetCurrent; that closes the old item's menu, moves the highlight and opens the new menu if the
 * open flag is set. Choices and changes are posted to the global event queue instead of being
 * called directly. Items and submenus can die in either order, because a back-link in the submenu
 * clears the item's pointer. Painting and hit testing share GetItemSpan, so they agree on where
 * items lie.
 */
#include "gui/standard/lists/YMenuBar.h"

#include "core/containers/YAttachedObject.h"
#include "core/numbers/YRounding.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/standard/lists/YPopupMenu.h"

#include <algorithm>
#include <memory>

namespace corvale
{
namespace
{

constexpr int32_t kBarMetricLeftPadding = 15;
constexpr int32_t kBarMetricRightPadding = 16;
constexpr int32_t kBarMetricOverlap = 17;
// The single-line bit of a caption's alignment (the text layout flag).
constexpr uint8_t kCaptionSingleLine = 0x10;

// Kept in a submenu's attachment table: tells the bar item when the submenu dies.
class YMenuBarBackLink : public YAttachedObject
{
public:
    explicit YMenuBarBackLink(YMenuBarItem* owner) noexcept : item(owner) {}
    ~YMenuBarBackLink() override
    {
        // A null item means that the bar item died first and detached itself, so there is nobody
        // to tell.
        if (item != nullptr)
            item->ForgetSubmenu();
    }
    YMenuBarItem* item;
};

} // namespace

// --- Items -------------------------------------------------------------------------------------

YMenuBarItem::YMenuBarItem(const YSharedCaption& itemCaption, YPopupMenu* menu, bool ownsSubmenu, bool hasSubmenu)
    : caption(itemCaption), submenu(menu)
{
    itemFlags = uint8_t((ownsSubmenu ? kOwnsSubmenu : 0) | (hasSubmenu ? kHasSubmenu : 0));
    if (submenu != nullptr)
    {
        // A full attachment table leaves the link with us.
        auto link = std::make_unique<YMenuBarBackLink>(this);
        submenu->AttachObject(kBackLinkTag, link.get());
        link.release();
    }
}

YMenuBarItem::~YMenuBarItem()
{
    if (submenu != nullptr)
    {
        // Deleting the submenu also destroys its back-link, which calls ForgetSubmenu and nulls
        // the member while the delete runs. The local copy keeps the pointer independent of that.
        YPopupMenu* const menu = submenu;
        if ((itemFlags & kOwnsSubmenu) != 0)
            delete menu;
        else
        {
            // The submenu outlives the item: its back-link must not reach the item any more.
            if (auto* link = dynamic_cast<YMenuBarBackLink*>(menu->GetAttached().GetObject(kBackLinkTag)))
                if (link->item == this)
                {
                    // Cleared before the removal, so that a link destroyed by it does not call
                    // back into this half-destroyed item. The test above leaves alone a link that
                    // belongs to another item.
                    link->item = nullptr;
                    menu->GetAttached().Remove(kBackLinkTag);
                }
        }
        submenu = nullptr;
    }
}

// --- Bar -----------------------------------------------------------------------------------------

YMenuBar::YMenuBar(YControl* parent, const YString& barName) : YControl(parent, barName)
{
    controlType = kControlTypeMenuBar;
    SetFlag(control_flags::kHoverState, true);
    layoutRatio.y = 0;
}

YMenuBar::~YMenuBar()
{
    onChosen.UnsubscribeAll();
    for (int32_t i = items.Count() - 1; i >= 0; --i)
        delete items[i];
    items.Clear();
}

void YMenuBar::AddItem(YMenuBarItem* item)
{
    try
    {
        // Ownership passes on entry, even on failure: if the array cannot grow, the item is
        // deleted and the exception goes on, so the caller must not delete it again.
        items.Add(item);
    }
    catch (...)
    {
        delete item;
        throw;
    }
}

void YMenuBar::GetPaddings(int32_t& left, int32_t& right, int32_t& overlap)
{
    YLook* look = GetLook();
    left = look != nullptr ? look->GetMetric(kBarMetricLeftPadding) : 0;
    right = look != nullptr ? look->GetMetric(kBarMetricRightPadding) : 0;
    overlap = look != nullptr ? look->GetMetric(kBarMetricOverlap) : 0;
}

YRect YMenuBar::GetItemSpan(int32_t index)
{
    if (index < 0 || index >= items.Count())
        return YRect{0, 0, -1, -1};
    int32_t left = 0;
    int32_t right = 0;
    int32_t overlap = 0;
    GetPaddings(left, right, overlap);
    // Neighbours share overlap pixels. With paddings 8 and 8, overlap 1 and caption widths 40 and
    // 30, item 0 covers 0 to 55 and item 1 covers 55 to 100. The sums are 64-bit and are saturated
    // at the end.
    int64_t x = clientRect.IsEmpty() ? 0 : clientRect.left;
    for (int32_t j = 0; j < index; ++j)
        x += int64_t(left) + right + items[j]->width - overlap;
    const int64_t end = x + left + right + items[index]->width - 1;
    return YRect{SaturateToInt32(x), 0, SaturateToInt32(end), GetEffectiveSize().height - 1};
}

int32_t YMenuBar::ItemAt(int32_t x, int32_t y)
{
    // In a column shared by two overlapping items the left one wins, since the search stops at the
    // first match.
    for (int32_t i = 0; i < items.Count(); ++i)
    {
        const YRect span = GetItemSpan(i);
        if (x >= span.left && x <= span.right && y >= span.top && y <= span.bottom)
            return i;
    }
    return -1;
}

void YMenuBar::MeasureItems(int32_t barHeight)
{
    YControlPaintContext context(this);
    YDrawer& drawer = context.GetDrawer();
    for (YMenuBarItem* item : items)
    {
        YCaption& own = item->caption.Edit();
        // Without the single-line bit the caption may break into lines, which the wrapping case
        // below relies on.
        own.alignment = uint8_t(own.alignment & ~kCaptionSingleLine);
        item->caption.GetSize(drawer, item->width, item->height);
        if (item->height < barHeight && own.CanWrap())
        {
            // A wrapping caption lower than the bar is fitted to the bar's full height. Its width
            // can grow here but never shrinks below the measured one.
            item->width = std::max(item->width, item->caption.GetWidthForHeight(drawer, barHeight));
            item->height = barHeight;
        }
    }
}

void YMenuBar::ComputeOwnSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (items.IsEmpty())
        return;
    // The item widths summed below come from this call. UpdatePlacement measures again, because
    // the height the bar finally gets can differ from the one used here.
    MeasureItems(size.height);
    int32_t left = 0;
    int32_t right = 0;
    int32_t overlap = 0;
    GetPaddings(left, right, overlap);
    // One overlap is taken off for each pair of neighbours. Two items of 56 and 46 pixels with
    // overlap 1 give 101, which matches spans running from 0 to 100.
    int64_t total = int64_t(1 - items.Count()) * overlap;
    int32_t tallest = 0;
    for (const YMenuBarItem* item : items)
    {
        total += int64_t(left) + right + item->width;
        tallest = std::max(tallest, item->height);
    }
    width = SaturateToInt32(total);
    height = tallest;
}

void YMenuBar::UpdatePlacement()
{
    YControl::UpdatePlacement();
    MeasureItems(GetEffectiveSize().height);
}

void YMenuBar::Paint(YDrawer& drawer)
{
    const int32_t count = items.Count();
    if (count == 0)
        return;
    YLook* look = GetLook();
    int32_t left = 0;
    int32_t right = 0;
    int32_t overlap = 0;
    GetPaddings(left, right, overlap);
    YRect saved;
    drawer.GetClipRect(saved);
    const uint8_t state = GetControlState();
    const auto paintOne = [&](int32_t i) {
        const YRect span = GetItemSpan(i);
        // Painting stays inside both the item and the clip rectangle that was set on entry; an
        // item wholly outside is skipped.
        const YRect clip{std::max(span.left, saved.left), std::max(span.top, saved.top), std::min(span.right, saved.right),
                         std::min(span.bottom, saved.bottom)};
        if (clip.IsEmpty())
            return;
        drawer.SetClipRect(clip);
        if (look != nullptr)
            look->PaintMenuRow(drawer, YMenuRow{this, span, i == current, items[i]->GetSubmenu() != nullptr});
        PaintItemCaption(drawer, i, YRect{span.left + left, span.top, span.right - right, span.bottom}, state);
    };
    for (int32_t i = 0; i < count; ++i)
        if (i != current)
            paintOne(i);
    // The current item comes last, so that its edges lie over those of its neighbours where the
    // spans overlap.
    if (current >= 0 && current < count)
        paintOne(current);
    drawer.SetClipRect(saved);
}

void YMenuBar::PaintItemCaption(YDrawer& drawer, int32_t index, const YRect& rect, uint8_t state)
{
    if (index < 0 || index >= items.Count() || rect.IsEmpty())
        return;
    uint8_t saved = 0;
    drawer.GetState(saved);
    drawer.SetState(state);
    items[index]->caption.Draw(drawer, rect);
    drawer.SetState(saved);
}

int32_t YMenuBar::GetCursor(YPoint point, void*& customCursor)
{
    const int32_t index = ItemAt(point.x, point.y);
    if (index >= 0 && items[index]->GetSubmenu() != nullptr)
    {
        customCursor = nullptr;
        return 4;
    }
    return YControl::GetCursor(point, customCursor);
}

void YMenuBar::CloseOpenMenu()
{
    // The menu is found through current, so this must run before current changes; otherwise the
    // old menu would stay on screen.
    if (current >= 0 && current < items.Count())
    {
        YPopupMenu* menu = items[current]->GetSubmenu();
        if (menu != nullptr && menu->IsVisible())
        {
            menu->CloseChildMenus();
            menu->HideWindow();
        }
    }
    barState = uint8_t(barState & ~kMenuOpen);
}

void YMenuBar::SetCurrent(int32_t index)
{
    // Staying on the same item while the bar is open leaves its menu alone, so pointer moves
    // within an item do not close and reopen it.
    if (index != current || !open)
        CloseOpenMenu();
    if (index != current)
    {
        current = index;
        Invalidate();
        onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
    }
    // Index -1 is allowed: it clears the highlight, and this call then returns at its range check.
    OpenItemMenu(index);
}

void YMenuBar::OpenItemMenu(int32_t index)
{
    if (!open || index < 0 || index >= items.Count())
        return;
    YPopupMenu* menu = items[index]->GetSubmenu();
    if (menu == nullptr)
        return;
    if (menu->IsVisible())
        return;
    menu->SetModule(module);
    menu->ComputeSizes();
    const YRect span = GetItemSpan(index);
    // The span is relative to the bar, so the bar's origin in the window is added before
    // converting to screen coordinates. The menu's top left corner lands at the item's left edge,
    // just below the bar.
    const YPoint at = YPopupMenu::ClientToScreen(
        this, YPoint{windowOrigin.x + span.left, windowOrigin.y + GetEffectiveSize().height});
    // The last choice is wiped, because the window notification reads chosenItem and would
    // otherwise report an old one.
    menu->chosenItem = nullptr;
    menu->chosenValue = -1;
    menu->CloseChildMenus();
    menu->parentMenu = nullptr;
    menu->ownerBar = this;
    // Set first: showing the menu takes the focus from the bar's window, which must not close it.
    barState = uint8_t(barState | kMenuOpen);
    menu->MoveWindowOnScreen(at);
    menu->ShowWindow();
    menu->UpdateWindowNow();
}

int32_t YMenuBar::HandleEvent(YControlEvent& event)
{
    const int32_t count = items.Count();
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    case YControlEvent::kMouseMove:
    {
        // The middle of the bar stands in for the pointer's y, so x alone picks the item.
        const int32_t found = ItemAt(event.position.x - windowOrigin.x, GetEffectiveSize().height / 2);
        if (event.kind == YControlEvent::kLeftDown)
        {
            // A click toggles the bar. A second click on an item whose menu is down clears the
            // flag, and SetCurrent then closes that menu without opening it again.
            open = !open;
            if (found >= 0 && items[found]->GetSubmenu() == nullptr)
            {
                YMenuBarItem* item = items[found];
                item->clickEvent.ExecuteLater(&GetGlobalEventQueue(), YMenuBarItemClick{nullptr, item, 0});
                onChosen.ExecuteLater(&GetGlobalEventQueue(), YMenuBarChosenPayload{nullptr, this, 0, nullptr, item});
                open = false;
                // Closing comes before current is reset, since CloseOpenMenu needs the old index.
                // The item's own click event is queued ahead of the bar's chosen event.
                CloseOpenMenu();
                current = -1;
                Invalidate();
                return 1;
            }
        }
        SetCurrent(found);
        return 1;
    }
    case YControlEvent::kMouseLeave:
        // The highlight survives the pointer leaving while the bar has the focus or is open, so
        // the keyboard can carry on from it.
        if (IsFocused() || open)
            return YControl::HandleEvent(event);
        SetCurrent(-1);
        return YControl::HandleEvent(event);
    case YControlEvent::kFocusGained:
        if (current < 0)
            SetCurrent(0);
        return YControl::HandleEvent(event);
    case YControlEvent::kFocusLost:
        // The focus leaves the bar's window for the menu it just dropped down.
        if (!IsMenuOpen())
            SetCurrent(-1);
        return YControl::HandleEvent(event);
    case YControlEvent::kKeyDown:
        if (event.key == virtual_keys::kEnter)
        {
            open = true;
            OpenItemMenu(current);
            return 1;
        }
        if (event.key == virtual_keys::kLeft || event.key == virtual_keys::kRight)
        {
            // Clamping needs at least one item, as an upper bound of -1 would be invalid. The ends
            // do not wrap around, and with no current item either arrow leads to item 0.
            if (count > 0)
                SetCurrent(std::clamp(current + (event.key == virtual_keys::kRight ? 1 : -1), 0, count - 1));
            return 1;
        }
        break;
    case YControlEvent::kKeyUp:
        // The releases of the keys handled on key down are consumed too, so the base control does
        // not see them.
        if (event.key == virtual_keys::kEnter || event.key == virtual_keys::kLeft || event.key == virtual_keys::kRight)
            return 1;
        break;
    case YControlEvent::kWindowNotification:
    {
        // Cleared before SetCurrent, which then closes the menu instead of dropping it down again.
        open = false;
        auto* menu = reinterpret_cast<YPopupMenu*>(static_cast<uintptr_t>(event.sender));
        int32_t index = current;
        // With other equal to 2 no choice is reported and the current item stays highlighted. Any
        // other value posts the menu's chosenItem and drops the highlight.
        if (event.other != 2)
        {
            onChosen.ExecuteLater(&GetGlobalEventQueue(),
                                  YMenuBarChosenPayload{nullptr, this, 0, menu, menu != nullptr ? menu->chosenItem : nullptr});
            index = -1;
        }
        SetCurrent(index);
        if (window != nullptr)
            window->BringToFront();
        return 1;
    }
    default:
        break;
    }
    return YControl::HandleEvent(event);
}

} // namespace corvale
