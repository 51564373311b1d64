// Placement: where each control lies inside its parent, its origin in window coordinates, its
// client area and the part of it that is visible; and the layout of a whole top-level window.

#include "gui/controls/YControl.h"

#include "core/YException.h"
#include "gui/controls/YControlItem.h"
#include "gui/controls/YControlPlacement.h"
#include "gui/controls/YLayout.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <algorithm>
#include <cstdint>

namespace corvale
{

namespace cf = control_flags;

namespace
{

// Without frames: the whole effective size.
void WholeClientRects(const YControl* control, YRect& clientRect, YRect& clientArea) noexcept
{
    const YSize shown = control->GetEffectiveSize();
    // Right and bottom are inclusive: a width of 100 gives 0..99.
    clientRect = YRect{0, 0, shown.width - 1, shown.height - 1};
    clientArea = clientRect;
}

YRect Intersection(const YRect& a, const YRect& b) noexcept
{
    return YRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// The control's origin in window coordinates from its position, by its placement mode.
YPoint ComputeOrigin(const YControl* control) noexcept
{
    // Builds on the parent's windowOrigin, so the parent must have been placed before its
    // children.
    const YControl* parent = control->GetParent();
    if (parent == nullptr)
        return YPoint{};
    const YPoint inParent = parent->GetChildOrigin(control);
    return YPoint{parent->windowOrigin.x + inParent.x, parent->windowOrigin.y + inParent.y};
}

// Finds the control's client rectangles and origin, then shares out the client area among its
// layouts and gives what is left to the client control. A hidden control keeps its old values.
void ComputeGeometry(YControl* control)
{
    if (!control->IsVisible())
        return;
    if (YLook* look = control->GetLook())
        look->GetClientRects(control, control->clientRect, control->clientArea);
    else
        WholeClientRects(control, control->clientRect, control->clientArea);
    // The area before the layouts take their parts. UpdatePlacement clips layout-placed children
    // against it, because they lie outside the clientArea that remains afterwards.
    control->fullClientArea = control->clientArea;
    control->windowOrigin = ComputeOrigin(control);
    // Collapsed children are measured before the layouts run, so that their current extent is
    // known when space is shared out.
    for (YControl* child : control->GetChildren())
        if (child->IsCollapsed())
            if (YLook* look = child->GetLook())
                look->GetFrameExtent(child->collapsedSize, child);
    YRect rest = control->clientArea;
    // Each layout gets what the one before it left, so their order matters: if the first takes the
    // top 20 rows of 0..99, the second starts with 20..99.
    for (YLayout* layout : control->GetLayouts())
        rest = layout->PlaceControls(control, rest);
    control->clientArea = rest;
    // The client rectangle can only shrink here, never grow past what the look allowed.
    YRect& client = control->clientRect;
    client.left = std::max(client.left, rest.left);
    client.top = std::max(client.top, rest.top);
    client.right = std::min(client.right, rest.right);
    client.bottom = std::min(client.bottom, rest.bottom);
    if (YControl* clientControl = control->GetClientControl())
        clientControl->PlaceInRect(control->clientArea);
}

} // namespace

// Places this control's contents and works out which part of it can be seen. The parent's origin,
// client areas and visibleRect are read as they stand, so the parent has to be updated first.
void YControl::UpdatePlacement()
{
    ComputeLayoutBorders();
    for (YControlItem* item : items)
        item->Apply();
    if (YLook* look = GetLook())
        look->PrepareControl(this);
    SetFlag(cf::kPlaced, true);
    ComputeGeometry(this);
    const YSize shown = GetEffectiveSize();
    if (parent == nullptr)
    {
        visibleRect = YRect{0, 0, shown.width - 1, shown.height - 1};
        return;
    }
    // Visibility is computed in the parent's coordinates and moved back at the end. A control 20
    // wide at x 90 covers 90..109; a parent area of 0..99 cuts that to 90..99, which is 0..9 in
    // its own coordinates.
    const YPoint offset{windowOrigin.x - parent->windowOrigin.x, windowOrigin.y - parent->windowOrigin.y};
    YRect visible{offset.x, offset.y, offset.x + shown.width - 1, offset.y + shown.height - 1};
    // An overlay may reach beyond the client area, but the parent's visibleRect below still limits
    // it.
    if (!HasFlag(cf::kOverlay))
        visible = Intersection(visible, parent->clientControl == this || ownerLayout != nullptr ? parent->fullClientArea
                                                                                              : parent->clientArea);
    visible = Intersection(visible, parent->visibleRect);
    visibleRect = YRect{visible.left - offset.x, visible.top - offset.y, visible.right - offset.x,
                        visible.bottom - offset.y};
}

// Updates the control before its children, which depend on its fresh geometry. It does nothing
// until LayoutWindow has set kLaidOut on the window.
void YControl::UpdatePlacementTree()
{
    if (window == nullptr || !window->HasFlag(cf::kLaidOut))
        return;
    UpdatePlacement();
    SetFlag(cf::kPlacedInPass, true);
    for (int32_t i = 0; i < children.Count(); ++i)
        if (children[i]->IsVisible())
            children[i]->UpdatePlacementTree();
}

// Fits the control into the cell a layout or parent gives it. It either keeps the proportions of
// minimalSize, fills the cell, or decides for each axis between stretching and aligning.
void YControl::PlaceInRect(const YRect& rect)
{
    // In 64 bits: a rectangle or border near the int32 limits (a damaged definition or state)
    // must not overflow; each result is brought back into the int32 range.
    const auto fit = [](int64_t value) noexcept {
        return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    };
    const int64_t left = rect.left;
    const int64_t top = rect.top;
    const int64_t right = rect.right;
    const int64_t bottom = rect.bottom;
    const int64_t bx = effectiveLayoutBorder.x;
    const int64_t by = effectiveLayoutBorder.y;
    // The + 1 is for inclusive edges, and the border is taken off on both sides: 0..99 with a
    // border of 5 leaves 90.
    const int64_t cellWidth = right - left + 1 - 2 * bx;
    const int64_t cellHeight = bottom - top + 1 - 2 * by;
    const bool keepX = HasFlag(cf::kKeepRatioX);
    const bool keepY = HasFlag(cf::kKeepRatioY);
    const bool aspect = keepX && keepY && minimalSize.width > 0 && minimalSize.height > 0;
    // Comparing cross products finds the limiting side without fractions. A minimal size of 40 x
    // 20 in a cell of 100 x 30 gives min(2000, 1200) = 1200, so the size becomes 60 x 30 and the
    // ratio stays 2:1.
    if (aspect)
    {
        // Both products fit in 64 bits: each factor is below 2^33 and 2^31.
        const int64_t v = std::min(cellWidth * minimalSize.height, cellHeight * minimalSize.width);
        size = YSize{fit(v / minimalSize.height), fit(v / minimalSize.width)};
        // Centred in the rectangle, but never nearer to its start than the border: 0..99 with a
        // width of 60 gives 49 - 30 = 19.
        position.x = fit(std::max(left + bx, (left + right) / 2 - (int64_t(size.width) + 1) / 2));
        position.y = fit(std::max(top + by, (top + bottom) / 2 - (int64_t(size.height) + 1) / 2));
    }
    else if (keepX || keepY || layoutPlacement == 16)
    {
        position = YPoint{fit(left + bx), fit(top + by)};
        size = YSize{fit(cellWidth), fit(cellHeight)};
    }
    else
    {
        const YSize shown = GetEffectiveSize();
        const bool collapsedNow = IsCollapsed();
        // A ratio or kPlastic stretches the control over the cell. Otherwise it keeps its
        // effective width, and bit 1 puts it at the left, bit 2 at the right and neither in the
        // middle; when both are set, left wins. In 0..99 with border 5 and width 20 the positions
        // are 5, 75 and 40.
        if (layoutRatio.x != 0 || HasFlag(cf::kPlastic))
        {
            position.x = fit(left + bx);
            size.width = fit(cellWidth);
        }
        else
        {
            const int64_t w = shown.width;
            if ((layoutPlacement & 1) != 0)
                position.x = fit(left + bx);
            else if ((layoutPlacement & 2) != 0)
                position.x = fit(right + 1 - bx - w);
            else
                position.x = fit(left + (right + 1 - left - w) / 2);
            size.width = shown.width;
        }
        int64_t height = shown.height;
        // The same choice for the height, with bit 4 for the top and bit 8 for the bottom.
        if (layoutRatio.y != 0 || HasFlag(cf::kPlastic))
        {
            position.y = fit(top + by);
            height = cellHeight;
        }
        else if ((layoutPlacement & 4) != 0)
            position.y = fit(top + by);
        else if ((layoutPlacement & 8) != 0)
            position.y = fit(bottom + 1 - by - height);
        else
            position.y = fit(top + (bottom + 1 - top - height) / 2);
        // A collapsed control's effective height must not replace its stored one, which is needed
        // when it expands again.
        if (!collapsedNow)
            size.height = fit(height);
    }
    windowOrigin = ComputeOrigin(this);
}

// True means that LoadStateFile returned non-zero, which LayoutWindow takes as no state loaded.
// The limit to one attempt is kept by the caller through kStateLookedFor, not here.
bool YControl::LoadWindowStateOnce()
{
    return LoadStateFile() != 0;
}

// Lays out a whole top-level window in a fixed order: stored state, sizes, window position, then
// the placement of the tree and the repaint. kLayoutRunning makes a nested call return at once, as
// the window system calls below may lead back here.
void YControl::LayoutWindow()
{
    if (!IsTopLevelWindow() || HasFlag(cf::kLayoutRunning))
        return;
    // While this is off, InvalidateRect and UpdatePlacementTree do nothing for the window, so
    // half-computed geometry is neither placed nor painted.
    SetFlag(cf::kLaidOut, false);
    SetFlag(cf::kLayoutRunning, true);
    YNativeWindowSystem* system = GetWindowSystem();
    const bool native = system != nullptr && HasFlag(cf::kNativeWindow);
    if (native)
        system->NotifyWindowChanged(this);
    if (controlType != 1 && controlType != 2 && controlType != 23)
        controlType = 2;
    bool stateLoadedNow = false;
    if (HasFlag(cf::kAutoSaveState) && !HasFlag(cf::kStateLookedFor))
    {
        stateLoadedNow = !LoadWindowStateOnce();
        // Set whether or not a state was found, so later layouts do not load it again over what
        // the user has changed since.
        SetFlag(cf::kStateLookedFor, true);
    }
    // Remembered for the comparison further down, which notices a look that changed during this
    // run.
    YLook* const look = GetLook();
    if (IsCollapsed() && look != nullptr)
        look->GetFrameExtent(collapsedSize, this);
    BuildTabOrder();
    // Sizes are computed only once until kSizesCurrent is cleared, as FitToContents and PutBack
    // do.
    if ((HasFlag(cf::kAutoMinimalWidth) || HasFlag(cf::kAutoMinimalHeight)) && !HasFlag(cf::kSizesCurrent))
    {
        ResetSizeCache();
        ComputeSizes();
        SetFlag(cf::kSizesCurrent, true);
        if (HasFlag(cf::kResizableFromAxes))
        {
            // Bit 1 stands for the x axis and bit 2 for the y axis.
            uint8_t axes = 0;
            GetResizableAxes(axes);
            SetFlag(cf::kResizableX, (axes & 1) != 0);
            SetFlag(cf::kResizableY, (axes & 2) != 0);
        }
    }
    // Must be on before UpdatePlacementTree and Invalidate below, since both return early without
    // it.
    SetFlag(cf::kLaidOut, true);
    const bool resizableBoth = HasFlag(cf::kResizableX) && HasFlag(cf::kResizableY);
    const bool mayBeMaximized = (helpFlags & cf::kHelpAllowsMaximize) != 0 && !IsCollapsed() && resizableBoth;
    // A window that is still maximized although its flags, collapse state or fixed axis no longer
    // permit it goes back to its normal size before it is positioned.
    if (!mayBeMaximized && native && (HasFlag(cf::kResizableX) || HasFlag(cf::kResizableY)) &&
        system->IsMaximized(this))
    {
        ReleaseMouseCapture();
        system->Restore(this);
        ClearDragState();
    }
    // A window hosted in another's keeps its origin at the host window's (0, 0).
    if (HasFlag(cf::kMoveToScreenCenter) && native && !HasFlag(cf::kHosted))
    {
        if (ownerWindow != nullptr && ownerWindow != this && ownerWindow->HasFlag(cf::kNativeWindow) &&
            HasFlag(cf::kMessageBox))
        {
            // A message opens over the window it answers, centred on it and kept on the screen.
            YRect owner;
            system->GetWindowRectangle(owner, ownerWindow);
            const YSize shown = GetEffectiveSize();
            // The sum is made in 64 bits, so extreme owner coordinates cannot overflow it. An
            // owner spanning 100..500 and a message 200 wide give 300 - 100 = 200.
            MoveWindowOnScreen(YPoint{int32_t((int64_t(owner.left) + owner.right) / 2 - shown.width / 2),
                                      int32_t((int64_t(owner.top) + owner.bottom) / 2 - shown.height / 2)});
        }
        else if (ownerWindow != nullptr && ownerWindow != this && ownerWindow->HasFlag(cf::kNativeWindow))
        {
            // A window that another of ours opened (a dialog, the help of a control) opens where
            // the user is, also when it stored where it was last: at the pointer, kept on the
            // screen, as a popup does, not at the screen's centre far from what asked for it.
            YPoint pointer;
            system->GetPointerScreenPosition(pointer);
            MoveWindowOnScreen(pointer);
        }
        else if (!(stateLoadedNow && HasFlag(cf::kPositionFromState)))
        {
            YRect area;
            if (ownerWindow != nullptr)
                system->GetWindowWorkArea(area, ownerWindow);
            else
                system->GetWorkArea(area, nullptr);
            const YSize shown = GetEffectiveSize();
            // The lower limit of 0 keeps the top left corner reachable when the window is larger
            // than the area: 0..1919 with a width of 2400 would give -241.
            const YPoint centred{std::max(0, (area.left + area.right) / 2 - shown.width / 2),
                                 std::max(0, (area.top + area.bottom) / 2 - shown.height / 2)};
            system->SetPosition(this, centred);
            position = centred;
        }
    }
    // Positioning happens once; later layouts, including the restart below, leave the window where
    // it is.
    SetFlag(cf::kMoveToScreenCenter, false);
    // Measurements made with the former look no longer hold, so the layout starts over.
    // kLayoutRunning has to be cleared first, or the nested call would return at once.
    if (GetLook() != look)
    {
        SetFlag(cf::kLayoutRunning, false);
        LayoutWindow();
        return;
    }
    // Placement comes before Invalidate, which asks for a repaint of the visibleRect computed
    // here.
    UpdatePlacementTree();
    SetFlag(cf::kLayoutRunning, false);
    Invalidate();
    MoveNativeWindow();
    UpdateMouseCursor();
}

// Computes the sizes anew and, with apply, grows the control to them without ever shrinking it:
// 300 x 100 with computed 200 x 150 becomes 300 x 150. The old size is read first because the next
// step may zero it.
void YControl::FitToContents(bool apply)
{
    const YSize old = GetEffectiveSize();
    if (HasFlag(cf::kSizePassSetsSize))
        size = YSize{};
    SetFlag(cf::kSizesCurrent, false);
    YControl* const owningWindow = window != nullptr ? window : this;
    // Puts kLaidOut back on every way out, also when ComputeSizes throws. It acts at the end of
    // the function, so SetSize still runs with the flag off.
    struct RestoreLaidOut
    {
        YControl* window;
        bool laidOut;
        ~RestoreLaidOut() { window->SetFlag(cf::kLaidOut, laidOut); }
    } restore{owningWindow, owningWindow->HasFlag(cf::kLaidOut)};
    owningWindow->SetFlag(cf::kLaidOut, false);
    ComputeSizes();
    if (apply)
    {
        const YSize computed = GetEffectiveSize();
        SetSize(YSize{std::max(old.width, computed.width), std::max(old.height, computed.height)});
    }
}

// Marks the visible part of the control and repaints the window at once instead of on the next
// timer tick.
void YControl::InvalidateAndFlush()
{
    YControl* const owningWindow = window;
    if (owningWindow == nullptr || !owningWindow->HasFlag(cf::kLaidOut))
        return;
    Invalidate();
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && owningWindow->HasFlag(cf::kNativeWindow))
    {
        owningWindow->FlushInvalidRect();
        system->RepaintNow(owningWindow);
    }
}

} // namespace corvale

namespace corvale
{

namespace
{

// Ends the hover state of the control and forgets its focus control and focus chain.
void LeaveAndUnfocus(YControl* control)
{
    if (control == nullptr)
        return;
    control->MouseLeave();
    control->focusedControl = nullptr;
    control->activeChild = nullptr;
}

} // namespace

// Takes the control out of its parent and opens it as a window of its own, recording what PutBack
// needs to undo that. One record holds one detached control, so a second call does nothing until
// Restore has succeeded.
void YControlPlacement::Detach(YControl* detached, YControl* owner, const YString& title)
{
    if (detached == nullptr || control != nullptr)
        return;
    // All of this is read before the control moves, as the steps below change its parent, type and
    // visibility.
    parent = detached->GetParent();
    savedTypes[0] = detached->controlType;
    savedTypes[1] = detached->captionType;
    layout = detached->GetOwnerLayout();
    // Its place among the layout's controls; -1 without a layout, which PutBack never uses then.
    layoutIndex = layout != nullptr ? layout->controls.IndexOf(detached) : -1;
    wasVisible = detached->IsVisible();
    clientRole = parent != nullptr && parent->GetClientControl() == detached;
    // The role is given up while the control is still a child, so the parent does not keep placing
    // a control that has left.
    if (clientRole)
        YControl::SetClientControl(parent, nullptr);
    YControl* const oldWindow = parent != nullptr ? parent->GetWindow() : nullptr;
    try
    {
        detached->SetParent(nullptr);
        detached->SetFlag(cf::kVisible, true);
        detached->InitTopLevelWindow(owner, title.IsEmpty() ? detached->GetCaptionText() : title, 0, YPoint{},
                                     YSize{}, false);
        // Both sides forget hover and focus, because their chains may still point across the
        // former parent link.
        LeaveAndUnfocus(oldWindow);
        LeaveAndUnfocus(detached);
        // Set by an earlier Restore: the window opens again with the size and place it had when it
        // was last put back.
        if (windowRectValid)
        {
            detached->SetWindowSize(YSize{windowRect.right - windowRect.left + 1, windowRect.bottom - windowRect.top + 1});
            detached->position = YPoint{windowRect.left, windowRect.top};
            detached->MoveNativeWindow();
        }
        detached->LayoutWindow();
        detached->SetFlag(cf::kHelpRoot, true);
        detached->SetFlag(cf::kSaveSubControlState, false);
        detached->ShowWindow();
    }
    catch (const YException&)
    {
        // A half-made window would lose the control: it goes back under its parent.
        try
        {
            detached->SetFlag(cf::kHelpRoot, false);
            detached->SetFlag(cf::kSaveSubControlState, true);
            // The failure may have come before the control became a window, and then there is
            // nothing to unregister.
            if (detached->IsTopLevelWindow())
                detached->UnregisterWindow();
            PutBack(detached);
        }
        catch (const YException&)
        {
        }
        // control was never set on this path, so with these cleared the record is free for another
        // Detach.
        parent = nullptr;
        layout = nullptr;
        if (oldWindow != nullptr)
            oldWindow->Relayout();
        return;
    }
    // Set only once the window is up, which is what makes Restore act.
    control = detached;
    if (oldWindow != nullptr)
        oldWindow->Relayout();
}

// Brings the control back under its recorded parent, then into its old layout place or client
// role, and lastly to its old visibility. Detach uses it to roll back and Restore to finish.
void YControlPlacement::PutBack(YControl* detached)
{
    detached->SetParent(parent);
    detached->controlType = savedTypes[0];
    detached->captionType = savedTypes[1];
    detached->Relayout();
    // The layout may have gone with a rebuild of the parent meanwhile.
    bool layoutPresent = false;
    // The stored pointer is only compared, not followed, until it turns up among the parent's
    // present layouts, since it may refer to a layout already destroyed.
    if (layout != nullptr && parent != nullptr)
        for (YLayout* candidate : parent->GetLayouts())
            layoutPresent = layoutPresent || candidate == layout;
    if (layoutPresent)
    {
        layout->Add(detached);
        YArray<YControl*>& list = layout->controls;
        const int32_t last = list.Count() - 1;
        // The list may have become shorter meanwhile, so the old index is limited to its present
        // end.
        const int32_t target = std::clamp(layoutIndex, 0, std::max(0, last));
        // Add leaves the control in the last slot, and the others move up to open its old one: A,
        // C, D, B with target 1 becomes A, B, C, D.
        for (int32_t i = last; i > target; --i)
            list[i] = list[i - 1];
        list[target] = detached;
    }
    else if (clientRole)
    {
        YControl::SetClientControl(parent, detached);
    }
    // Detach turned kVisible on for the window, so a control that was hidden before is hidden
    // again here.
    if (detached->IsVisible() != wasVisible)
        detached->SetVisible(wasVisible);
    if (YControl* owningWindow = detached->GetWindow())
    {
        // Without this the window's next layout would reuse sizes computed while the control was
        // away.
        owningWindow->SetFlag(cf::kSizesCurrent, false);
        owningWindow->Relayout();
    }
}

void YControlPlacement::Restore()
{
    if (control == nullptr)
        return;
    // Taken before the window goes, with inclusive edges: x 100 and width 300 are kept as
    // 100..399, which Detach turns back into 300.
    windowRect = YRect{control->position.x, control->position.y, control->position.x + control->size.width - 1,
                       control->position.y + control->size.height - 1};
    windowRectValid = true;
    try
    {
        // The window is hidden and unregistered while the control is still top-level; only then
        // can it become a child again.
        control->HideWindow();
        control->UnregisterWindow();
        if (parent != nullptr)
            LeaveAndUnfocus(parent->GetWindow());
        LeaveAndUnfocus(control);
        PutBack(control);
    }
    catch (const YException&)
    {
        // The record stays for another try.
        return;
    }
    // Cleared only after success. The window rectangle stays, for the next Detach to use.
    control = nullptr;
    parent = nullptr;
    layout = nullptr;
}

} // namespace corvale
