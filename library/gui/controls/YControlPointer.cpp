// The pointer state around mouse dispatch: the hovered chain, the mouse capture, the window's
// cursor, the pointer position and modifiers in control coordinates, and moving the pointer.

#include "gui/controls/YControl.h"

#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"

namespace corvale
{

namespace cf = control_flags;

namespace
{

// All four edges count as inside: with left 0 and right 9, an x of 9 hits and an x of 10 misses.
bool PointInRect(YPoint point, const YRect& rect) noexcept
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

// The cursor of a window resize: 10 for a corner, 11 for top or bottom, 12 for left or right.
int32_t ResizeCursor(int32_t borders) noexcept
{
    // Bits 0 and 1 are the horizontal borders, bits 2 and 3 the vertical ones: 0x05 sets both and
    // gives 10, 0x04 gives 11, 0x01 gives 12. A mask of 0 would also give 12, so the caller tests
    // for it first.
    const bool horizontal = (borders & 0x03) != 0;
    const bool vertical = (borders & 0x0C) != 0;
    if (horizontal && vertical)
        return 10;
    return vertical ? 11 : 12;
}

} // namespace


// --- Pointer queries -------------------------------------------------------------------------------

uint8_t YControl::GetKeyState()
{
    // Stays 0, which reads as no modifier held, when there is no window system or no native window
    // to ask.
    uint8_t state = 0;
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && window != nullptr && window->HasFlag(cf::kNativeWindow))
        system->GetInputFlags(state);
    return state;
}

// The result is in window coordinates; callers that need the control's own coordinates subtract
// windowOrigin. Without a native window the point keeps its default.
YPoint YControl::GetCursorPos()
{
    YPoint point;
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && window != nullptr && window->HasFlag(cf::kNativeWindow))
        system->GetPointerPosition(point, window);
    return point;
}

YPoint YControl::GetScreenCursorPos()
{
    YPoint point;
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && window != nullptr && window->HasFlag(cf::kNativeWindow))
        system->GetPointerScreenPosition(point);
    return point;
}

YPoint YControl::GetMousePosition()
{
    // Tested here as well as in GetCursorPos: the default point returned there must not be shifted
    // by windowOrigin, or it would look like a real position.
    if (window == nullptr || !window->HasFlag(cf::kNativeWindow))
        return YPoint{};
    const YPoint point = GetCursorPos();
    return YPoint{point.x - windowOrigin.x, point.y - windowOrigin.y};
}

// Takes and returns control coordinates. The caller goes on with the returned point as the pointer
// position, so every refusal or failure gives back current unchanged.
YPoint YControl::WarpCursor(YPoint point, YPoint current, bool noWarp)
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (noWarp || GetGPUSettings().tabletMode.load() || system == nullptr || window == nullptr ||
        !window->HasFlag(cf::kNativeWindow))
        return current;
    // The system expects window coordinates: with windowOrigin (100, 50), the point (8, 4) becomes
    // (108, 54).
    const YPoint target{windowOrigin.x + point.x, windowOrigin.y + point.y};
    return system->SetPointerPosition(window, target) ? point : current;
}

// --- Hover -------------------------------------------------------------------------------------------

namespace
{

// The event names the window as its target and carries the position in window coordinates,
// although the control itself dispatches it. Position and modifiers are read at the moment of
// sending.
void SendPointerEvent(YControl* control, int32_t kind)
{
    YControlEvent event;
    event.target = control->GetWindow();
    event.kind = kind;
    event.position = control->GetCursorPos();
    event.modifiers = control->GetKeyState();
    control->DispatchEvent(event);
}

} // namespace

// Takes the point in window coordinates. It settles which child is hovered and whether this
// control is; a new hovered child is only linked here and gets its enter event from its own
// BeginHover.
void YControl::UpdateHover(YPoint point, YControl* childUnderPoint)
{
    // Hover is frozen while a child holds the capture, during a window drag, or while this control
    // is its parent's captured child.
    if (capturedChild != nullptr || HasFlag(cf::kWindowDragCapture) || (parent != nullptr && parent->capturedChild == this))
        return;
    YControl* const under = childUnderPoint != nullptr ? childUnderPoint : FindChildAt(point, true);
    if (hoveredChild != under)
    {
        // The old child leaves before the new link is stored, because its MouseLeave clears this
        // control's hoveredChild.
        if (YControl* previous = hoveredChild)
            previous->MouseLeave();
        hoveredChild = under;
    }
    int32_t kind = 0;
    if (YNativeWindowSystem* system = GetWindowSystem())
        system->GetKind(kind);
    // With bit 0 of the kind set the rectangle is not tested, so this call can begin a hover but
    // not end one.
    if ((kind & 1) != 0)
    {
        if (!HasFlag(cf::kHovered))
            BeginHover();
        return;
    }
    const YPoint local{point.x - windowOrigin.x, point.y - windowOrigin.y};
    if (PointInRect(local, visibleRect))
    {
        if (!HasFlag(cf::kHovered))
            BeginHover();
    }
    else if (HasFlag(cf::kHovered))
    {
        MouseLeave();
    }
}

void YControl::BeginHover()
{
    // Set before the event goes out, so that an UpdateHover reached from a handler does not send a
    // second enter event.
    SetFlag(cf::kHovered, true);
    if (parent != nullptr)
        parent->hoveredChild = this;
    SendPointerEvent(this, YControlEvent::kMouseEnter);
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && IsTopLevelWindow() && HasFlag(cf::kNativeWindow))
        system->TrackMouseLeave(this, true);
}

void YControl::MouseLeave()
{
    // The window no longer needs to hear when the pointer leaves it.
    if (IsTopLevelWindow() && HasFlag(cf::kNativeWindow))
        if (YNativeWindowSystem* system = GetWindowSystem())
            system->TrackMouseLeave(this, false);
    if (YControl* child = hoveredChild)
    {
        // Unlinked before the call, so the child no longer finds itself in its parent's
        // hoveredChild. The recursion makes the innermost control send its leave event first.
        hoveredChild = nullptr;
        child->MouseLeave();
    }
    if (parent != nullptr && parent->hoveredChild == this)
        parent->hoveredChild = nullptr;
    // The links are cleared even for a control that was not hovered, but the leave event is sent
    // just once per hover.
    if (!HasFlag(cf::kHovered))
        return;
    SetFlag(cf::kHovered, false);
    SendPointerEvent(this, YControlEvent::kMouseLeave);
}

// Drops capture and hover below this control and then finds the hover anew. Unlike MouseLeave it
// sends the leave event whatever the flag was, and hovered descendants lose their flag without an
// event.
void YControl::ClearHoverChain()
{
    // The captured child runs while this control still points to it, so its own UpdateHover
    // returns early. The hover is looked up again after the links here are cleared.
    if (capturedChild != nullptr)
        capturedChild->ClearHoverChain();
    SetFlag(cf::kHovered, false);
    capturedChild = nullptr;
    for (YControl* hovered = hoveredChild; hovered != nullptr;)
    {
        YControl* next = hovered->hoveredChild;
        hovered->SetFlag(cf::kHovered, false);
        hovered->hoveredChild = nullptr;
        hovered = next;
    }
    hoveredChild = nullptr;
    SendPointerEvent(this, YControlEvent::kMouseLeave);
    UpdateHover(GetCursorPos(), nullptr);
}

// --- Capture -------------------------------------------------------------------------------------

void YControl::CaptureMouse()
{
    // Ends the captured chain at this control; an old link would lead on to a descendant.
    capturedChild = nullptr;
    CaptureAlongPath(false);
}

// Links every ancestor to the child on the path, so the chain can be followed from the outermost
// control down to this one.
void YControl::CaptureAlongPath(bool hoverAlways)
{
    YControl* outermost = this;
    for (YControl* child = this; child->parent != nullptr; child = child->parent)
    {
        YControl* ancestor = child->parent;
        ancestor->capturedChild = child;
        // Kept in a variable because MouseLeave clears the ancestor's hoveredChild, and the test
        // below still needs the earlier answer. An ancestor that hovered nothing stays so unless
        // hoverAlways is set.
        const bool otherHovered = ancestor->hoveredChild != nullptr && ancestor->hoveredChild != child;
        if (otherHovered)
            ancestor->hoveredChild->MouseLeave();
        if (otherHovered || hoverAlways)
            ancestor->hoveredChild = child;
        outermost = ancestor;
    }
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && outermost->HasFlag(cf::kNativeWindow))
        system->CaptureMouse(outermost, true);
}

// --- Cursor ----------------------------------------------------------------------------------------

int32_t YControl::GetCursor(YPoint point, void*& customCursor)
{
    customCursor = nullptr;
    if (IsTopLevelWindow())
    {
        const int32_t borders = HitTestBorder(point);
        const bool horizontal = (borders & 3) != 0;
        const bool vertical = (borders & 12) != 0;
        return horizontal && vertical ? 10 : horizontal ? 12 : vertical ? 11 : 0;
    }
    if (HasFlag(cf::kLink))
        return 4;
    // A passive control shows its parent's cursor. The point goes through window coordinates: (5,
    // 5) in a control at (120, 80) is (25, 35) in a parent at (100, 50).
    if (HasFlag(cf::kPassive) && parent != nullptr)
    {
        const YPoint inParent{point.x + windowOrigin.x - parent->windowOrigin.x,
                              point.y + windowOrigin.y - parent->windowOrigin.y};
        return parent->GetCursor(inParent, customCursor);
    }
    return 0;
}

void YControl::ApplyCursor(YPoint point)
{
    YNativeWindowSystem* system = GetWindowSystem();
    YControl* const owningWindow = window;
    if (system == nullptr || owningWindow == nullptr || !owningWindow->HasFlag(cf::kNativeWindow))
        return;
    YWindows* hub = YWindows::Get();
    int32_t index = 0;
    void* custom = nullptr;
    // A drag comes before a forced cursor, and that before the control's own. If none of the cases
    // applies, such as in a window without system focus, index 0 remains.
    if (hub->GetDragControl() != nullptr)
    {
        index = AcceptsDrop(OfClient(hub->GetDragControl()), hub->GetDragText(), point) ? 14 : 15;
    }
    else if (hub->GetForcedCursor() != -1)
    {
        index = hub->GetForcedCursor();
    }
    else if (owningWindow->HasFlag(cf::kHasSystemFocus) ||
             (!GetGPUSettings().enablePluginKeyboardInput.load() && owningWindow->HasFlag(cf::kHosted)))
    {
        const YPoint inWindow{point.x + windowOrigin.x, point.y + windowOrigin.y};
        YControl* asked = this;
        for (;;)
        {
            const YPoint local{inWindow.x - asked->windowOrigin.x, inWindow.y - asked->windowOrigin.y};
            index = asked->GetCursor(local, custom);
            // An index of -1 passes the question to the sibling at the same place. The search ends
            // with index 0 when there is no sibling or a custom cursor was already given.
            if (index != -1)
                break;
            YControl* next = custom == nullptr ? asked->FindSiblingAt(inWindow, true) : nullptr;
            if (next == nullptr)
            {
                index = 0;
                break;
            }
            asked = next;
        }
    }
    YCursorImage* image = static_cast<YCursorImage*>(custom);
    // A custom cursor wins; the look is asked for an image only without one.
    if (image == nullptr)
        if (YLook* look = GetLook())
            image = look->GetCursor(index, this, GetControlState());
    system->SetMouseCursor(owningWindow, image, index);
}

void YControl::UpdateMouseCursor()
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (system == nullptr || window == nullptr || !window->HasFlag(cf::kNativeWindow))
        return;
    const YPoint pointer = GetCursorPos();
    const YPoint local{pointer.x - windowOrigin.x, pointer.y - windowOrigin.y};
    if (PointInRect(local, visibleRect))
    {
        YControl* deepest = this;
        // FindChildAt takes window coordinates, so the same pointer value serves at every level,
        // and only the final call converts it.
        while (YControl* child = deepest->FindChildAt(pointer, true))
            deepest = child;
        deepest->ApplyCursor(YPoint{pointer.x - deepest->windowOrigin.x, pointer.y - deepest->windowOrigin.y});
        return;
    }
    // Keeps the resize cursor while the pointer is outside the visible rectangle but resize
    // borders are set.
    if (resizeBorders != 0)
    {
        const int32_t index = ResizeCursor(resizeBorders);
        YLook* look = GetLook();
        system->SetMouseCursor(window, look != nullptr ? look->GetCursor(index, this, GetControlState()) : nullptr,
                               index);
        return;
    }
    // The service's slot that restores the window's default cursor.
    system->Reserved45();
}

} // namespace corvale
