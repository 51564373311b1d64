// The control base's side of top-level windows: showing, hiding and closing, the least window
// layout, collapsing, enabling and visibility, and the calls into the windows object and the
// native window service.

#include "gui/controls/YControl.h"

#include "core/YErrorReporting.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "gui/windows/YGuiModule.h"
#include "module/YDataFolders.h"

#include <algorithm>

namespace corvale
{

namespace cf = control_flags;

namespace
{

// The active window service, null before the hub made one ready.
YNativeWindowSystem* ActiveSystem() noexcept
{
    YWindows* hub = YWindows::Get();
    return hub != nullptr ? hub->GetNativeWindowSystem() : nullptr;
}

// Rounds a window extent up to the hub's size step when that is 2 or more.
int32_t RoundToSizeStep(int32_t extent) noexcept
{
    YWindows* hub = YWindows::Get();
    const int32_t step = hub != nullptr ? hub->GetWindowSizeStep() : 1;
    // A step below 2 needs no rounding, and an extent of 0 or less is passed through.
    if (step < 2 || extent <= 0)
        return extent;
    // With a step of 8, 101 becomes 104 and 104 stays. The sum is made in 64 bits so that a large
    // extent cannot overflow.
    const int64_t rounded = (int64_t(extent) + step - 1) / step * step;
    // If rounding would pass kUnlimited, the extent stays unrounded.
    return rounded > YControl::kUnlimited ? extent : static_cast<int32_t>(rounded);
}

// One axis of a window larger than the work area: a far edge beyond the area moves the window
// back so that it ends there, a near edge before the area then moves it forward, and the far
// edge is cut to the area.
void BringSpanInside(int32_t& first, int32_t& last, int32_t areaFirst, int32_t areaLast) noexcept
{
    // For an area of 0 to 1919, a span of 100 to 2299 first becomes -280 to 1919, then 0 to 2199,
    // and is finally cut to 1919. A span as long as the area or shorter is returned untouched.
    if (last - first <= areaLast - areaFirst)
        return;
    if (last > areaLast)
    {
        first -= last - areaLast;
        last = areaLast;
    }
    if (first < areaFirst)
    {
        last += areaFirst - first;
        first = areaFirst;
    }
    last = std::min(last, areaLast);
}

// The control and every control of its tree forget their GUI module.
void ForgetModule(YControl& control) noexcept
{
    control.SetModule(nullptr);
    for (YControl* child : control.GetChildren())
        ForgetModule(*child);
}

} // namespace

// Asks about the window this control belongs to, not about the control's own visible flag.
bool YControl::IsNativeVisible()
{
    YWindows* hub = YWindows::Get();
    if (window == nullptr || !window->HasFlag(cf::kNativeWindow) || hub == nullptr ||
        hub->GetNativeWindowSystem() == nullptr)
        return false;
    return hub->GetNativeWindowSystem()->IsVisible(window);
}

void YControl::UnregisterWindow()
{
    if (!HasFlag(cf::kNativeWindow))
        return;
    // The flag is cleared first, so a second call, even one made while the native window is being
    // destroyed, returns at once.
    SetFlag(cf::kNativeWindow, false);
    YWindows* hub = YWindows::Get();
    if (hub != nullptr)
    {
        hub->RemoveFromWindowList(this);
        if (YNativeWindowSystem* system = hub->GetNativeWindowSystem())
            system->DestroyNativeWindow(this);
    }
    // Only the owner's list entry goes; ownerWindow itself stays set until DetachFromModule clears
    // it.
    if (ownerWindow != nullptr)
        RemoveFrom(ownerWindow->ownedWindows, this);
}

void YControl::DetachFromModule() noexcept
{
    // An exception leaving a noexcept method would end the program, so the step that calls into
    // the hub and the window service runs through GuardedCall.
    GuardedCall("YControl::DetachFromModule", [this] { UnregisterWindow(); });
    SetFlag(cf::kVisible, false);
    SetFlag(cf::kShown, false);
    // UnregisterWindow returns early for a window without a native one, so the entry in the
    // owner's list is removed here as well.
    if (ownerWindow != nullptr)
        RemoveFrom(ownerWindow->ownedWindows, this);
    ownerWindow = nullptr;
    // The owned windows must not keep a pointer to an owner that is going away.
    for (YControl* owned : ownedWindows)
        owned->ownerWindow = nullptr;
    ownedWindows.SetCount(0);
    ForgetModule(*this);
}

// Cuts the whole chain from the window down, whichever control it is called on, and then gives
// back the native mouse capture.
void YControl::ReleaseCaptureChain()
{
    for (YControl* current = window; current != nullptr;)
    {
        // The next link is read before it is cleared, or the walk would end after the first
        // control.
        YControl* next = current->capturedChild;
        current->capturedChild = nullptr;
        current = next;
    }
    YNativeWindowSystem* system = ActiveSystem();
    if (system != nullptr && window != nullptr && window->HasFlag(cf::kNativeWindow))
        system->CaptureMouse(window, false);
}

void YControl::ResetPointerState()
{
    if (window == nullptr)
        return;
    // This walk needs the links that ReleaseCaptureChain clears, so it has to come first. Only
    // controls with a pressed button are reset and repainted.
    for (YControl* current = window; current != nullptr; current = current->capturedChild)
    {
        if (!current->HasFlag(cf::kLeftPressed) && !current->HasFlag(cf::kRightPressed) &&
            !current->HasFlag(cf::kMiddlePressed))
            continue;
        current->SetFlag(cf::kLeftPressed, false);
        current->SetFlag(cf::kRightPressed, false);
        current->SetFlag(cf::kMiddlePressed, false);
        current->RepaintOnStateChange();
    }
    ReleaseCaptureChain();
    window->ClearHoverChain();
}

void YControl::NotifyNativeStyleChange()
{
    if (YNativeWindowSystem* system = ActiveSystem())
        system->Reserved13();
}

YString YControl::GetUserDataFilePath(const YString& fileName) const
{
    // A control with a module uses that module's user folder; one without falls back to the
    // folders of the process.
    if (module != nullptr)
        return static_cast<const YModule*>(module)->GetDataPath_File_User(fileName, false);
    return YDataFolders::Process()->GetDataPath_File_User(YString(), fileName, false);
}

bool YControl::IsNativeMaximized()
{
    YNativeWindowSystem* system = ActiveSystem();
    return system != nullptr && window != nullptr && window->HasFlag(cf::kNativeWindow) &&
           system->IsMaximized(window);
}

void YControl::MaximizeNativeWindow()
{
    if (YNativeWindowSystem* system = ActiveSystem())
        system->Maximize(this);
}

// The area stays empty when there is no window service, and callers test for that before using its
// edges.
YRect YControl::GetWorkAreaAt(YPoint point)
{
    YRect area;
    if (YNativeWindowSystem* system = ActiveSystem())
        system->GetWorkArea(area, &point);
    return area;
}

// Falls back to the stored position when there is no native window or the service reports an empty
// rectangle.
YPoint YControl::GetNativeWindowPosition()
{
    YNativeWindowSystem* system = ActiveSystem();
    if (system == nullptr || !HasFlag(cf::kNativeWindow))
        return position;
    YRect rectangle;
    system->GetWindowRectangle(rectangle, this);
    return rectangle.IsEmpty() ? position : YPoint{rectangle.left, rectangle.top};
}

// Brings the native window to position and size. Both can change here, because a window larger
// than the work area is moved and cut.
void YControl::MoveNativeWindow()
{
    int32_t expected = 0;
    if (!moveGuard.compare_exchange_strong(expected, 1))
        return; // a move that triggers another move drops the second
    // Frees the guard on each way out, including the early return below and exceptions.
    struct Release
    {
        std::atomic<int32_t>& guard;
        ~Release() { guard.store(0); }
    } release{moveGuard};
    YNativeWindowSystem* system = ActiveSystem();
    if (system == nullptr || !HasFlag(cf::kNativeWindow))
        return;
    const YSize entry = size;
    // The native window is at least 1 pixel in each direction, even for an empty size.
    const int32_t width = RoundToSizeStep(std::max(size.width, 1));
    const int32_t height = RoundToSizeStep(std::max(size.height, 1));
    YRect rectangle{position.x, position.y, position.x + width - 1, position.y + height - 1};
    YRect area;
    system->GetWindowWorkArea(area, this);
    if (!area.IsEmpty())
    {
        // Only a window larger than the work area is brought inside it; one that fits stays
        // where it is, even partly off the screen.
        BringSpanInside(rectangle.left, rectangle.right, area.left, area.right);
        BringSpanInside(rectangle.top, rectangle.bottom, area.top, area.bottom);
    }
    const YSize fitted{rectangle.right - rectangle.left + 1, rectangle.bottom - rectangle.top + 1};
    // size changes only when the work area cut the window. Rounding to the step alone does not
    // touch it: with a step of 8 and a width of 101, the native window gets 104 and size stays
    // 101.
    if (fitted.width != width || fitted.height != height)
        size = fitted;
    position = YPoint{rectangle.left, rectangle.top};
    system->SetWindowRectangle(this, rectangle);
    OnSizeChanged(entry, size);
    // The guard is still held, so a MoveNativeWindow call made during this layout returns without
    // effect.
    if (size != entry && window != nullptr && window->HasFlag(cf::kLaidOut))
    {
        if (IsTopLevelWindow())
            LayoutWindow();
        else if (IsVisible())
        {
            Invalidate();
            UpdatePlacementTree();
        }
    }
}

// Owned windows are hidden before their owner.
void YControl::HideWindowTree()
{
    // Hiding a window can shorten the list, so the index is checked against the count again before
    // use.
    for (int32_t i = ownedWindows.Count() - 1; i >= 0; --i)
        if (i < ownedWindows.Count())
            ownedWindows[i]->HideWindowTree();
    if (IsVisible())
    {
        HideWindow();
        SetFlag(cf::kShown, false);
        YWindows* hub = YWindows::Get();
        // The program quits only if the hub asks for it and this hide left no window visible.
        if (hub != nullptr && hub->GetQuitWhenHidden() && !hub->IsAnyWindowVisible())
            if (YNativeWindowSystem* system = ActiveSystem())
                system->Quit();
    }
    // The closed event is posted even for a window that was not visible.
    PostClosedEvent();
}

// Cancels the owned windows first and then, despite the name, this window too.
void YControl::CancelOwnedWindows()
{
    for (int32_t i = ownedWindows.Count() - 1; i >= 0; --i)
        if (i < ownedWindows.Count())
            ownedWindows[i]->CancelOwnedWindows();
    // A modal window that is not a popup is ended through its loop with result 2, and nothing is
    // hidden here. A modal popup stores the same result itself and is hidden directly; other
    // windows are just hidden.
    if (HasFlag(cf::kModalLoop) && !HasFlag(cf::kShownAsPopup))
    {
        if (HasFlag(cf::kNativeWindow))
            PostNativeClose(2);
    }
    else if (HasFlag(cf::kModalLoop))
    {
        if (HasFlag(cf::kNativeWindow))
        {
            modalResult = 2;
            HideWindowTree();
        }
    }
    else
    {
        HideWindowTree();
    }
}

void YControl::PostNativeClose(int32_t result)
{
    if (YNativeWindowSystem* system = ActiveSystem())
        system->EndModalLoop(this, result);
}

// --- The window service's client -----------------------------------------------------------------

YWindowKind YControl::GetWindowKind() const noexcept
{
    // The control type of menus.
    constexpr int32_t kMenuControlType = 23;
    // The kind is a copy of the flags at this moment and does not follow later changes.
    YWindowKind kind;
    kind.shownAsPopup = HasFlag(cf::kShownAsPopup);
    kind.menu = controlType == kMenuControlType;
    kind.ownCaption = captionType != 0;
    kind.resizableX = HasFlag(cf::kResizableX);
    kind.resizableY = HasFlag(cf::kResizableY);
    kind.hosted = HasFlag(cf::kHosted);
    kind.hasSystemFocus = HasFlag(cf::kHasSystemFocus);
    kind.modalLoop = HasFlag(cf::kModalLoop);
    kind.nativeWindow = HasFlag(cf::kNativeWindow);
    return kind;
}

YWindowGeometry YControl::GetWindowGeometry() const noexcept
{
    // Holds both the stored size and the effective one, since they can differ, as for a collapsed
    // window.
    return YWindowGeometry{position, size, GetEffectiveSize(), minimalSize, maximalSize};
}

void YControl::RepaintAfterLostPicture()
{
    // The flag is cleared first, so MarkAllDirty starts with no full repaint recorded.
    SetFlag(cf::kFullRepaint, false);
    MarkAllDirty();
}

} // namespace corvale
