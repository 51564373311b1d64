// The size pass of the control tree, the look that serves a control, and the re-layout that
// follows changes of look, font, scale and content.

#include "gui/controls/YControl.h"

#include "core/YException.h"
#include "gui/controls/YLayout.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/windows/YGuiModule.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace cf = control_flags;

// The window's own look comes before the module's. This is the look as stored; GetLook passes it
// through GetLookForWindow.
YLook* YControl::GetWindowLook() const
{
    if (window != nullptr && window->windowLook != nullptr)
        return window->windowLook;
    return module != nullptr ? module->GetLook() : nullptr;
}

YLook* YControl::GetLook() const
{
    YLook* look = GetWindowLook();
    return look != nullptr ? look->GetLookForWindow(window) : nullptr;
}

YFont* YControl::GetFont()
{
    YLook* look = GetLook();
    return look != nullptr ? look->GetFont(fontIndex, this, GetControlState()) : nullptr;
}

// The colour stays 0 when there is no look.
uint32_t YControl::GetStyleColor(int32_t index)
{
    uint32_t color = 0;
    if (YLook* look = GetLook())
        look->GetColor(color, index, this, GetControlState());
    return color;
}

// A collapsed control keeps its width but takes the collapsed height: 200 x 150 with a collapsed
// size of 80 x 24 gives 200 x 24.
YSize YControl::GetEffectiveSize() const noexcept
{
    if (IsCollapsed())
        return YSize{std::max(size.width, collapsedSize.width), collapsedSize.height};
    return size;
}

// 0.0 means that there is no look, so a caller must test it before dividing by it.
double YControl::GetLookScale() const
{
    YLook* look = GetLook();
    return look != nullptr ? look->GetScaleFactor() : 0.0;
}

void YControl::ComputeLayoutBorders()
{
    // Starts again from layoutBorder each time, so that the border can also shrink when a look
    // asks for less than the previous one.
    effectiveLayoutBorder = layoutBorder;
    if (YLook* look = GetLook())
    {
        YSize styleBorder;
        look->GetMinimumControlSize(styleBorder, this);
        effectiveLayoutBorder.x = std::max(effectiveLayoutBorder.x, styleBorder.width);
        effectiveLayoutBorder.y = std::max(effectiveLayoutBorder.y, styleBorder.height);
    }
}

// Bit 0 of axes stands for the width, bit 1 for the height. The answer joins the visible client
// control and the layouts, and effectiveLayoutBorder is refreshed on the way.
void YControl::GetResizableAxes(uint8_t& axes)
{
    ComputeLayoutBorders();
    axes = 0;
    if (clientControl != nullptr && clientControl->IsVisible())
    {
        clientControl->GetResizableAxes(axes);
        // Both directions are already resizable, so the layouts can add nothing.
        if (axes == 3)
            return;
    }
    for (YLayout* layout : layouts)
        axes = uint8_t(axes | layout->GetResizable());
}

void YControl::ResetPlacement()
{
    // The descent stops at a control that is not placed; its children are taken to be reset
    // already.
    if (!HasFlag(cf::kPlaced))
        return;
    SetFlag(cf::kPlaced, false);
    NotifyPlacementLost();
    for (YControl* child : children)
        child->ResetPlacement();
}

// Uses the look in force at the time of the call, so it must run before a new look is stored.
void YControl::NotifyPlacementLost()
{
    if (window != nullptr && window->windowPainter != nullptr)
        window->windowPainter->OnPlacementLost(this);
    if (YLook* look = GetLook())
        look->ReleaseControl(this);
}

// Computes the minimal size from the bottom up: extra size plus client size, then the look's
// frame, collapse, child floor and maximum. Depending on the flags the result goes into
// minimalSize and size.
void YControl::ComputeSizes()
{
    ComputeLayoutBorders();
    YLook* look = GetLook();
    if (look != nullptr)
        look->PrepareControl(this);
    // Children come first, because their minimal and collapsed sizes are read below.
    for (YControl* child : children)
        child->ComputeSizes();

    YLayoutMeasure measure; // used = extra size, rest = minimal client size, gaps = padding
    bool plainContent = true;
    if (HasFlag(cf::kLayoutsInSizePass))
        for (YLayout* layout : layouts)
            layout->MeasurePreferred(this, measure);
    // References into measure: what the steps below write is what the final sum reads.
    int32_t& ew = measure.usedX;
    int32_t& eh = measure.usedY;
    int32_t& mw = measure.restX;
    int32_t& mh = measure.restY;

    if (minimalClientSize.width != 0)
    {
        const int32_t scaled = look != nullptr ? look->ScaleValue(minimalClientSize.width) : minimalClientSize.width;
        // The minimal client size covers the extra size too, so that is taken off: 300 scaled with
        // ew 40 and mw 200 gives 260, and the later sum is 300 again. An extra size above 300
        // cannot push mw below 0.
        mw = std::max(0, std::max(scaled - ew, mw));
    }
    if (minimalClientSize.height != 0)
    {
        const int32_t scaled = look != nullptr ? look->ScaleSize(minimalClientSize.height) : minimalClientSize.height;
        mh = std::max(0, std::max(scaled - eh, mh));
    }

    YControl* const client = clientControl;
    if (HasFlag(cf::kLayoutsInSizePass) && client != nullptr && client->IsVisible())
    {
        int32_t chosenWidth = 0;
        int32_t chosenHeight = 0;
        // The size of a plastic client in one direction depends on the other. Two candidates are
        // tried: the minimal height with the width it needs, and the minimal width with the height
        // it needs. Borders come off before the computation and go back on after it.
        if (client->HasFlag(cf::kPlastic))
        {
            YLook* clientLook = client->GetLook();
            auto removeBorders = [&](int32_t axis, int32_t value) {
                return clientLook != nullptr ? clientLook->RemoveBorders(client, axis != 0, value) : value;
            };
            auto addBorders = [&](int32_t axis, int32_t value) {
                return clientLook != nullptr ? clientLook->AddBorders(client, axis != 0, value) : value;
            };
            const int32_t h0 = std::max(client->minimalSize.height, mh);
            const int32_t w1 =
                std::max(mw, addBorders(0, client->ComputePlasticControlSize(1, removeBorders(1, h0))));
            const int32_t w0 = std::max(client->minimalSize.width, mw);
            const int32_t h1 =
                std::max(mh, addBorders(1, client->ComputePlasticControlSize(0, removeBorders(0, w0))));
            // The candidate that grows the content less wins. From 100 x 50, a candidate of 180 x
            // 50 grows by 80 and one of 100 x 90 by 40, so the second is taken, as it is on a tie.
            // Two non-negative int32 values always fit the uint32 sum.
            const uint32_t growFirst = uint32_t(std::max(0, w1 - mw)) + uint32_t(std::max(0, h0 - mh));
            const uint32_t growSecond = uint32_t(std::max(0, w0 - mw)) + uint32_t(std::max(0, h1 - mh));
            if (growFirst < growSecond)
            {
                chosenWidth = w1;
                chosenHeight = h0;
            }
            else
            {
                chosenWidth = w0;
                chosenHeight = h1;
            }
        }
        else if (client->IsCollapsed())
        {
            chosenWidth = std::max(mw, client->collapsedSize.width);
            chosenHeight = std::max(mh, client->collapsedSize.height);
        }
        else
        {
            chosenWidth = std::max(mw, client->minimalSize.width);
            chosenHeight = std::max(mh, client->minimalSize.height);
        }
        // The border lies on both sides: a width of 120 with a border of 8 takes 136.
        mw = chosenWidth + 2 * client->effectiveLayoutBorder.x;
        mh = chosenHeight + 2 * client->effectiveLayoutBorder.y;
        plainContent = false;
    }

    YSize childFloor;
    for (const YControl* child : children)
        if (child->IsVisible() && child->HasFlag(cf::kImposesMinimalSize))
            childFloor = child->minimalSize;

    if (HasFlag(cf::kMinimalCoversFreeChildren) && children.Count() > 0)
    {
        for (const YControl* child : children)
        {
            // Controls in a layout are not counted here, nor are overlays. A free child counts up
            // to its far edge: at x 30 with width 100 it needs 130.
            if (!child->IsVisible() || child->HasFlag(cf::kInLayout) || child->HasFlag(cf::kOverlay))
                continue;
            const YSize childSize = child->GetEffectiveSize();
            mw = std::max(mw, child->position.x + childSize.width);
            mh = std::max(mh, child->position.y + childSize.height);
        }
        plainContent = false;
    }

    bool ownContent = false;
    if (HasFlag(cf::kPlasticAdaptSize))
    {
        int32_t adaptedWidth = mw;
        int32_t adaptedHeight = mh;
        AdaptPlasticSize(adaptedWidth, adaptedHeight);
        // The larger value is kept, so an override of AdaptPlasticSize can enlarge the content but
        // not shrink it.
        mw = std::max(mw, adaptedWidth);
        mh = std::max(mh, adaptedHeight);
    }
    else
    {
        int32_t ow = 0;
        int32_t oh = 0;
        ComputeOwnSize(ow, oh);
        mw = std::max(mw, ow);
        mh = std::max(mh, oh);
        // An own size counts as content only when both directions are set; 50 x 0 still widens mw
        // but does not keep the padding below.
        ownContent = ow != 0 && oh != 0;
    }

    // Without a visible client, free children or an own size, the padding is taken out of the
    // extra size again: ew 20 with gaps of 6 and 6 leaves 8.
    if (plainContent && !ownContent)
    {
        ew -= measure.gapLeft + measure.gapRight;
        eh -= measure.gapTop + measure.gapBottom;
    }

    // Layouts of a definition may report extents near the int32 limits: the sum is held there.
    const auto sum = [](int32_t a, int32_t b) {
        return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
    };
    YSize content{sum(ew, mw), sum(eh, mh)};
    if (look != nullptr)
    {
        YSize styleMinimum;
        look->GetOverhang(styleMinimum, this);
        content.width = std::max(content.width, styleMinimum.width);
        content.height = std::max(content.height, styleMinimum.height);
    }
    // Starts as the content size, which is also the result when there is no look to add its part.
    YSize computed = content;
    if (look != nullptr)
        look->GetWindowSize(computed, this, content, 0);
    int32_t w = computed.width;
    int32_t h = computed.height;

    if (IsCollapsed())
    {
        if (look != nullptr)
            look->GetFrameExtent(collapsedSize, this);
        w = std::max(w, collapsedSize.width);
        h = std::max(h, collapsedSize.height);
    }
    // The child's floor comes after the look and the collapse, so neither can go below it. The
    // maximum further down still can.
    w = std::max(w, childFloor.width);
    h = std::max(h, childFloor.height);
    AdjustComputedSize(w, h);

    // kUnlimited is a marker and not a length, so it is tested before any scaling.
    if (maximalSize.width != kUnlimited)
        w = std::min(w, look != nullptr ? look->ScaleValue(maximalSize.width) : maximalSize.width);
    if (maximalSize.height != kUnlimited)
        h = std::min(h, look != nullptr ? look->ScaleSize(maximalSize.height) : maximalSize.height);

    // A direction that is not automatic, or is fixed, ignores everything computed above: w or h
    // falls back to the stored minimal size, even where that exceeds the maximum.
    const bool fixed = HasFlag(cf::kFixedMinimalSize);
    if (HasFlag(cf::kAutoMinimalWidth) && !fixed)
        minimalSize.width = w;
    else
        w = minimalSize.width;
    if (HasFlag(cf::kAutoMinimalHeight) && !fixed)
        minimalSize.height = h;
    else
        h = minimalSize.height;

    if (HasFlag(cf::kMinimalSizeIsRatio))
        layoutRatio = YPoint{minimalSize.width, minimalSize.height};

    if (HasFlag(cf::kSizePassSetsSize))
    {
        // Without the minimal flag a direction only grows: a size of 400 with w 300 stays 400,
        // while with the flag it becomes 300.
        YSize newSize{HasFlag(cf::kWidthIsMinimal) ? w : std::max(size.width, w),
                      HasFlag(cf::kHeightIsMinimal) ? h : std::max(size.height, h)};
        // A window that cannot be resized in a direction must not keep surplus size there, so that
        // direction returns to the minimum.
        if (IsTopLevelWindow() && !HasFlag(cf::kSkipResizeQuery) && HasFlag(cf::kMinimalInFixedDirections))
        {
            uint8_t axes = 0;
            GetResizableAxes(axes);
            if ((axes & 0x01) == 0)
                newSize.width = w;
            if ((axes & 0x02) == 0)
                newSize.height = h;
        }
        SetSize(newSize);
    }
}

// The base version leaves both values as they are, so ComputeSizes continues with its own content
// size.
void YControl::AdaptPlasticSize(int32_t& width, int32_t& height)
{
    (void)width;
    (void)height;
}

void YControl::SetLook(YLook* look)
{
    if (look == GetLook())
        return;
    // Must precede the assignment: ResetPlacement has the current look release the controls, and
    // after the change GetLook could answer the new one.
    ResetPlacement();
    windowLook = look;
    if (look != nullptr)
        look->GetLookForWindow(window);
    RefreshLayout();
}

void YControl::TakeOwnerLook(const YControl* other)
{
    if (other == nullptr)
        return;
    // Compares the looks stored in the windows, not the resolved ones, so two windows that both
    // use their module's look count as equal when neither has its own.
    YLook* const otherLook = other->window != nullptr ? other->window->windowLook : nullptr;
    YLook* const ownLook = window != nullptr ? window->windowLook : nullptr;
    if (otherLook == ownLook)
        return;
    ResetPlacement();
    windowLook = otherLook;
    RefreshLayout();
}

void YControl::RefreshLayout()
{
    // The size pass would otherwise keep the larger old size, and the control could not shrink
    // under the new look.
    if (HasFlag(cf::kSizePassSetsSize))
        size = YSize{};
    // Before the window's first layout the sizes are enough; placing is left to that layout.
    if (window == nullptr || !window->HasFlag(cf::kLaidOut))
    {
        ComputeSizes();
        return;
    }
    SetFlag(cf::kSizesCurrent, false);
    Relayout();
}

void YControl::Relayout()
{
    if (window == nullptr || !window->HasFlag(cf::kLaidOut))
        return;
    // A top-level window lays itself out whole. Another control repaints and updates its own
    // placement, and does nothing while hidden.
    if (IsTopLevelWindow())
        LayoutWindow();
    else if (IsVisible())
    {
        Invalidate();
        UpdatePlacementTree();
    }
}

void YControl::ResetSizeCache()
{
    // Free controls and those whose size is not set by the size pass keep their size, since
    // nothing would compute it again. The descent goes on below them all the same.
    if (HasFlag(cf::kInLayout) && HasFlag(cf::kSizePassSetsSize))
        size = YSize{};
    for (YControl* child : children)
        child->ResetSizeCache();
}

// Deletes the layouts and the children from fromIndex on, with everything below them. Bit 0 of the
// result tells that the focused control was in a deleted child, so the caller can place the focus
// again.
int32_t YControl::ResetLayoutTree(int32_t fromIndex)
{
    int32_t result = 0;
    // A capture chain that runs through this control is released first, as it could point to
    // children deleted below.
    if (window != nullptr && window->capturedChild != nullptr)
    {
        for (YControl* current = window; current != nullptr; current = current->capturedChild)
            if (current == this)
            {
                ReleaseCaptureChain();
                break;
            }
    }
    // The client control may be one of the children about to go, so the link is dropped before the
    // loop.
    if (clientControl != nullptr)
    {
        clientControl->SetFlag(cf::kInLayout, false);
        clientControl = nullptr;
    }
    DeleteLayouts();
    if (fromIndex == 0)
    {
        SetFlag(cf::kPlaced, false);
        NotifyPlacementLost();
    }
    YControl* const focus = window != nullptr ? window->focusedControl : nullptr;
    // Going backwards keeps the indexes still to come valid even if a deleted child drops out of
    // the list.
    for (int32_t i = children.Count() - 1; i >= std::max(0, fromIndex); --i)
    {
        YControl* child = children[i];
        // Kept children survive only a partial rebuild. With fromIndex 0, which the recursion
        // passes, they are deleted too.
        if (fromIndex > 0 && child->HasFlag(cf::kKeptOnRebuild))
            continue;
        for (YControl* c = focus; c != nullptr; c = c->parent)
            if (c == child)
            {
                result |= 1;
                break;
            }
        child->ResetLayoutTree(0);
        delete child;
    }
    ClearFocusLinks();
    return result;
}

void YControl::ResetInputState()
{
    // Runs before the links are cleared, since it needs them to send the leave events down the
    // hovered chain.
    MouseLeave();
    if (hoveredChild != nullptr)
        hoveredChild->MouseLeave();
    hoveredChild = nullptr;
    focusedControl = nullptr;
    activeChild = nullptr;
}

// Leaves the sizes marked as outdated and starts no layout itself; that has to follow once the new
// style is in place.
void YControl::PrepareStyleChange()
{
    ResetInputState();
    NotifyNativeStyleChange();
    ResetPlacement();
    ResetSizeCache();
    SetFlag(cf::kSizesCurrent, false);
}

// oldScale must not be 0, the value GetLookScale gives without a look. Fractions are cut off: 801
// x 600 from scale 1.0 to 1.5 becomes 1201 x 900.
void YControl::RescaleWindow(double oldScale, double newScale)
{
    ResetInputState();
    ResetPlacement();
    const YSize previous = GetEffectiveSize();
    const double factor = newScale / oldScale;
    const YSize rescaled{static_cast<int32_t>(std::trunc(previous.width * factor)),
                         static_cast<int32_t>(std::trunc(previous.height * factor))};
    if (HasFlag(cf::kNativeWindow))
        position = GetNativeWindowPosition();
    size = rescaled;
    SetFlag(cf::kSizesCurrent, false);
    Relayout();
    // Reports the size after the layout, which may differ from the rescaled one.
    OnSizeChanged(previous, GetEffectiveSize());
}

// Keeps kInLayout in step with the link: the former client loses the flag and the new one gets it.
// A null control just removes the client.
void YControl::SetClientControl(YControl* parentControl, YControl* control)
{
    if (parentControl == nullptr || parentControl->clientControl == control)
        return;
    if (parentControl->clientControl != nullptr)
        parentControl->clientControl->SetFlag(cf::kInLayout, false);
    parentControl->clientControl = control;
    if (control != nullptr)
        control->SetFlag(cf::kInLayout, true);
}

} // namespace corvale
