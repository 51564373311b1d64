// Visibility, enabling, collapsing and the keyboard focus of controls; showing, activating and
// closing top-level windows, the modal rules of input, and the window-frame actions.

#include "gui/controls/YControl.h"

#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlItem.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"

#include <algorithm>

namespace corvale
{

namespace cf = control_flags;

// Null when there is no hub, so callers test the result before using it.
YNativeWindowSystem* YControl::GetWindowSystem() noexcept
{
    YWindows* hub = YWindows::Get();
    return hub != nullptr ? hub->GetNativeWindowSystem() : nullptr;
}

// One hidden ancestor is enough to make the control count as not shown.
bool YControl::IsShown() const noexcept
{
    for (const YControl* current = this; current != nullptr; current = current->parent)
        if (!current->IsVisible())
            return false;
    return true;
}

// A visible control whose effective width or height is 0 counts as not shown. SetVisible uses this
// to decide on hide events, FindModalWindow to pass over modal windows that are not up.
bool YControl::IsShownWithSize() const noexcept
{
    const YSize shown = GetEffectiveSize();
    return shown.width > 0 && shown.height > 0 && IsShown();
}

// Climbs to the root and needs kEnabled at each level, so a disabled ancestor disables the whole
// branch below it.
bool YControl::IsEnabledInTree() const noexcept
{
    const YControl* current = this;
    for (;;)
    {
        if (!current->HasFlag(cf::kEnabled))
            return false;
        if (current->parent == nullptr)
            return true;
        // A control that neither follows its parent nor is part of it also needs the parent to
        // have kEnabledSubControls, even if the parent itself is enabled.
        if (!current->HasFlag(cf::kFollowsParent) && !current->HasFlag(cf::kPartOfParent) &&
            !current->parent->HasFlag(cf::kEnabledSubControls))
            return false;
        current = current->parent;
    }
}

bool YControl::IsSwitchedOffInTree() const noexcept
{
    // The control's own flag counts only when it has no children. A switched-off control with
    // children passes the state down to them but does not report it for itself.
    if (HasFlag(cf::kSwitchedOff) && children.Count() == 0)
        return true;
    for (const YControl* current = parent; current != nullptr; current = current->parent)
        if (current->HasFlag(cf::kSwitchedOff))
            return true;
    return false;
}

bool YControl::CanTakeFocus()
{
    if (!HasFlag(cf::kTabStop) || !IsEnabledInTree() || !HasFlag(cf::kMouseInput))
        return false;
    if (IsShownWithSize())
        return true;
    // The focus may be placed before the window is shown or laid out, but never on a control
    // hidden inside it (a menu's hidden "Close" button would take every key of the menu).
    for (const YControl* current = this; current != nullptr && current != window; current = current->parent)
        if (!current->IsVisible())
            return false;
    // Reached when the control has no size or is not shown. That is accepted while the native
    // window is not yet on screen; once it is, such a control is refused.
    return window == nullptr || !window->HasFlag(cf::kNativeWindow) || !IsNativeVisible();
}

void YControl::SetFocus()
{
    YControl* const owningWindow = window;
    if (owningWindow == nullptr)
        return;
    // The window is raised even if it then turns out to hold the focus already or to be unable to
    // take it.
    if (this == owningWindow)
        owningWindow->BringToFront();
    if (owningWindow->focusedControl == this || !CanTakeFocus())
        return;
    YControl* const previous = owningWindow->focusedControl;
    // Called on both sides of the change, once while focusedControl names the old holder and once
    // when it names the new one, so that both marks are redrawn.
    InvalidateFocusMark(*owningWindow);
    owningWindow->focusedControl = this;
    InvalidateFocusMark(*owningWindow);
    // Rebuilds the activeChild chain from the root down to this control, which ends it with null.
    // MoveFocusAway reads this chain to tell whether the focus lies inside a control.
    activeChild = nullptr;
    for (YControl* child = this; child->parent != nullptr; child = child->parent)
        child->parent->activeChild = child;
    // Both events go out after focusedControl has changed, loss before gain, so the handler of the
    // old control already sees the new holder.
    if (previous != nullptr)
    {
        YControlEvent lost;
        lost.target = previous;
        lost.kind = YControlEvent::kFocusLost;
        previous->DispatchEvent(lost);
    }
    YControlEvent gained;
    gained.target = this;
    gained.kind = YControlEvent::kFocusGained;
    DispatchEvent(gained);
}

namespace
{

// Walks the tab ring from start through next or previous and focuses the first control met that
// can take the focus; back at the start, the start gets SetFocus. An unlinked ring does nothing.
void WalkTabRing(YControl* start, bool forward)
{
    YControl* current = forward ? start->GetTabNext() : start->GetTabPrevious();
    while (current != nullptr && current != start)
    {
        if (current->CanTakeFocus())
        {
            current->SetFocus();
            return;
        }
        current = forward ? current->GetTabNext() : current->GetTabPrevious();
    }
    if (current == start)
        start->SetFocus();
}

} // namespace

void YControl::FocusNext()
{
    WalkTabRing(this, true);
}

void YControl::FocusPrevious()
{
    WalkTabRing(this, false);
}

// Moves the focus on only if it lies in this control or below it: each step up to the window must
// be the active child of its parent. Called on the window itself, the loop has no steps and the
// walk starts at once.
void YControl::MoveFocusAway()
{
    if (window == nullptr || window->focusedControl == nullptr)
        return;
    for (const YControl* current = this; current != window; current = current->parent)
        if (current->parent == nullptr || current->parent->activeChild != current)
            return;
    WalkTabRing(this, true);
}

void YControl::SetEnabled(bool enabled)
{
    if (IsEnabled() == enabled)
        return;
    // Set before the twin is called, so if the twin points back here, its call finds the state
    // already equal and the recursion ends.
    SetFlag(cf::kEnabled, enabled);
    Invalidate();
    if (twinControl != nullptr)
        twinControl->SetEnabled(enabled);
    // Runs after the flag is cleared; otherwise the walk round the tab ring could give the focus
    // back to this control.
    if (!enabled)
        MoveFocusAway();
}

void YControl::SetControlsEnabled(const YArray<YControl*>& controls, bool enabled)
{
    for (YControl* control : controls)
        control->SetEnabled(enabled);
}

// True means that the visibility changed. A control without kMayBeShown refuses to be shown but
// can still be hidden.
bool YControl::SetVisible(bool visible)
{
    if (IsVisible() == visible || (visible && !HasFlag(cf::kMayBeShown)))
        return false;
    // Has to be read before the flag changes, since a control just hidden would report false and
    // its hide events would be lost.
    const bool wasShownWithSize = IsShownWithSize();
    SetFlag(cf::kVisible, visible);
    // The twin gets the bare flag, without events or layout of its own.
    if (twinControl != nullptr && twinControl->IsVisible() != visible)
        twinControl->SetFlag(cf::kVisible, visible);
    if (!visible && wasShownWithSize)
        NotifyHidden();
    // Before the first layout there is nothing to rearrange, so the flag is enough.
    if (window == nullptr || !window->HasFlag(cf::kLaidOut))
        return true;
    if (!visible)
        MoveFocusAway();
    if (parent == nullptr)
        Invalidate();
    else if (parent->IsShownWithSize())
    {
        if (parent->clientControl == this)
            parent->Relayout();
        else if (parent == window)
            window->LayoutWindow();
        else
        {
            parent->Invalidate();
            parent->UpdatePlacementTree();
        }
    }
    return true;
}

// Each control still visible in the branch gets the event, parents before children, with the
// window as target. Children that were hidden already are skipped along with all below them.
void YControl::NotifyHidden()
{
    YControlEvent hidden;
    hidden.target = window;
    hidden.kind = YControlEvent::kHidden;
    DispatchEvent(hidden);
    for (int32_t i = 0; i < children.Count(); ++i)
        if (children[i]->IsVisible())
            children[i]->NotifyHidden();
}

void YControl::SetCollapsed(bool value)
{
    SetCollapsed(YCollapseRecord{uint8_t(value ? 1 : 0), &collapsed.value, 1});
}

namespace
{

// Applies a collapse record to one control's state (own cell ownCell): share another cell,
// assign a value, or go back to the own cell. True when something changed.
bool ApplyCollapseChange(YCollapseRecord& state, const YCollapseRecord& record, uint8_t* ownCell)
{
    // A record that names a foreign cell makes this state read that cell from now on; the value in
    // the record is not used.
    if (record.cell != ownCell)
    {
        state.set = 1;
        if (state.cell == record.cell)
            return false;
        state.cell = record.cell;
        return true;
    }
    // Writes through state.cell, so a control sharing a cell changes it for all that share it.
    // With the shared cell at 0 and a record value of 1, each of them is collapsed.
    if (record.set != 0)
    {
        state.set = 1;
        if (*state.cell == record.value)
            return false;
        *state.cell = record.value;
        return true;
    }
    // A record with set at 0 about the own cell ends the sharing; the value last held in the own
    // cell applies again.
    if (state.cell == ownCell)
        return false;
    state.cell = ownCell;
    return true;
}

} // namespace

void YControl::SetCollapsed(const YCollapseRecord& record)
{
    // An unchanged state stops here, so the linked controls, the notification and the layout are
    // skipped.
    if (!ApplyCollapseChange(collapsed, record, &collapsed.value))
        return;
    OnCollapsedChanged(record);
    // The links may form a ring or end in null. The others only have their state changed here;
    // OnCollapsedChanged and the layout below run for this control alone.
    for (YControl* other = collapseNext; other != nullptr && other != this; other = other->collapseNext)
    {
        // A record about this control's own cell means the other control's own cell.
        YCollapseRecord forwarded = record;
        if (record.cell == &collapsed.value)
            forwarded.cell = &other->collapsed.value;
        ApplyCollapseChange(other->collapsed, forwarded, &other->collapsed.value);
    }
    if (window == nullptr || !window->HasFlag(cf::kLaidOut))
        return;
    if (parent == nullptr)
    {
        // Marks the sizes as out of date before the layout.
        SetFlag(cf::kSizesCurrent, false);
        if (IsTopLevelWindow())
            LayoutWindow();
        else if (IsVisible())
        {
            Invalidate();
            UpdatePlacementTree();
        }
        MoveNativeWindow();
        return;
    }
    // Taken before any layout, as the base for shrinking the window and for measuring how much an
    // expansion adds.
    const YSize before = window->GetEffectiveSize();
    const bool nowCollapsed = IsCollapsed();
    if (nowCollapsed && HasFlag(cf::kCollapseCollapsesFrame))
    {
        if (YLook* look = window->GetLook())
            look->CollapseControl(window);
        window->SetFlag(cf::kSaveWindowSize, false);
    }
    if (nowCollapsed && (HasFlag(cf::kCollapseShrinksWidth) || HasFlag(cf::kCollapseShrinksHeight)))
    {
        // Takes the control's saving off the window: at 600 wide, with a control of 200 that
        // collapses to 24, the window becomes 424. The lower limit of 0 stops a collapsed size
        // larger than the full one from widening the window.
        YSize shrunk = before;
        if (HasFlag(cf::kCollapseShrinksWidth))
            shrunk.width -= std::max(0, size.width - collapsedSize.width);
        if (HasFlag(cf::kCollapseShrinksHeight))
            shrunk.height -= std::max(0, size.height - collapsedSize.height);
        window->size = shrunk;
    }
    window->SetFlag(cf::kSizesCurrent, false);
    window->LayoutWindow();
    if (!nowCollapsed)
    {
        // A later collapse gives back exactly what this expansion took.
        const YSize after = window->GetEffectiveSize();
        // If expanding widened the window from 424 to 600 and left the height alone, only the
        // width flag is set, and the next collapse narrows the window without changing its height.
        SetFlag(cf::kCollapseShrinksWidth, after.width > before.width);
        SetFlag(cf::kCollapseShrinksHeight, after.height > before.height);
    }
}

void YControl::ToggleCollapsed()
{
    SetCollapsed(!IsCollapsed());
}

// Searches depth first through the owned windows. A modal window that is not shown is not
// returned, but the windows it owns are still searched.
YControl* YControl::FindModalWindow()
{
    for (YControl* owned : ownedWindows)
    {
        if (owned->HasFlag(cf::kModalLoop) && owned->IsShownWithSize())
            return owned;
        if (YControl* found = owned->FindModalWindow())
            return found;
    }
    return nullptr;
}

// Repeats the search from each window found until there is none below it: if A owns modal B and B
// owns modal C, the result is C. The comparison with innermost ends the loop should a search
// return its own start.
YControl* YControl::FindInnermostModalWindow()
{
    YControl* innermost = nullptr;
    for (YControl* found = FindModalWindow(); found != nullptr && found != innermost; found = found->FindModalWindow())
        innermost = found;
    return innermost;
}

// A modal window is its own start. Others climb to the nearest modal owner, or to the topmost
// owner if none is modal.
YControl* YControl::GetModalStart()
{
    YControl* start = this;
    if (!HasFlag(cf::kModalLoop))
    {
        while (start->ownerWindow != nullptr)
        {
            start = start->ownerWindow;
            if (start->HasFlag(cf::kModalLoop))
                break;
        }
    }
    return start;
}

// With modal B owned by A, A is refused because the search from it finds B. A plain window owned
// by B is accepted: its search starts at B and finds no modal window further in.
bool YControl::AcceptsInputUnderModal()
{
    YControl* const innermost = GetModalStart()->FindInnermostModalWindow();
    return innermost == nullptr || innermost == this;
}

bool YControl::IsMaximized()
{
    YNativeWindowSystem* system = GetWindowSystem();
    return system != nullptr && window != nullptr && window->HasFlag(cf::kNativeWindow) && system->IsMaximized(window);
}

void YControl::BringToFront()
{
    YControl* const owningWindow = window;
    YNativeWindowSystem* system = GetWindowSystem();
    if (owningWindow == nullptr || !owningWindow->HasFlag(cf::kNativeWindow) || system == nullptr)
        return;
    // The owner is told before the raise, with this control's pointer in the event, and drops its
    // mouse state.
    if (ownerWindow != nullptr)
    {
        YControlEvent lost;
        lost.target = ownerWindow;
        lost.kind = YControlEvent::kWindowFocus;
        lost.sender = 0;
        lost.other = reinterpret_cast<uint64_t>(this);
        ownerWindow->DispatchEvent(lost);
        ownerWindow->MouseLeave();
    }
    MouseLeave();
    YControl* const innermost = GetModalStart()->FindInnermostModalWindow();
    // A window blocked by a modal one raises that one instead and gets neither the activation
    // event nor kHasSystemFocus.
    if (innermost != nullptr && innermost != this)
    {
        system->BringToForeground(innermost);
        return;
    }
    system->BringToForeground(owningWindow);
    YControlEvent activated;
    activated.target = owningWindow;
    activated.kind = YControlEvent::kWindowNotification;
    activated.sender = 0;
    activated.other = 1;
    HandleEvent(activated);
    SetFlag(cf::kHasSystemFocus, true);
}

void YControl::ShowWindow()
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (!HasFlag(cf::kNativeWindow) || system == nullptr)
        return;
    SetFlag(cf::kShown, true);
    SetFlag(cf::kVisible, true);
    {
        const bool laidOut = HasFlag(cf::kLaidOut);
        // SetVisible and SetCollapsed skip their layout while kLaidOut is off. It is off only
        // while the native position is taken over, then gets its former value back.
        SetFlag(cf::kLaidOut, false);
        YRect rectangle;
        system->GetWindowRectangle(rectangle, this);
        if (!rectangle.IsEmpty())
            position = YPoint{rectangle.left, rectangle.top};
        SetFlag(cf::kLaidOut, laidOut);
    }
    // A control already laid out that is not a top-level window needs just a repaint; otherwise
    // the full layout runs.
    if (HasFlag(cf::kLaidOut) && !IsTopLevelWindow())
    {
        if (IsVisible())
        {
            Invalidate();
            UpdatePlacementTree();
        }
    }
    else
    {
        LayoutWindow();
    }
    // Gives a window without a focus its first one, trying the window itself and then the tab
    // ring. This comes before Show because CanTakeFocus is more lenient while the native window is
    // not visible.
    if (focusedControl == nullptr)
    {
        YControl* current = this;
        do
        {
            if (current->CanTakeFocus())
            {
                current->SetFocus();
                break;
            }
            current = current->tabNext;
        } while (current != nullptr && current != this);
    }
    system->Show(this);
    // Brings back the owned windows that have been shown before, each with its own owned windows
    // in turn.
    for (int32_t i = 0; i < ownedWindows.Count(); ++i)
        if (ownedWindows[i]->HasFlag(cf::kShown))
            ownedWindows[i]->ShowWindow();
    // Last, so this window is raised after those it owns, unless one of them is modal and shown:
    // then BringToFront raises that one.
    BringToFront();
}

void YControl::CloseWindow(int32_t result)
{
    if (!HasFlag(cf::kNativeWindow))
        return;
    // A window in its modal loop is not hidden here; the result is posted as a native close.
    // Others, including those with kModelessRun, store the result and hide at once.
    if (HasFlag(cf::kModalLoop) && !HasFlag(cf::kModelessRun))
    {
        PostNativeClose(result);
        return;
    }
    modalResult = result;
    HideWindowTree();
}

bool YControl::QueryClose()
{
    if (!HasFlag(cf::kConfirmClose))
        return true;
    return AskQuestion(this, YSharedCaption("Are you sure you want to close the application?", 24), true,
                       YString("Question"));
}

// ContinueWindowDrag acts on kMoving and resizeBorders, so leaving either set after minimising,
// maximising or restoring would let the next pointer move carry on the old drag.
void YControl::ClearDragState() noexcept
{
    resizeBorders = 0;
    SetFlag(cf::kMoving, false);
    SetFlag(cf::kWindowDragCapture, false);
}

void YControl::MinimizeWindow()
{
    YNativeWindowSystem* system = GetWindowSystem();
    YControl* const owningWindow = window;
    if (system == nullptr || owningWindow == nullptr || !owningWindow->HasFlag(cf::kNativeWindow))
        return;
    YArray<YControl*, 8> minimised;
    minimised.Add(owningWindow);
    // Modal owners go down together with the window. For W owned by modal B, owned by a plain A, W
    // and B are minimised and A stays.
    for (YControl* owner = owningWindow->ownerWindow; owner != nullptr && owner->HasFlag(cf::kModalLoop);
         owner = owner->ownerWindow)
        minimised.Add(owner);
    // All are checked before the first is minimised, so one window with a fixed origin stops the
    // whole group rather than leaving it half done.
    for (YControl* each : minimised)
        if (each->HasFlag(cf::kFixedOrigin))
            return;
    for (YControl* each : minimised)
    {
        each->ReleaseMouseCapture();
        system->Minimize(each);
    }
    ClearDragState();
}

namespace
{

// A window that can be resized along neither axis can be neither maximised nor restored.
bool CanMaximizeOrRestore(YControl* control, YNativeWindowSystem* system)
{
    YControl* window = control->GetWindow();
    return system != nullptr && window != nullptr && window->HasFlag(cf::kNativeWindow) &&
           (window->HasFlag(cf::kResizableX) || window->HasFlag(cf::kResizableY));
}

} // namespace

void YControl::MaximizeWindow()
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (!CanMaximizeOrRestore(this, system))
        return;
    ReleaseMouseCapture();
    system->Maximize(window);
    ClearDragState();
}

void YControl::RestoreWindow()
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (!CanMaximizeOrRestore(this, system))
        return;
    ReleaseMouseCapture();
    system->Restore(window);
    ClearDragState();
}

void YControl::ToggleMaximized()
{
    if (IsMaximized())
        RestoreWindow();
    else
        MaximizeWindow();
}

void YControl::OnCloseButton()
{
    if (QueryClose())
        CancelOwnedWindows();
}

// A button that is not a YButton still fires both events; it only misses the switching. The
// button's onChange runs before the item's onClick, and each reads the checked state at the time
// of its own call.
void YControl::OnCaptionItemClick(YControlItem* item, YControl* button)
{
    if (item == nullptr || button == nullptr)
        return;
    // A switchable button shows the item's bound value, not its own toggle.
    auto* switchable = dynamic_cast<YButton*>(button);
    if (switchable != nullptr)
        switchable->SetSwitched(item->IsChecked(), false);
    button->onChange.ExecuteImmediately(YControlNotifyPayload{nullptr, this, item->IsChecked() ? 1 : 0});
    item->onClick.ExecuteImmediately(YControlItemPayload{nullptr, item, item->IsChecked() ? 1 : 0});
    // The item's click may have changed its value: the button follows.
    if (switchable != nullptr)
        switchable->SetSwitched(item->IsChecked(), false);
}

// The control is recorded with the window, not with this control; without a window nothing is
// added.
void YControl::AddDefaultControl(YControl* control)
{
    if (window != nullptr && control != nullptr)
        window->auxiliaryControls.Add(control);
}

} // namespace corvale
