// Event dispatch: mouse events down the tree to the control under the pointer (or the one holding
// the capture), keys down the focus path, the state bookkeeping around each handler, clicks from
// press-release pairs, shortcuts, default controls and the help key.

#include "gui/controls/YControl.h"

#include "core/YErrorReporting.h"

#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"

namespace corvale
{

namespace cf = control_flags;

namespace
{

// A drag runs exactly as long as the hub holds a drag control, so setting that control to null is
// what ends one.
bool IsDragAndDropRunning() noexcept
{
    YWindows* hub = YWindows::Get();
    return hub != nullptr && hub->GetDragControl() != nullptr;
}

// Runs the pre-dispatch event with a copy of the event; true when a subscriber stopped it.
bool RunPreDispatch(YControl* control, const YControlEvent& event)
{
    // Only the kind is read back from the copy, so whatever else a subscriber changes in it does
    // not reach the handlers.
    YControlEvent copy = event;
    control->onInput.ExecuteImmediately(YControlInputPayload{nullptr, control, &copy});
    return copy.kind == YControlEvent::kStopped;
}

// Both edges belong to the rectangle: with left 0 and right 99, x = 99 is inside and x = 100 is
// not.
bool IsInRect(YPoint point, const YRect& rect) noexcept
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

} // namespace

// --- Hit tests -----------------------------------------------------------------------------------

namespace
{

bool IsHitBy(const YControl* child, YPoint point, bool enabledOnly)
{
    if (!child->IsVisible() || child->HasFlag(cf::kMouseTransparent))
        return false;
    // The point is in window coordinates, the visible rectangle in the child's own. For a child
    // whose origin is (40, 20), the point (50, 25) becomes (10, 5) before the test.
    const YPoint local{point.x - child->windowOrigin.x, point.y - child->windowOrigin.y};
    if (!IsInRect(local, child->visibleRect))
        return false;
    return !enabledOnly || (child->IsEnabledInTree() && child->HasFlag(cf::kMouseInput));
}

} // namespace

// Looks at direct children only. Where two of them overlap, the one earlier in the list wins.
YControl* YControl::FindChildAt(YPoint point, bool enabledOnly)
{
    for (YControl* child : children)
        if (IsHitBy(child, point, enabledOnly))
            return child;
    return nullptr;
}

// Never returns null: without a hit among the children it answers this control, and it does not
// test whether the point lies in this control at all.
YControl* YControl::FindDeepestChildAt(YPoint point, bool enabledOnly)
{
    YControl* deepest = this;
    while (YControl* child = deepest->FindChildAt(point, enabledOnly))
        deepest = child;
    return deepest;
}

// The search starts behind this control in the parent's list, so it finds what this control covers
// in FindChildAt's order. Siblings earlier in the list are not considered.
YControl* YControl::FindSiblingAt(YPoint point, bool enabledOnly)
{
    if (parent == nullptr)
        return nullptr;
    const YArray<YControl*>& siblings = parent->children;
    int32_t index = siblings.IndexOf(this);
    if (index < 0)
        return nullptr;
    for (++index; index < siblings.Count(); ++index)
        if (IsHitBy(siblings[index], point, enabledOnly))
            return siblings[index];
    return nullptr;
}

// --- Dispatch --------------------------------------------------------------------------------------

int32_t YControl::DispatchEvent(YControlEvent& event)
{
    int32_t result = 0;
    // Handlers get the event by reference and may change it; the decisions further down go by the
    // kind it arrived with.
    const int32_t kind = event.kind;
    if (this == window)
        NoteFocusMarkInput(*this, event);
    if (event.IsMouse())
    {
        // Positions stay in window coordinates on the whole way down, so the same event can be
        // handed from level to level without translation.
        YControl* const under = FindChildAt(event.position, true);
        const bool through = under != nullptr && under->IsEnabledInTree() && under->HasFlag(cf::kMouseInput);
        // Enter (11) and leave (12) lie above kWheel (10) and touch contacts are numbered from 1,
        // so neither of them changes the hover state.
        if (kind <= YControlEvent::kWheel && event.touch == 0)
            UpdateHover(event.position, under);
        // Each level of the descent runs its own pre-dispatch. For most kinds that happens before
        // the children are reached, so an outer control can stop the event first. A left release
        // is left out here and offered after the handling, where the inner controls come first.
        if (kind != YControlEvent::kLeftUp && RunPreDispatch(this, event))
            return 1;
        // A mouse event taken by the preview skips the handlers, but the result stays 0 and the
        // steps after this branch still run. Keys differ: there a taken preview returns at once.
        if (PreviewChildEvent(under, event) == 0)
        {
            // The captured child gets the event without a hit test, so a release outside its area
            // still reaches it.
            if (capturedChild != nullptr)
            {
                result = capturedChild->DispatchEvent(event);
            }
            else
            {
                bool passedDown = false;
                // A control that holds the capture itself handles the event instead of giving it
                // to the child under the pointer.
                const bool holdsCapture = parent != nullptr && parent->capturedChild == this;
                if (through && under->IsShownWithSize() && !holdsCapture)
                {
                    result = under->DispatchEvent(event);
                    // Set when a child saw the event and declined it. This control then handles
                    // the event as well, but leaves the mouse cursor as the deeper control set it.
                    passedDown = result == 0;
                }
                if (result == 0)
                {
                    // A release runs the handler only on a control that recorded the matching
                    // press. Without this, pressing on one control and releasing over another
                    // would click the second one.
                    bool runHandler = true;
                    if (kind == YControlEvent::kLeftUp)
                    {
                        if (IsDragAndDropRunning())
                        {
                            // During a drag the left release is a drop and not a click. The
                            // innermost control reached takes it; the drag control is cleared
                            // there, so its ancestors go through the ordinary pressed test
                            // afterwards.
                            FinishDragDrop(event);
                            runHandler = false;
                        }
                        else
                        {
                            runHandler = HasFlag(cf::kLeftPressed);
                        }
                    }
                    else if (kind == YControlEvent::kRightUp)
                        runHandler = HasFlag(cf::kRightPressed);
                    else if (kind == YControlEvent::kMiddleUp)
                        runHandler = HasFlag(cf::kMiddlePressed);
                    else if (kind == YControlEvent::kMouseMove && IsDragAndDropRunning())
                    {
                        YWindows* hub = YWindows::Get();
                        // The hub is not tested for null because IsDragAndDropRunning has just
                        // found it. The answer of AcceptsDrop is not used here; the drop itself is
                        // decided by Drop in FinishDragDrop.
                        AcceptsDrop(OfClient(hub->GetDragControl()), hub->GetDragText(),
                                    YPoint{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y});
                    }
                    // FindChildAt already passes over transparent children, so this concerns a
                    // control that was dispatched to directly or through a capture.
                    const bool transparent = HasFlag(cf::kMouseTransparent);
                    // passOn must be false here: with true, an unanswered event would be
                    // dispatched again from the window while this dispatch is still under way.
                    if (runHandler)
                        result = transparent ? 0 : ProcessEvent(event, false);
                    // A release that finds its press forgotten (a leave while the pointer was
                    // captured, a popup that took the focus) still ends the capture: else the
                    // control would take every later press of the window.
                    else if (kind >= YControlEvent::kLeftUp && kind <= YControlEvent::kMiddleUp && holdsCapture &&
                             !HasFlag(cf::kLeftPressed) && !HasFlag(cf::kRightPressed) &&
                             !HasFlag(cf::kMiddlePressed))
                        ReleaseMouseCapture();
                    if (!passedDown && !transparent)
                        ApplyCursor(YPoint{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y});
                }
            }
        }
        if (kind == YControlEvent::kLeftUp && RunPreDispatch(this, event))
            return 1;
    }
    else if (event.IsKey())
    {
        // The preview runs at each level before the key goes deeper, so a phase 1 shortcut of an
        // outer control wins over the focus control and over inner shortcuts.
        if (const int32_t previewed = PreviewChildEvent(activeChild, event))
            return previewed;
        // The key follows activeChild down to the end of the focus path, and only the last control
        // handles it. Unlike with mouse events, the ancestors of that control do not run their own
        // handlers on a declined key; they only try their phase 0 shortcuts as the calls return.
        if (window != nullptr && window->focusedControl != nullptr && activeChild != nullptr)
        {
            result = activeChild->DispatchEvent(event);
        }
        else
        {
            PreHandleEvent(event);
            result = PostHandleEvent(event, HandleEvent(event));
        }
    }
    else
    {
        PreHandleEvent(event);
        result = PostHandleEvent(event, HandleEvent(event));
    }
    if (result != 0)
        return result;

    if (kind == YControlEvent::kKeyDown)
    {
        // Phase 0 is tried from the focus control outwards, and the first match ends the search.
        // Held mouse buttons do not count: Control with the left button is 0x11, masked to 0x10,
        // and matches a shortcut on Control alone.
        const YControlShortcutPayload payload{
            nullptr, this, event.key, event.modifiers, PackKeyPosition(event.position), 0};
        if (onShortcut.ExecuteLaterForKey(&GetGlobalEventQueue(), payload))
            result = 1;
    }
    else if (kind == YControlEvent::kKeyUp)
    {
        // The release is only marked as handled; the shortcut itself was queued by the press.
        if (onShortcut.MatchesKeyUp(event.key, event.modifiers, 0))
            result = 1;
    }
    // Only events that nobody answered get this far, so a press on a control that handles it
    // cannot begin a window move. The auxiliary controls are asked first, in list order, until one
    // accepts.
    if (IsTopLevelWindow() && result == 0)
    {
        for (int32_t i = 0; i < auxiliaryControls.Count() && result == 0; ++i)
            result = auxiliaryControls[i]->BeginWindowDrag(event);
        if (result == 0)
            result = BeginWindowDrag(event);
    }
    if (IsTopLevelWindow() && HasFlag(cf::kHelpKeyEnabled) && kind == YControlEvent::kKeyDown &&
        (event.key == virtual_keys::kF1 ||
         (event.key == virtual_keys::kH && (event.modifiers & YControlEvent::kControlKey) != 0)))
    {
        // Help goes to the control under the pointer, not to the one with the focus. Passing false
        // lets disabled controls be found too.
        YControl* const target = FindDeepestChildAt(event.position, false);
        ShowHelpFor(target);
    }
    // An unanswered right or middle press ends here, so the ancestors do not treat it as their
    // own. A left press is let through to the top-level window, where it can begin a move, unless
    // the window moves only by its caption. Controls that are part of their parent leave all these
    // presses to it.
    if (!HasFlag(cf::kPartOfParent))
    {
        if (kind == YControlEvent::kRightDown || kind == YControlEvent::kMiddleDown)
            result = 1;
        else if (kind == YControlEvent::kLeftDown && window != nullptr &&
                 window->HasFlag(cf::kMovesOnlyByCaption))
            result = 1;
    }
    return result;
}

// With passOn, an event this control declines starts over at the window and takes the normal route
// from there.
int32_t YControl::ProcessEvent(YControlEvent& event, bool passOn)
{
    PreHandleEvent(event);
    int32_t result = PostHandleEvent(event, HandleEvent(event));
    if (passOn && result == 0 && window != nullptr)
        result = window->DispatchEvent(event);
    return result;
}

int32_t YControl::ForwardEvent(YControl* target, YControlEvent& event)
{
    if (target == nullptr)
        return 0;
    if (event.IsMouse())
    {
        const YPoint from = window != nullptr ? window->position : YPoint{};
        const YPoint to = target->window != nullptr ? target->window->position : YPoint{};
        // The event is changed in place, so a caller that goes on using it sees the moved
        // position. Key events keep theirs.
        event.position.x += windowOrigin.x + from.x - target->windowOrigin.x - to.x;
        event.position.y += windowOrigin.y + from.y - target->windowOrigin.y - to.y;
    }
    return target->DispatchEvent(event);
}

void YControl::RepaintOnStateChange()
{
    if (HasFlag(cf::kHoverState) && !HasFlag(cf::kPassive))
        Invalidate();
}

void YControl::ReleaseMouseCapture()
{
    // Dispatch follows the capturedChild links from the outermost control inwards, so the link
    // must go at every level above this one; one left behind would keep drawing mouse events to
    // its child. The system's own capture belongs to the outermost control and is given back only
    // if that has a native window.
    capturedChild = nullptr;
    YControl* outermost = this;
    for (YControl* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent)
    {
        ancestor->capturedChild = nullptr;
        outermost = ancestor;
    }
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && outermost->HasFlag(cf::kNativeWindow))
        system->CaptureMouse(outermost, false);
}

void YControl::PreHandleEvent(YControlEvent& event)
{
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
        // A touch press takes neither the focus nor the capture, but is still recorded as pressed
        // below so that its release can click.
        if (event.touch == 0)
            SetFocus();
        if (HasFlag(cf::kLink))
        {
            const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
            // A link reports at the press, without waiting for the release.
            if (IsInRect(local, clientRect))
                onLinkPress.ExecuteLater(&GetGlobalEventQueue(), YControlClickPayload{nullptr, this, event.position});
        }
        if (event.touch == 0 && !HasFlag(cf::kNoCaptureOnPress))
            CaptureMouse();
        // Set before HandleEvent runs, so the handler already sees the pressed state.
        // DispatchEvent needs this flag to let the release through.
        SetFlag(cf::kLeftPressed, true);
        RepaintOnStateChange();
        break;
    case YControlEvent::kRightDown:
    case YControlEvent::kMiddleDown:
        SetFocus();
        CaptureMouse();
        if (event.kind == YControlEvent::kRightDown)
            SetFlag(cf::kRightClickTaken, false);
        SetFlag(event.kind == YControlEvent::kRightDown ? cf::kRightPressed : cf::kMiddlePressed, true);
        RepaintOnStateChange();
        break;
    // A double click stands in for a press, so it records the pressed state as well. Its release
    // then queues an ordinary click in addition to the double click event.
    case YControlEvent::kLeftDoubleClick:
        if (event.touch == 0)
            CaptureMouse();
        SetFlag(cf::kLeftPressed, true);
        RepaintOnStateChange();
        break;
    case YControlEvent::kRightDoubleClick:
    case YControlEvent::kMiddleDoubleClick:
        CaptureMouse();
        if (event.kind == YControlEvent::kRightDoubleClick)
            SetFlag(cf::kRightClickTaken, false);
        SetFlag(event.kind == YControlEvent::kRightDoubleClick ? cf::kRightPressed : cf::kMiddlePressed, true);
        RepaintOnStateChange();
        break;
    case YControlEvent::kMouseEnter:
        RepaintOnStateChange();
        break;
    case YControlEvent::kFocusGained:
    case YControlEvent::kFocusLost:
        if (!HasFlag(cf::kPassive))
            Invalidate();
        break;
    case YControlEvent::kWindowFocus:
        if (event.sender != 0)
        {
            SetFlag(cf::kHasSystemFocus, true);
            UpdateMouseCursor();
        }
        else
        {
            if (focusedControl != nullptr)
            {
                // The focused control is told directly through its handler, while kHasSystemFocus
                // is still set. focusedControl itself is kept, so the window still knows the
                // control when it becomes active again.
                YControlEvent lost;
                lost.target = focusedControl;
                lost.kind = YControlEvent::kFocusLost;
                focusedControl->HandleEvent(lost);
            }
            SetFlag(cf::kHasSystemFocus, false);
        }
        Invalidate();
        break;
    default:
        break;
    }
}

// Runs after the handler and hands its result back unchanged: queuing a click does not make the
// event count as handled.
int32_t YControl::PostHandleEvent(YControlEvent& event, int32_t result)
{
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    const bool inClient = IsInRect(local, clientRect);
    const YControlClickPayload payload{nullptr, this, event.position};
    switch (event.kind)
    {
    case YControlEvent::kLeftUp:
    case YControlEvent::kRightUp:
    case YControlEvent::kMiddleUp:
    {
        // The kinds are numbered left, right, middle in each group, so the difference gives the
        // button: kRightUp is 4, minus 3 is 1, the right button.
        const int32_t button = event.kind - YControlEvent::kLeftUp;
        SetFlag(button == 0 ? cf::kLeftPressed : button == 1 ? cf::kRightPressed : cf::kMiddlePressed, false);
        // State and capture are reset even when the release lies outside the client area; only the
        // click depends on the position. Click subscribers are queued and so run after this reset.
        ReleaseMouseCapture();
        RepaintOnStateChange();
        if (inClient)
        {
            YEvent<YControlClickPayload>& click = button == 0 ? onLeftClick : button == 1 ? onRightClick : onMiddleClick;
            click.ExecuteLater(&GetGlobalEventQueue(), payload);
        }
        break;
    }
    case YControlEvent::kLeftDoubleClick:
    case YControlEvent::kRightDoubleClick:
    case YControlEvent::kMiddleDoubleClick:
        if (inClient)
        {
            const int32_t button = event.kind - YControlEvent::kLeftDoubleClick;
            YEvent<YControlClickPayload>& click =
                button == 0 ? onLeftDoubleClick : button == 1 ? onRightDoubleClick : onMiddleDoubleClick;
            click.ExecuteLater(&GetGlobalEventQueue(), payload);
        }
        break;
    case YControlEvent::kMouseLeave:
        // Forgetting the presses means that a press, a leave, a return and a release give no
        // click.
        SetFlag(cf::kLeftPressed, false);
        SetFlag(cf::kRightPressed, false);
        SetFlag(cf::kMiddlePressed, false);
        RepaintOnStateChange();
        break;
    default:
        break;
    }
    return result;
}

int32_t YControl::PreviewChildEvent(YControl*, YControlEvent& event)
{
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    case YControlEvent::kRightDown:
    case YControlEvent::kMiddleDown:
        // Ends a drag left over from before. The previews on the way down run ahead of the
        // handlers, so a drag that a handler starts in answer to this same press is kept.
        if (YWindows* hub = YWindows::Get())
            hub->SetDragControl(nullptr);
        return 0;
    case YControlEvent::kLeftUp:
        return IsTopLevelWindow() && EndWindowDrag(event.position) ? 1 : 0;
    case YControlEvent::kMouseMove:
        return IsTopLevelWindow() && ContinueWindowDrag(event.position) ? 1 : 0;
    case YControlEvent::kKeyDown:
    {
        UpdateMouseCursor();
        const YControlShortcutPayload payload{
            nullptr, this, event.key, event.modifiers, PackKeyPosition(event.position), 1};
        // A match here keeps the key from the focus control altogether.
        return onShortcut.ExecuteLaterForKey(&GetGlobalEventQueue(), payload) ? 1 : 0;
    }
    case YControlEvent::kKeyUp:
        UpdateMouseCursor();
        return onShortcut.MatchesKeyUp(event.key, event.modifiers, 1) ? 1 : 0;
    default:
        return 0;
    }
}

// True means that a menu was shown, whatever was chosen in it; the right release then counts as
// handled and the ancestors offer no menu of their own.
bool YControl::ShowHelpMenu(YPoint point)
{
    // A window, a control without help, one whose right click somebody handles and one whose own
    // handler took the press (its context menu or its reset) get no menu.
    if (IsTopLevelWindow() || help.IsEmpty() || onRightClick.HasSubscribers() || HasFlag(cf::kRightClickTaken))
        return false;
    if (ShowControlHelpMenu(this, point))
        ShowHelpFor(this);
    return true;
}

int32_t YControl::HandleEvent(YControlEvent& event)
{
    switch (event.kind)
    {
    case YControlEvent::kRightUp:
        return ShowHelpMenu(event.position) ? 1 : 0;
    case YControlEvent::kKeyDown:
        switch (event.key)
        {
        case virtual_keys::kTab:
            if ((event.modifiers & YControlEvent::kShiftKey) != 0)
                FocusPrevious();
            else
                FocusNext();
            return 1;
        // The arrow keys move the focus like Tab, left and up backwards, right and down forwards.
        case virtual_keys::kLeft:
        case virtual_keys::kUp:
            FocusPrevious();
            return 1;
        case virtual_keys::kRight:
        case virtual_keys::kDown:
            FocusNext();
            return 1;
        case virtual_keys::kEscape:
            // Escape ends a running drag first and leaves the window open; with the drag gone, the
            // next Escape can reach the closing step below.
            if (IsDragAndDropRunning())
            {
                YWindows* hub = YWindows::Get();
                const YString text = hub->GetDragText();
                hub->SetDragControl(nullptr);
                DragFinished(this, text, YPoint{}, false);
                return 1;
            }
            // Answering 0 leaves Escape to the phase 0 shortcuts of this control and its
            // ancestors.
            if (window == nullptr || !window->HasFlag(cf::kCloseOnEscape))
                return 0;
            // The key counts as handled even when QueryClose refuses.
            if (window->QueryClose())
                window->CancelOwnedWindows();
            return 1;
        default:
            return 0;
        }
    case YControlEvent::kKeyUp:
        // Releases of the keys handled above are taken too, so that no ancestor acts on half of a
        // key stroke.
        if (virtual_keys::MovesFocus(event.key))
            return 1;
        return event.key == virtual_keys::kEscape && window != nullptr && window->HasFlag(cf::kCloseOnEscape) ? 1 : 0;
    case YControlEvent::kWindowFocus:
        if (event.sender == 0 && IsTopLevelWindow() && HasFlag(cf::kCloseWhenDeactivated) &&
            HasFlag(cf::kModalLoop) && FindModalWindow() == nullptr)
            CloseWindow(2);
        // The children get the event through HandleEvent alone, without PreHandleEvent, so this
        // does not touch their kHasSystemFocus. The count is read anew at each step, as a handler
        // may change the list.
        for (int32_t i = 0; i < children.Count(); ++i)
            children[i]->HandleEvent(event);
        return 0;
    default:
        return 0;
    }
}

void YControl::StartDragDrop(const YString& text)
{
    GuardedCall("YControl::StartDragDrop", [&] {
        YWindows* hub = YWindows::Get();
        if (hub == nullptr)
            return;
        // The text goes in before the control, because the drag counts as running from the moment
        // the control is set.
        hub->SetDragText(text);
        hub->SetDragControl(this);
        // Further pointer events go to whatever control lies under the pointer.
        ReleaseMouseCapture();
    });
}

void YControl::FinishDragDrop(YControlEvent& event)
{
    GuardedCall("YControl::FinishDragDrop", [&] {
        YWindows* hub = YWindows::Get();
        if (hub == nullptr)
            return;
        // Source and text are taken out and the hub is cleared before Drop and DragFinished are
        // called, so these already see the drag as ended and may start another.
        YControl* const source = OfClient(hub->GetDragControl());
        const YString text = hub->GetDragText();
        hub->SetDragControl(nullptr);
        hub->SetDragText(YString());
        if (source != nullptr)
        {
            const YPoint point{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
            const bool accepted = Drop(source, text, point);
            source->DragFinished(this, text, point, accepted);
            // The source gave up the capture when the drag began, so the release may arrive at a
            // different control; its pressed state has to be cleared from here.
            source->SetFlag(cf::kLeftPressed, false);
            source->ReleaseMouseCapture();
            source->Invalidate();
        }
        SetFlag(cf::kLeftPressed, false);
        ReleaseMouseCapture();
    });
}

bool YControl::AcceptDroppedFiles(const YStringArray& files)
{
    YPoint point;
    // Without a window system or a native window the point keeps its default value.
    if (YNativeWindowSystem* system = GetWindowSystem(); system != nullptr && HasFlag(cf::kNativeWindow))
        system->GetPointerPosition(point, this);
    return AcceptDroppedFilesAt(files, point);
}

bool YControl::AcceptDroppedFilesAt(const YStringArray& files, YPoint point)
{
    // A window under a modal dialog takes no files; the dialog itself does.
    if (!AcceptsInputUnderModal())
        return false;
    YControl* target = this;
    while (YControl* child = target->FindChildAt(point, true))
    {
        if (!child->IsVisible() || !child->HasFlag(cf::kMouseInput))
            break;
        target = child;
    }
    // Climbs from the innermost control under the point to this one. The first control that
    // accepts files decides, and a refusal by it is not offered further up.
    for (YControl* control = target; control != nullptr; control = control->parent)
    {
        if (control->HasFlag(cf::kAcceptsFiles))
            return control->AcceptFiles(files);
        if (control == this)
            break;
    }
    // When no control on the path is marked for files, this one is asked regardless of its own
    // flag.
    return AcceptFiles(files);
}

} // namespace corvale
