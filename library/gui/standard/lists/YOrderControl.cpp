/*
 * Shows items as a strip whose sequence comes from a YOrder, and turns clicks, drags and arrow
 * keys into changes of that order or of the current position. Painting reads the value object
 * first, then lays the rectangles out by position and draws the current item last, so that it lies
 * on top while dragged. Hit testing uses those same rectangles, so they must be computed before a
 * point is looked up. A drag writes each move back to the value object at once, because the next
 * paint decodes the order from there again. Items, their rectangles and their enable parameters go
 * by item index, while the current position and the hit results are positions.
 */
#include "gui/standard/lists/YOrderControl.h"

#include "dsp/colors/YColor.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "plugin/parameters/YParameter.h"
#include "plugin/parameters/YParameterOwner.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>

namespace corvale
{

namespace cf = control_flags;

namespace
{

// "center,center" on one line.
constexpr uint8_t kOrderCaptionAlignment = 0x18;

// Both edges belong to the rectangle, so an item's initial {0, 0, -1, -1} holds no point.
bool IsInRect(const YRect& rect, YPoint point) noexcept
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

// Scales by 80/256 with a rounding term, so full alpha 255 becomes (20400 + 80) / 256 = 80, the
// same alpha a disabled item's caption gets.
uint8_t DisabledAlpha(uint32_t alpha) noexcept { return static_cast<uint8_t>((alpha * 80 + 80) / 256); }

} // namespace

// The base class gets a null value object; the order's value is kept in orderValue and used only
// by this class's own reading and dragging.
YOrderControl::YOrderControl(YControl* parent, const YString& name, YValueProperty* value)
    : YValueControl(parent, name, nullptr, false), orderValue(value)
{
    controlType = 5; // "display"
    SetFlag(cf::kHoverState, true);
}

YOrderControl::~YOrderControl() { ClearItems(true); }

void YOrderControl::ClearItems(bool freeStorage)
{
    items.clear();
    if (freeStorage)
        items.shrink_to_fit();
}

// Only the item list grows here. The YOrder keeps its own count, which starts at 0 and has to be
// set through GetOrder(), since Decode and Move do nothing while it is 0.
void YOrderControl::AddItem(const YSharedCaption& caption, uint32_t color)
{
    auto item = std::make_unique<YOrderItem>();
    item->caption = caption;
    item->caption.Edit().alignment = kOrderCaptionAlignment;
    item->color = color;
    items.push_back(std::move(item));
}

void YOrderControl::ReadValue()
{
    if (orderValue == nullptr)
        return;
    order->index = YOrder::ValueToIndex(orderValue->GetNormalized());
    order->Decode();
}

// Held to the item list at every read, so a bound variable may hold any number. With no items the
// result is 0, which is why callers still check the item index they get from it.
int32_t YOrderControl::GetCurrentPosition() const noexcept
{
    return std::clamp(currentPosition.Get(), 0, std::max(GetItemCount() - 1, 0));
}

void YOrderControl::SelectPosition(const YBoundValue<int32_t>& selection, bool notify)
{
    // Taken before the assignment, since afterwards the old position can no longer be read.
    const int32_t before = GetCurrentPosition();
    const bool rebound = selection.IsBound() && selection.GetVariable() != currentPosition.GetVariable();
    if (!currentPosition.Assign(selection))
        return;
    // A position outside the list is written back in range: with 3 items, a request for 7 stores
    // 2.
    const int32_t held = GetCurrentPosition();
    if (held != currentPosition.Get())
        currentPosition.Set(held);
    // Binding to another variable counts as a change even when both hold the same position.
    if (held == before && !rebound)
        return;
    Relayout();
    if (notify)
        PostChange();
}

void YOrderControl::PostChange()
{
    YControlNotifyPayload payload{nullptr, this, 0};
    onChange.ExecuteLater(&GetGlobalEventQueue(), payload);
}

void YOrderControl::EndDrag()
{
    // Read first, because IsDragging is derived from dragCoordinate, which the next lines reset.
    // The gesture end therefore runs only when a press began one, and calling this without a drag
    // is harmless.
    const bool wasDragging = IsDragging();
    dragOffset = 0;
    dragCoordinate = -1;
    if (wasDragging)
        RunGesture(kGestureEnd);
}

void YOrderControl::ComputeItemRects(int32_t scaledGap)
{
    const int32_t n = std::min(GetItemCount(), YOrder::kMaxCount);
    if (n == 0)
        return;
    const bool vertical = IsVertical();
    const int32_t start = vertical ? clientRect.top : clientRect.left;
    const int32_t end = vertical ? clientRect.bottom : clientRect.right;
    // The pixels left for the items once the n - 1 gaps are taken off; the ends are inclusive,
    // hence the + 1.
    int32_t rest = (end - start + 1) + (1 - n) * scaledGap;
    int32_t at = start;
    for (int32_t k = 0; k < n; ++k)
    {
        // Dividing what is left by the items still to place uses up every pixel: 97 pixels for 3
        // items give 32, 32 and 33.
        const int32_t share = rest / (n - k);
        const int32_t itemIndex = order->order[k];
        if (itemIndex >= 0 && itemIndex < GetItemCount())
        {
            YRect& rect = items[size_t(itemIndex)]->rect;
            rect = vertical ? YRect{clientRect.left, at, clientRect.right, at + share - 1}
                            : YRect{at, clientRect.top, at + share - 1, clientRect.bottom};
        }
        // The place is used up even when the entry names no item, so the later positions keep
        // theirs.
        at += share + scaledGap;
        rest -= share;
    }
}

// Only the coordinate along the strip is compared, so a drag keeps finding positions while the
// pointer is beside the strip. A point in a gap gives -1.
int32_t YOrderControl::FindPosition(YPoint point) const noexcept
{
    const bool vertical = IsVertical();
    const int32_t n = std::min(GetItemCount(), YOrder::kMaxCount);
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t itemIndex = order->order[k];
        if (itemIndex < 0 || itemIndex >= GetItemCount())
            continue;
        const YRect& rect = items[size_t(itemIndex)]->rect;
        const int32_t coordinate = vertical ? point.y : point.x;
        if (!rect.IsEmpty() && coordinate >= (vertical ? rect.top : rect.left) &&
            coordinate <= (vertical ? rect.bottom : rect.right))
            return k;
    }
    return -1;
}

void YOrderControl::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YControlPaintContext context(this);
    YDrawer& drawer = context.GetDrawer();
    int32_t widest = 0;
    int32_t tallest = 0;
    for (const auto& item : items)
    {
        int32_t w = 0;
        int32_t h = 0;
        item->caption.GetSize(drawer, w, h);
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    // All items get the size of the largest caption. In a row of 3 with captions of at most 40 by
    // 10 and a scale of 1, the width is 3 * (40 + 12) + 2 * 8 = 172 and the height 10 + 12 + 8 =
    // 30.
    const int32_t n = GetItemCount();
    const int32_t s4 = drawer.ScaleValue(4);
    const int32_t s8 = drawer.ScaleValue(8);
    if (IsVertical())
    {
        width = widest + 3 * s4 + s8;
        height = n * (tallest + 3 * s4) + (n - 1) * s8;
    }
    else
    {
        width = n * (widest + 3 * s4) + (n - 1) * s8;
        height = tallest + 3 * s4 + s8;
    }
}

void YOrderControl::GetResizableAxes(uint8_t& axes) { axes = IsVertical() ? 2 : 1; }

void YOrderControl::UpdatePlacement()
{
    YControl::UpdatePlacement();
    Actualise();
}

void YOrderControl::Paint(YDrawer& drawer)
{
    if (items.empty())
        return;
    // Decoded at every paint, so a value changed from elsewhere shows up without a call to this
    // control. It has to come before the rectangles, which follow the order.
    ReadValue();
    ComputeItemRects(drawer.ScaleValue(gap));
    const int32_t n = std::min(GetItemCount(), YOrder::kMaxCount);
    const int32_t current = GetCurrentPosition();
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t itemIndex = order->order[k];
        if (k == current || itemIndex < 0 || itemIndex >= GetItemCount() || items[size_t(itemIndex)]->rect.IsEmpty())
            continue;
        PaintItem(drawer, k, itemIndex, items[size_t(itemIndex)]->rect, false);
    }
    const int32_t itemIndex = current < n ? order->order[current] : -1;
    if (itemIndex < 0 || itemIndex >= GetItemCount())
        return;
    // A copy: the drag shifts only what is drawn, and the item's stored rectangle stays at its
    // place in the strip for hit testing.
    YRect rect = items[size_t(itemIndex)]->rect;
    if (rect.IsEmpty())
        return;
    if (IsDragging())
    {
        // The grabbed item follows the pointer, kept inside the client rectangle.
        const bool vertical = IsVertical();
        int32_t& first = vertical ? rect.top : rect.left;
        int32_t& last = vertical ? rect.bottom : rect.right;
        const int32_t low = vertical ? clientRect.top : clientRect.left;
        const int32_t high = vertical ? clientRect.bottom : clientRect.right;
        // The far edge is computed first, because it needs the near edge's old value.
        last = last - first + dragCoordinate + 1;
        first = dragCoordinate;
        if (last > high)
        {
            first -= last - high;
            last = high;
        }
        // Checked after the far end, so an item longer than the client rectangle lines up with its
        // start.
        if (first < low)
        {
            last += low - first;
            first = low;
        }
    }
    PaintItem(drawer, current, itemIndex, rect, true);
}

void YOrderControl::PaintItem(YDrawer& drawer, int32_t position, int32_t itemIndex, const YRect& rect, bool current)
{
    if (itemIndex < 0 || itemIndex >= GetItemCount())
        return;
    YOrderItem& item = *items[size_t(itemIndex)];
    const bool enabled = IsItemEnabled(position);
    uint32_t color = item.color;
    const uint32_t red = (color >> 16) & 0xFF;
    const uint32_t green = (color >> 8) & 0xFF;
    const uint32_t blue = color & 0xFF;
    if (red == green && green == blue)
        drawer.GetColor(color, 1);
    // Taken after the grey replacement, so the alpha is that of the colour actually drawn.
    const uint32_t ownAlpha = color >> 24;
    const uint32_t alpha = enabled ? ownAlpha : DisabledAlpha(ownAlpha);

    // The item draws in the control's inverted colours.
    const bool bright = HasFlag(cf::kBackgroundBrightPaint);
    // Inverted until the end of the method, where the former state is put back; a return added in
    // between would leave the whole control inverted.
    SetFlag(cf::kBackgroundBrightPaint, !bright);
    const uint32_t strength = fillStrength[current ? 1 : 0];
    // Alpha 255 with strength 160 gives 256 * 160 / 256 = 160; a disabled item with alpha 80 gives
    // 81 * 160 / 256 = 50.
    const uint32_t fill = (color & 0x00FFFFFFu) | ((((alpha + 1) * strength) / 256) << 24);
    drawer.FillRectangle(rect, fill, 1);
    if (current && (orderFlags & kFrameOnCurrent) != 0)
    {
        uint8_t hue = 0;
        uint8_t saturation = 0;
        uint8_t value = 0;
        RGBToHSV(color, hue, saturation, value);
        // Shifts the brightness toward the middle so the frame stands out from the fill: 100
        // becomes 160 and 200 becomes 140. The result stays within 60 to 195, so the byte cannot
        // wrap.
        value = static_cast<uint8_t>(value < 128 ? value + 60 : value - 60);
        uint32_t frameColor = (color & 0x00FFFFFFu) | (alpha << 24);
        HSVToRGB(frameColor, hue, saturation, value);
        YStyleFrame frame;
        frame.rect = rect;
        frame.borderWidth = drawer.ScaleValue(4);
        frame.outlineColor = frameColor;
        drawer.PaintStyleFrame(frame);
    }
    YCaption& caption = item.caption.Edit();
    caption.alpha = enabled ? 255 : 80;
    caption.imageAlpha = enabled ? 255 : 80;
    item.caption.Draw(drawer, rect, nullptr, 255);
    SetFlag(cf::kBackgroundBrightPaint, bright);
}

// The parameter is looked up by item index, not by position, so an item keeps its on or off state
// when it is moved.
bool YOrderControl::IsItemEnabled(int32_t position)
{
    if (position < 0 || position >= YOrder::kMaxCount)
        return true;
    const int32_t itemIndex = order->order[position];
    if (itemIndex < 0 || size_t(itemIndex) >= itemEnableParameters.size() || itemEnableParameters[size_t(itemIndex)] == nullptr)
        return true;
    return itemEnableParameters[size_t(itemIndex)]->GetNormalizedValue() >= 0.5;
}

// The result tells HandleEvent whether a double click is used up: true ends it there, false lets
// it go on as an ordinary press.
bool YOrderControl::SetItemEnabled(int32_t position, bool enabled)
{
    if (position < 0 || position >= YOrder::kMaxCount)
        return false;
    const int32_t itemIndex = order->order[position];
    if (itemIndex < 0 || size_t(itemIndex) >= itemEnableParameters.size())
        return false;
    YParameter* parameter = itemEnableParameters[size_t(itemIndex)];
    if (parameter == nullptr)
        return true;
    // Compared with the same 0.5 threshold as IsItemEnabled, so a parameter at 0.7 already counts
    // as on and is not rewritten to 1.
    if ((parameter->GetNormalizedValue() >= 0.5) == enabled)
        return false;
    parameter->SetNormalizedValue(enabled ? 1.0 : 0.0);
    parameter->NotifyValueChanged(true, false, true);
    if (plugin != nullptr)
        plugin->RelayoutEditor();
    return true;
}

int32_t YOrderControl::HandleEvent(YControlEvent& event)
{
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    const bool vertical = IsVertical();
    const int32_t pointer = vertical ? local.y : local.x;
    // Shared by single and double clicks. The offset keeps the grabbed point under the pointer: a
    // press at 50 on an item starting at 40 stores -10, and a move to 75 then puts the item at 65.
    auto press = [&](int32_t position) {
        SelectPosition(position, true);
        if (!IsDragging())
        {
            const int32_t itemIndex = order->order[position];
            const YRect& rect = items[size_t(itemIndex)]->rect;
            dragCoordinate = vertical ? rect.top : rect.left;
            dragOffset = dragCoordinate - pointer;
            // A drag is one edit of the order, from the press to the release.
            RunGesture(kGestureBegin);
        }
        return 1;
    };
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    case YControlEvent::kLeftDoubleClick:
    {
        if (!IsInRect(clientRect, local))
            break;
        // The gap or the size may have changed since the last paint, so the places are laid out
        // afresh before the lookup.
        if (!IsDragging())
        {
            YLook* look = GetLook();
            ComputeItemRects(look != nullptr ? look->ScaleValue(gap) : gap);
        }
        const int32_t position = FindPosition(local);
        if (position < 0)
            break;
        if (event.kind == YControlEvent::kLeftDoubleClick && SetItemEnabled(position, !IsItemEnabled(position)))
        {
            EndDrag(); // the press before the double click began it
            PostChange();
            Invalidate();
            return 1;
        }
        return press(position);
    }
    case YControlEvent::kMouseMove:
    {
        if ((event.modifiers & YControlEvent::kLeftButton) == 0 || !IsDragging())
            break;
        dragCoordinate = pointer + dragOffset;
        const int32_t position = FindPosition(local);
        const int32_t current = GetCurrentPosition();
        if (position >= 0 && position != current)
        {
            // Move also encodes, so the index is current when it goes to the value object below.
            // Without that write the next paint would decode the old index and undo the move.
            order->Move(current, position);
            // The current position follows the dragged item. No change event is posted for this;
            // listeners get onOrderChanged instead, directly and after the value is set.
            SelectPosition(position, false);
            if (orderValue != nullptr)
                orderValue->SetNormalized(YOrder::IndexToValue(order->index));
            onOrderChanged.ExecuteImmediately(YControlNotifyPayload{nullptr, this, 0});
        }
        Invalidate();
        return 1;
    }
    case YControlEvent::kLeftUp:
        EndDrag();
        Invalidate();
        break;
    case YControlEvent::kKeyDown:
        if (event.key == virtual_keys::kRight || event.key == virtual_keys::kLeft)
        {
            // Left and right step through the positions in a column as well. At either end nothing
            // changes, but the key is still used up, as is its release below.
            const int32_t current = GetCurrentPosition();
            if (event.key == virtual_keys::kRight && current < GetItemCount() - 1)
                SelectPosition(current + 1, true);
            else if (event.key == virtual_keys::kLeft && current > 0)
                SelectPosition(current - 1, true);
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
    // The order control's own keys and clicks above; the value control's editing does not apply.
    return YStatic::HandleEvent(event);
}

} // namespace corvale
