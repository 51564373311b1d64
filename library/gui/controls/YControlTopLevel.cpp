// Top-level windows: how a control becomes one, gets its native window, owner and host, and is
// placed on the screen next to a control or at the mouse pointer.

#include "gui/controls/YControl.h"

#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"

#include <algorithm>

namespace corvale
{

namespace cf = control_flags;

namespace
{

// "empty", "nobackground" and "menu" stay; every other control type becomes "window".
void ApplyWindowControlType(YControl& control) noexcept
{
    if (control.controlType != 0 && control.controlType != 1 && control.controlType != 23)
        control.controlType = 2;
}

// Clears kModalLoop, so a flag set before the window is made does not survive; modal use has to be
// set up afterwards. Without kResizableFromAxes, the two axis flags keep the values they had.
void BecomeMovableWindow(YControl& control) noexcept
{
    control.SetFlag(cf::kMovable, true);
    if (control.HasFlag(cf::kResizableFromAxes))
    {
        control.SetFlag(cf::kResizableX, true);
        control.SetFlag(cf::kResizableY, true);
    }
    control.SetFlag(cf::kTabStop, false);
    control.SetFlag(cf::kModalLoop, false);
}

// The last steps of making a native window: task-bar flag, a painter in full-repaint mode when
// the window has none, the native-window flag, hidden, and listed in the windows hub.
void FinishNativeWindow(YControl& control, bool taskBar)
{
    control.SetFlag(cf::kTaskBarEntry, taskBar);
    // A painter that is already there is kept and kFullRepaint stays as it was, so opening the
    // window again does not allocate a second one.
    if (control.windowPainter == nullptr)
    {
        control.windowPainter = new YWindowPainter();
        control.SetFlag(cf::kFullRepaint, true);
    }
}

// A window opened by another draws at the zoom that one gives the windows it opens.
void TakeOwnerZoom(YControl& control, const YControl* owner) noexcept
{
    // An owner at zoom 1.5 that opens windows at 2.0 gives 3.0. A product of zero or less leaves
    // the control's own zoom alone. The owner is dereferenced unchecked, so callers test it first.
    const double zoom = owner->styleZoom * owner->openedWindowZoom;
    if (zoom > 0.0)
        control.styleZoom = zoom;
}

} // namespace

// Turns the control into the root of its own tree, then leaves the native part to
// OpenNativeWindow.
void YControl::InitTopLevelWindow(YControl* owner, const YString& title, int32_t createFlags, YPoint at,
                                  YSize unscaledSize, bool taskBar)
{
    YControl* ownerWindowControl = nullptr;
    // An owner counts here when its window already has a native window; otherwise this window
    // opens without one.
    if (owner != nullptr && owner->window != nullptr && owner->window->HasFlag(cf::kNativeWindow))
    {
        ownerWindowControl = owner->window;
        TakeOwnerZoom(*this, ownerWindowControl);
        if (ownerWindowControl->windowLook != nullptr)
            SetLook(ownerWindowControl->GetWindowLook());
    }
    // A top-level window has no parent, so a control that still sits inside another is taken out
    // before it becomes its own window.
    if (parent != nullptr)
        SetParent(nullptr);
    window = this;
    BecomeMovableWindow(*this);
    ApplyWindowControlType(*this);
    if (captionType == 0)
        captionType = 3;
    // One positive coordinate is enough: (0, 40) is used, while (0, 0) keeps the present position
    // and also ignores unscaledSize.
    if (at.x > 0 || at.y > 0)
    {
        position = at;
        // The width alone decides whether the given size is used. The height is not tested, so a
        // height of 0 becomes 1 here and 16 in OpenNativeWindow.
        if (unscaledSize.width >= 2)
        {
            YLook* look = GetLook();
            const int32_t w = look != nullptr ? look->ScaleValue(unscaledSize.width) : unscaledSize.width;
            const int32_t h = look != nullptr ? look->ScaleSize(unscaledSize.height) : unscaledSize.height;
            size = YSize{std::max(1, w), std::max(1, h)};
        }
    }
    OpenNativeWindow(title, createFlags, position, size, ownerWindowControl, taskBar);
}

void YControl::OpenNativeWindow(const YString& title, int32_t, YPoint at, YSize windowSize, YControl* owner,
                                bool taskBar)
{
    caption = title;
    position = at;
    // Neither side goes below 16: a request for 1 x 300 opens as 16 x 300.
    size = YSize{std::max(16, windowSize.width), std::max(16, windowSize.height)};
    if (YNativeWindowSystem* system = GetWindowSystem())
        system->CreateNativeWindow(this, caption, taskBar, position, YPoint{size.width, size.height}, false);
    FinishNativeWindow(*this, taskBar);
    // The old owner link is cut before SetOwnerWindow runs. If it stayed, opening again under the
    // same owner would make SetOwnerWindow return early, and the new native window would not be
    // given its native parent.
    if (ownerWindow != nullptr)
        RemoveFrom(ownerWindow->ownedWindows, this);
    ownerWindow = nullptr;
    // Must be set before SetOwnerWindow, which passes the owner to the window system only for a
    // control with this flag.
    SetFlag(cf::kNativeWindow, true);
    SetOwnerWindow(owner);
    // The window starts hidden; ShowWindow sets the flag again.
    SetFlag(cf::kVisible, false);
    if (YWindows* hub = YWindows::Get())
        hub->AddWindow(this);
}

// Any control of the owning window may be passed, as its window is what gets stored; null removes
// the owner.
void YControl::SetOwnerWindow(YControl* control)
{
    YControl* const newOwner = control != nullptr ? control->window : nullptr;
    if (newOwner == ownerWindow)
        return;
    if (ownerWindow != nullptr)
        RemoveFrom(ownerWindow->ownedWindows, this);
    ownerWindow = newOwner;
    YWindows* hub = YWindows::Get();
    // The pointer to the owner is stored in any case, but the owner lists this window only if the
    // hub knows the owner. The modal search and ShowWindow go through that list.
    if (newOwner != nullptr && hub != nullptr && hub->ContainsWindow(newOwner))
        newOwner->ownedWindows.Add(this);
    if (newOwner != nullptr)
    {
        TakeOwnerZoom(*this, newOwner);
        TakeOwnerLook(newOwner);
    }
    YNativeWindowSystem* system = GetWindowSystem();
    // A null owner is passed on too, so the native side follows when the owner is removed.
    if (system != nullptr && HasFlag(cf::kNativeWindow))
        system->SetParentWindow(this, newOwner, HasFlag(cf::kNativeChildOfOwner));
}

// Makes the native window for a control as it stands: caption, position and parent are kept and no
// owner is set. Returns false, changing nothing, when there already is a native window.
bool YControl::InitHostedWindow(int32_t, bool taskBar)
{
    if (HasFlag(cf::kNativeWindow))
        return false;
    ApplyWindowControlType(*this);
    BecomeMovableWindow(*this);
    size = YSize{std::max(16, size.width), std::max(16, size.height)};
    if (YNativeWindowSystem* system = GetWindowSystem())
        system->CreateNativeWindow(this, caption, taskBar, position, YPoint{size.width, size.height}, true);
    FinishNativeWindow(*this, taskBar);
    SetFlag(cf::kNativeWindow, true);
    SetFlag(cf::kVisible, false);
    if (YWindows* hub = YWindows::Get())
        hub->AddWindow(this);
    return true;
}

// Host 0 clears both flags again, which lets BeginWindowDrag move the window and MinimizeWindow
// minimise it. The flags change even when there is no native window to embed.
void YControl::SetHostWindow(unsigned long host, int32_t)
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && HasFlag(cf::kNativeWindow))
        system->EmbedInHostWindow(this, host);
    // An embedded window neither moves nor resizes at its left and top edges.
    SetFlag(cf::kFixedOrigin, host != 0);
    SetFlag(cf::kHosted, host != 0);
}

void YControl::MoveWindowOnScreen(YPoint point)
{
    YNativeWindowSystem* system = GetWindowSystem();
    YRect area;
    if (system != nullptr)
        system->GetWorkArea(area, &point);
    const YSize shown = GetEffectiveSize();
    YPoint moved = point;
    if (!area.IsEmpty())
    {
        // With a work area ending at 1919, a window 400 wide asked to go to x 1700 would end at
        // 2099, 180 too far, so it moves to 1520.
        moved.x -= std::max(0, point.x + shown.width - 1 - area.right);
        moved.y -= std::max(0, point.y + shown.height - 1 - area.bottom);
        // Left and top are applied last, so a window larger than the work area keeps its top left
        // corner in view.
        moved.x = std::max(moved.x, area.left);
        moved.y = std::max(moved.y, area.top);
    }
    // Without a native window the stored position stays unchanged too.
    if (system != nullptr && HasFlag(cf::kNativeWindow))
    {
        system->SetPosition(this, moved);
        position = moved;
    }
}

void YControl::PlaceWindowNear(YControl* anchor, bool below)
{
    if (anchor == nullptr)
        return;
    SetFlag(cf::kMoveToScreenCenter, false);
    SetFlag(cf::kSaveWindowPos, false);
    // Sizes are brought up to date first, because the centring and the edge checks below use them.
    ComputeSizes();
    SetFlag(cf::kSizesCurrent, true);
    YNativeWindowSystem* system = GetWindowSystem();
    YControl* const anchorWindow = anchor->window;
    const bool anchorNative = system != nullptr && anchorWindow != nullptr && anchorWindow->HasFlag(cf::kNativeWindow);
    YPoint clientOrigin;
    if (anchorNative)
    {
        YPoint screen;
        YPoint client;
        system->GetPointerScreenPosition(screen);
        system->GetPointerPosition(client, anchorWindow);
        // The same pointer read in both systems gives the client origin: screen (500, 400) and
        // client (120, 80) put it at (380, 320).
        clientOrigin = YPoint{screen.x - client.x, screen.y - client.y};
    }
    const YSize anchorSize = anchor->GetEffectiveSize();
    const YSize ownSize = GetEffectiveSize();
    // Centres the window on the anchor: an anchor at 300, 100 wide, and a window 160 wide give 300
    // + 50 - 80 = 270.
    int32_t x = clientOrigin.x + anchor->windowOrigin.x + anchorSize.width / 2 - ownSize.width / 2;
    // When not below, the top edges line up, so the window covers the anchor.
    int32_t y = clientOrigin.y + anchor->windowOrigin.y + (below ? anchorSize.height : 0);
    YRect area;
    if (system != nullptr)
    {
        if (anchorNative)
            system->GetWindowWorkArea(area, anchorWindow);
        else
            system->GetWorkArea(area, nullptr);
    }
    if (y + size.height > area.bottom)
        y = area.bottom - size.height;
    if (x + size.width > area.right)
        x = area.right - size.width;
    // These come after the right and bottom checks, so an oversized window starts at the left and
    // top of the area.
    x = std::max(x, area.left);
    y = std::max(y, area.top);
    position = YPoint{x, y};
    SetWindowSize(YSize{size.width + 1, size.height + 1});
    MoveNativeWindow();
}

} // namespace corvale
