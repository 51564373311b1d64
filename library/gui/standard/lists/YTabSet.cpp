/*
 * Lays out, paints and operates a strip of tabs with one of them selected. ComputeOwnSize measures
 * the captions into contentWidth, and GetTabRect turns those widths, the look's metrics and the
 * scroll offset into rectangles, on which painting, hit tests and scrolling rest. Tabs therefore
 * have to be added and measured before their positions mean anything. Clicks, arrow keys, the
 * context menu and loaded window state lead to SelectTab, which stores the index and has Actualise
 * scroll the tab into view and refresh the buttons. The change event is posted to a queue, so
 * listeners run later.
 */
#include "gui/standard/lists/YTabSet.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "core/numbers/YRounding.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YListItem.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YDrawer.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/look/YLook.h"
#include "gui/standard/lists/YMenuList.h"
#include "gui/standard/buttons/YRepeaterButton.h"
#include "gui/standard/YStandardHelp.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

namespace cf = control_flags;

constexpr int32_t kTabMetricLeft = 12;
constexpr int32_t kTabMetricRight = 13;
constexpr int32_t kTabMetricOverlap = 14;
constexpr int32_t kTabHandCursor = 4;
constexpr uint8_t kTabHoverState = 0x04;

YSharedCaption IconCaption(const char* iconName)
{
    YSharedCaption caption;
    caption.Edit().SetIcon(YStandardNames::FindIcon(YString(iconName)));
    return caption;
}

} // namespace

YTabSet::YTabSet(YControl* parent, const YString& name, bool fitAllTabs) : YControl(parent, name), fitAll(fitAllTabs)
{
    controlType = kControlTypeTabSet;
    layoutRatio.y = 0;
    SetFlag(cf::kHoverState, true);
    // Builds one scroll button in its own side layout. The button is no tab stop, and the member
    // pointer tells the shared handler which way to scroll.
    const auto addButton = [this](const char* buttonName, const char* icon, int32_t side, void (YTabSet::*scroller)()) {
        auto* layout = new YSideLayout(this, side);
        auto* button = new YRepeaterButton(this, YString(buttonName), IconCaption(icon));
        button->SetFlag(cf::kTabStop, false);
        button->onClick.Subscribe(this, [this, scroller](const YButtonValuePayload&) { (this->*scroller)(); });
        layout->Add(button);
        return button;
    };
    leftButton = addButton("Left", "lefttriangle", 0, &YTabSet::ScrollLeft);
    rightButton = addButton("Right", "righttriangle", 1, &YTabSet::ScrollRight);
}

// Subscriptions are dropped while the menu they were made on still exists. The destructor has to
// stay where YMenuList.h is included, because the class header only declares YMenuList and
// unique_ptr needs the full type to delete it.
YTabSet::~YTabSet()
{
    UnsubscribeAll();
    contextMenu.reset();
}

YControl* YTabSet::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YTabSet(owner, YString(), true);
    control->LoadDefinition(element);
    return control;
}

void YTabSet::LoadDefinition(const YXMLNode& definition)
{
    YControl::LoadDefinition(definition);
    // Without the attribute the mode given to the constructor stays.
    if (const YXMLAttribute* fit = definition.FindAttribute("fitallbuttons"))
        fitAll = fit->GetValue().GetBool();
    const YXMLNode* items = definition.FindSubItem("items");
    if (items == nullptr)
        return;
    for (const YXMLNode* element = items->GetFirstSubItem(); element != nullptr; element = element->GetNext())
    {
        if (element->GetName() != "item")
            continue;
        YSharedCaption caption;
        caption.Edit().Load(*element);
        AddTab(caption);
    }
}

// The new tab has a contentWidth of 0 until ComputeOwnSize measures it; nothing is laid out or
// repainted here.
void YTabSet::AddTab(const YSharedCaption& caption)
{
    auto* item = new YTabSetItem;
    item->caption = caption;
    tabs.Add(item);
}

int32_t YTabSet::GetSelection() const noexcept
{
    const int32_t count = tabs.Count();
    // The index is limited on reading, because the stored value may lie outside the tabs: 5 with
    // three tabs reads as 2. Without tabs the upper bound would be -1, below the lower one, which
    // clamp does not allow, hence the separate answer.
    return count == 0 ? 0 : std::clamp(selection.Get(), 0, count - 1);
}

// --- Geometry ------------------------------------------------------------------------------------

void YTabSet::Metrics(int32_t& left, int32_t& right, int32_t& overlap) const
{
    // Without a look the margins and the overlap stay 0, so callers need no check of their own.
    left = right = overlap = 0;
    if (YLook* look = GetLook())
    {
        left = look->GetMetric(kTabMetricLeft);
        right = look->GetMetric(kTabMetricRight);
        overlap = look->GetMetric(kTabMetricOverlap);
    }
}

YRect YTabSet::GetClientRectangle() const { return clientRect; }

// An index outside the tabs also gives the client rectangle. The result is not clipped: a tab
// scrolled out of view has a rectangle outside the client. Sums run in 64 bits and are limited to
// the 32-bit range at the end, so they cannot wrap round.
YRect YTabSet::GetTabRect(int32_t index) const
{
    const YRect client = GetClientRectangle();
    const int32_t count = tabs.Count();
    if (count == 0 || client.IsEmpty() || index < 0 || index >= count)
        return client;
    int32_t lm = 0;
    int32_t rm = 0;
    int32_t ov = 0;
    Metrics(lm, rm, ov);
    const int64_t pad = int64_t(lm) + rm;
    const int64_t step = pad - ov;
    int64_t left = 0;
    int64_t right = 0;
    if (fitAll)
    {
        int64_t rest = int64_t(client.right) - client.left;
        for (const YTabSetItem* tab : tabs)
            rest -= step + tab->contentWidth;
        left = client.left + step * index;
        int64_t share = 0;
        for (int32_t k = 0; k <= index; ++k)
        {
            // Dividing what is left by the number of tabs still to come uses up the rounding
            // remainder: 22 spare pixels for three tabs give 22 / 3 = 7, 15 / 2 = 7 and 8 / 1 = 8.
            // When the captions need more room than there is, rest is negative and the tabs shrink
            // in the same way.
            share = rest / (count - k);
            rest -= share;
            if (k < index)
                left += share + tabs[k]->contentWidth;
        }
        right = left + pad + share + tabs[index]->contentWidth;
    }
    else
    {
        // Example with margins of 4 and 4, an overlap of 2, client.left 0 and scroll 10: pad is 8
        // and step is 6. After a first caption of 20 the second tab starts at -10 + 26 = 16, and
        // with a caption of 30 it ends at 16 + 8 + 30 - 1 = 53. The first tab ends at 17, so the
        // two share pixels 16 and 17.
        left = int64_t(client.left) - scroll;
        for (int32_t k = 0; k < index; ++k)
            left += step + tabs[k]->contentWidth;
        right = left + pad + tabs[index]->contentWidth - 1;
    }
    return YRect{SaturateToInt32(left), client.top, SaturateToInt32(right), client.bottom};
}

int32_t YTabSet::TabAtPoint(YPoint point) const
{
    // Both edges count as inside, so where two tabs overlap the one with the lower index is found.
    // Tabs scrolled out of view are searched too; a caller that must not hit them has to test the
    // client rectangle itself.
    for (int32_t k = 0; k < tabs.Count(); ++k)
    {
        const YRect rect = GetTabRect(k);
        if (point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom)
            return k;
    }
    return -1;
}

void YTabSet::ComputeOwnSize(int32_t& width, int32_t& height)
{
    const int32_t count = tabs.Count();
    if (count == 0)
    {
        width = 0;
        height = 0;
        return;
    }
    UpdateTabs();
    int32_t lm = 0;
    int32_t rm = 0;
    int32_t ov = 0;
    Metrics(lm, rm, ov);
    YControlPaintContext context(this);
    YDrawer& drawer = context.GetDrawer();
    int64_t widest = 0;
    int64_t sum = 0;
    // The height passed in is the lower limit of the result and also the height to which a
    // wrapping caption is fitted.
    int32_t tallest = height;
    for (YTabSetItem* tab : tabs)
    {
        int32_t w = 0;
        int32_t h = 0;
        tab->caption.GetSize(drawer, w, h);
        tab->contentWidth = w;
        const YCaption* caption = tab->caption.Get();
        if (caption != nullptr && caption->CanWrap() && h < tallest)
        {
            // A caption lower than the strip may wrap into more lines and need less width. The
            // narrower width goes into the totals, while contentWidth keeps the unwrapped one.
            const int32_t narrower = tab->caption.GetWidthForHeight(drawer, height);
            if (narrower < w)
            {
                w = narrower;
                h = height;
            }
        }
        widest = std::max<int64_t>(widest, w);
        sum += w;
        tallest = std::max(tallest, h);
    }
    const int64_t pad = int64_t(lm) + rm;
    // Captions of 20, 30 and 10 with pad 8 and overlap 2 ask for 24 + 60 - 4 = 80 with fit all. A
    // scrolling strip needs room for just its widest tab, here 8 + 30 = 38.
    const int64_t total = fitAll ? pad * count + sum + int64_t(1 - count) * ov : pad + widest;
    width = int32_t(std::clamp<int64_t>(total, 0, INT32_MAX));
    height = tallest;
}

void YTabSet::GetResizableAxes(uint8_t& axes) { axes = fitAll ? 0 : 3; }

void YTabSet::UpdatePlacement()
{
    YControl::UpdatePlacement();
    Actualise();
    // Actualise returns early without tabs or when it is already running, and the buttons must
    // follow the new placement then too.
    UpdateTabs();
}

// --- Scrolling ------------------------------------------------------------------------------------

void YTabSet::ScrollToTab(int32_t index)
{
    if (fitAll)
        return;
    const int32_t count = tabs.Count();
    if (count < 2)
    {
        scroll = 0;
        return;
    }
    const YRect client = GetClientRectangle();
    const int32_t before = scroll;
    int64_t offset = scroll;
    // First closes a gap behind the last tab: if that tab ends at 80 and the client at 100, the
    // offset falls by 20.
    const YRect last = GetTabRect(count - 1);
    if (last.right < client.right)
        offset += int64_t(last.right) - client.right;
    // GetTabRect reads the scroll member, so the first correction is stored before the wanted tab
    // is looked up. It can be negative for a moment when the tabs are narrower than the strip; the
    // limit below brings it back to 0.
    scroll = SaturateToInt32(offset);
    const YRect tab = GetTabRect(std::clamp(index, 0, count - 1));
    if (tab.left < client.left)
        offset += int64_t(tab.left) - client.left;
    else if (tab.top < client.top || tab.right > client.right || tab.bottom > client.bottom)
    {
        // A tab that fits moves just far enough to show its right edge, while one as wide as the
        // strip or wider shows its start. In a client from 0 to 100, a tab from 90 to 130 adds 30
        // to the offset and then spans 60 to 100.
        const bool narrower = int64_t(tab.right) - tab.left + 1 < int64_t(client.right) - client.left + 1;
        offset += narrower ? int64_t(tab.right) - client.right : int64_t(tab.left) - client.left;
    }
    scroll = int32_t(std::clamp<int64_t>(offset, 0, INT32_MAX));
    if (scroll != before)
    {
        Invalidate();
        UpdateTabs();
    }
}

void YTabSet::ScrollLeft()
{
    if (scroll <= 0)
        return;
    const YRect client = GetClientRectangle();
    const int32_t at = TabAtPoint(YPoint{client.left, client.top});
    // Goes to the tab before the one at the left edge, from tab 3 to tab 2. With tab 0, tab 1 or
    // no tab at that edge it goes to the start.
    ScrollToTab(at <= 1 ? 0 : at - 1);
}

void YTabSet::ScrollRight()
{
    const YRect client = GetClientRectangle();
    const int32_t at = TabAtPoint(YPoint{client.right, client.bottom});
    // When the last tab is the one at the right edge, the limit keeps it as the goal, so a cut-off
    // last tab is brought in fully.
    ScrollToTab(at < 0 ? 0 : std::min(at + 1, tabs.Count() - 1));
}

void YTabSet::UpdateTabs()
{
    const int32_t count = tabs.Count();
    if (fitAll || count == 0)
    {
        leftButton->SetVisible(false);
        rightButton->SetVisible(false);
        return;
    }
    int32_t lm = 0;
    int32_t rm = 0;
    int32_t ov = 0;
    Metrics(lm, rm, ov);
    const YRect client = GetClientRectangle();
    // The probes lie a margin inside the client rectangle, so a tab showing no more than its
    // margin does not count as in view. If tab 0 ends at 3 with rm 4 and client.left 0, the probe
    // at 4 finds tab 1 and the left button is enabled.
    const int32_t first = TabAtPoint(YPoint{client.left + rm, client.top});
    const int32_t last = TabAtPoint(YPoint{client.right - lm, client.bottom});
    leftButton->SetVisible(true);
    rightButton->SetVisible(true);
    leftButton->SetEnabled(first > 0);
    rightButton->SetEnabled(last >= 0 && last != count - 1);
}

// --- Selection -------------------------------------------------------------------------------------

void YTabSet::SelectTab(const YBoundValue<int32_t>& value, bool notify)
{
    const int32_t count = tabs.Count();
    if (count == 0)
        return;
    const int32_t before = GetSelection();
    if (!selection.Assign(value))
        return;
    // With three tabs and tab 2 selected, an assigned 7 becomes 2 again; the comparison with the
    // earlier selection at the end then posts no event.
    selection.Set(std::clamp(selection.Get(), 0, count - 1));
    YControl* const owningWindow = GetWindow();
    // The window's laid-out flag is down while Actualise runs and then gets its former value back,
    // so a window not yet laid out is not marked as such. Actualise catches what is thrown while
    // it scrolls, so the flag is restored in that case too.
    const bool laidOut = owningWindow != nullptr && owningWindow->HasFlag(cf::kLaidOut);
    if (owningWindow != nullptr)
        owningWindow->SetFlag(cf::kLaidOut, false);
    Actualise();
    if (owningWindow != nullptr)
        owningWindow->SetFlag(cf::kLaidOut, laidOut);
    if (owningWindow != nullptr && owningWindow->HasFlag(cf::kSizePassSetsSize))
        owningWindow->ComputeSizes();
    if (owningWindow != nullptr)
        owningWindow->Relayout();
    Invalidate();
    if (notify && GetSelection() != before)
        onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

void YTabSet::Actualise()
{
    // Stops calls that come back here while scrolling or the button update is running. The
    // handlers below keep exceptions in, so the count is lowered again and later calls are not
    // locked out.
    if (actualiseDepth > 0 || tabs.Count() == 0)
        return;
    ++actualiseDepth;
    try
    {
        ScrollToTab(GetSelection());
        UpdateTabs();
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        detail::LogUnexpectedException("YTabSet::Actualise");
    }
    --actualiseDepth;
}

// --- Painting --------------------------------------------------------------------------------------

void YTabSet::Paint(YDrawer& drawer)
{
    const int32_t count = tabs.Count();
    if (count == 0)
        return;
    YRect savedClip;
    drawer.GetClipRect(savedClip);
    uint32_t accent = GetStyleColor(1);
    if (controlType != kControlTypeTabSet)
    {
        // Scales the accent's alpha down for a faint background: 255 gives (7650 + 30) / 256 = 30,
        // 128 gives 15 and 0 stays 0.
        const uint32_t alpha = ((accent >> 24) * 30 + 30) / 256;
        drawer.FillRectangle(savedClip, (accent & 0x00FFFFFFu) | (alpha << 24), 1);
    }
    int32_t lm = 0;
    int32_t rm = 0;
    int32_t ov = 0;
    Metrics(lm, rm, ov);
    const YRect client = GetClientRectangle();
    const int32_t bandBottom = GetEffectiveSize().height - 1;
    // The hover bit belongs to the control as a whole. It is taken out here and given back to the
    // tab under the pointer, or else a hovered strip would draw each tab as hovered.
    const uint8_t baseState = uint8_t(GetControlState() & ~kTabHoverState);
    const int32_t selected = GetSelection();
    // With four tabs and tab 1 selected, the order is 0, 2, 3, 1.
    for (int32_t order = 0; order < count; ++order)
    {
        // The selected tab last, over its neighbours.
        const int32_t k = order < count - 1 ? (order < selected ? order : order + 1) : selected;
        const YRect tab = GetTabRect(k);
        YRect clip{std::max(tab.left, client.left), 0, std::min(tab.right, client.right), bandBottom};
        // Cut down to the clip that came in, so that a tab does not paint outside the area being
        // redrawn. That clip is set again after each tab.
        clip = YRect{std::max(clip.left, savedClip.left), std::max(clip.top, savedClip.top),
                     std::min(clip.right, savedClip.right), std::min(clip.bottom, savedClip.bottom)};
        if (clip.IsEmpty())
            continue;
        drawer.SetClipRect(clip);
        if (controlType != kControlTypeTabSet && k == selected)
            drawer.FillRectangle(YRect{tab.left, 0, tab.right, bandBottom}, accent, 1);
        const uint8_t state = uint8_t(k == hover ? baseState | kTabHoverState : baseState);
        if (controlType == kControlTypeTabSet)
            if (YLook* look = GetLook())
                look->PaintTab(drawer, YTabFace{this, YRect{tab.left, 0, tab.right, bandBottom}, k == selected, state});
        PaintTab(drawer, k, YRect{tab.left + lm, client.top, tab.right - rm, client.bottom}, state);
        drawer.SetClipRect(savedClip);
    }
}

void YTabSet::PaintTab(YDrawer& drawer, int32_t index, const YRect& rect, uint8_t paintState)
{
    // The drawer is used for the other tabs as well, so its state is put back after the caption.
    uint8_t saved = 0;
    drawer.GetState(saved);
    drawer.SetState(paintState);
    tabs[index]->caption.Draw(drawer, rect, nullptr, 255);
    drawer.SetState(saved);
}

void YTabSet::BuildHelp(YXMLNode& help)
{
    YControl::BuildHelp(help);
    SetHelpDescription(help, "Tab-set",
                       "Tab-set is typically used wherever there is too much to edit, but not enough space to display "
                       "it all. It can be also used to switch between possible alternatives.");
    for (const char* line :
         {"<control>Left mouse button</control> selects a tab.",
          "<control>Ctrl + Left mouse button or Right mouse button</control> displays the whole tab in a pop-up "
          "window (this is not used for all sets of tabs). This comes handy when you want to have multiple tabs "
          "visible at the same time.",
          "<control>Left and Right arrows</control> select the neighbouring tab.",
          "Click on one of the buttons on the border to scroll the control and show tabs that are currently "
          "invisible."})
        help.AddSubItem(YString(kLiteral, "controlitem").GetRef())->SetValue(YVariant(YString(line)));
}

// --- Input -------------------------------------------------------------------------------------------

int32_t YTabSet::PreviewChildEvent(YControl*, YControlEvent&) { return 0; }

int32_t YTabSet::HandleEvent(YControlEvent& event)
{
    // Hit tests need control coordinates, while the event carries window coordinates. The context
    // menu point keeps the latter.
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    // Moves the highlight and repaints on a change; away from the tabs hover becomes -1. After a
    // left click it runs once SelectTab is done, since that may have scrolled another tab under
    // the pointer.
    const auto moved = [&] {
        const int32_t under = TabAtPoint(local);
        if (under != hover)
        {
            hover = under;
            Invalidate();
        }
        return 1;
    };
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    case YControlEvent::kLeftDoubleClick:
    {
        const YRect client = GetClientRectangle();
        // Tab rectangles reach beyond the client when scrolled, so a click outside it must not
        // select a tab.
        const bool inClient =
            local.x >= client.left && local.x <= client.right && local.y >= client.top && local.y <= client.bottom;
        if (const int32_t under = inClient ? TabAtPoint(local) : -1; under >= 0)
            SelectTab(under, true);
        return moved();
    }
    case YControlEvent::kRightDown:
        return 1;
    case YControlEvent::kRightUp:
        if (fitAll)
            break;
        menuPoint = event.position;
        ShowContextMenu();
        return 1;
    case YControlEvent::kMouseMove:
        return moved();
    case YControlEvent::kKeyDown:
        if (event.key == virtual_keys::kRight)
        {
            // At the last tab the key still counts as handled, as does its release, so neither
            // reaches the base class.
            if (GetSelection() < tabs.Count() - 1)
                SelectTab(GetSelection() + 1, true);
            return 1;
        }
        if (event.key == virtual_keys::kLeft)
        {
            if (GetSelection() > 0)
                SelectTab(GetSelection() - 1, true);
            return 1;
        }
        break;
    case YControlEvent::kKeyUp:
        if (event.key == virtual_keys::kRight || event.key == virtual_keys::kLeft)
            return 1;
        break;
    default:
        break;
    }
    return YControl::HandleEvent(event);
}

int32_t YTabSet::GetCursor(YPoint point, void*& customCursor)
{
    const int32_t under = TabAtPoint(point);
    if (under >= 0 && under != GetSelection())
    {
        customCursor = nullptr;
        return kTabHandCursor;
    }
    return YControl::GetCursor(point, customCursor);
}

void YTabSet::ShowContextMenu()
{
    contextMenu.reset();
    auto menu = std::make_unique<YMenuList>(this, YString(kLiteral, "YTabSetContextMenu"));
    YOwnedItemList& entries = menu->GetMenuItems();
    // Each entry's value is the tab's index, which comes back as chosenValue.
    for (int32_t k = 0; k < tabs.Count(); ++k)
    {
        // A copy-on-write copy: the menu's changes never reach the tab.
        entries.Add(new YListItem(YSharedCaption(tabs[k]->caption), k));
    }
    menu->Actualise();
    menu->onClosed.Subscribe(this, [this](const YControlNotifyPayload&) { OnContextMenuClosed(); });
    // The member is set before the popup opens, because OnContextMenuClosed reads the choice from
    // it. The closed menu is kept until the next one opens or the tab set is destroyed, so it is
    // not deleted from within its own event.
    contextMenu = std::move(menu);
    contextMenu->ShowPopup(menuPoint);
}

void YTabSet::OnContextMenuClosed()
{
    // A negative value means that no entry was chosen.
    if (contextMenu == nullptr || contextMenu->chosenValue < 0)
        return;
    SelectTab(contextMenu->chosenValue, false);
    // Posted without a comparison, so choosing the tab that is already selected is reported too,
    // unlike a click on it.
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

// --- Window state ------------------------------------------------------------------------------------

bool YTabSet::SaveWindowState(YXMLNode& element)
{
    YControl::SaveWindowState(element);
    element.SetAttribute("selected", YVariant(GetSelection()));
    return true;
}

void YTabSet::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    int32_t index = GetSelection();
    if (const YXMLAttribute* saved = element.FindAttribute("selected"))
    {
        const double value = saved->GetValue().GetDouble();
        // Limited before the conversion, since converting a double beyond the int range is
        // undefined. A stored 1e12 becomes INT32_MAX and then the last tab, -5 becomes -1 and then
        // tab 0, while infinity and NaN leave the present selection.
        index = std::isfinite(value) ? int32_t(std::clamp(value, -1.0, double(INT32_MAX))) : index;
    }
    // No event is posted for a restored selection. Without tabs the stored index is dropped, so
    // the tabs have to be added before the state is loaded.
    if (tabs.Count() > 0)
        SelectTab(std::clamp(index, 0, tabs.Count() - 1), false);
}

} // namespace corvale
