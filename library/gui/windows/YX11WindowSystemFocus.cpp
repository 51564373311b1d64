// Showing and hiding the X11 window service's windows with the desktop's focus rules: a popup or
// dialog of ours is transient for its owner's top-level window, takes the keyboard focus as it
// shows (a menu also the keyboard grab), takes back a loss of it for a moment after, and gives it
// back as it hides; the focus events of the windows, bringing a window to the front, and where the
// focus is.

#include "gui/windows/YX11WindowSystem.h"

#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YControlEvent.h"
#include "gui/windows/YWindowClient.h"
#include "gui/windows/YWindows.h"
#include "platform/x11/XWindowControl.h"

namespace corvale
{

namespace
{

namespace p = platform;

} // namespace

void YX11WindowSystem::Show(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    const p::NativeWindow window = record->windowHandle;
    if (!p::IsGuiThread())
    {
        // Shown by the GUI thread's loop; the window may be gone by then.
        p::PostToGuiThread([this, window] {
            if (YX11NativeWindow* shownRecord = Record(FindControlOfWindow(window)))
            {
                p::MapNativeWindow(window);
                shownRecord->shown = true;
            }
        });
        return;
    }
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    if (!record->shown)
        PrimeOpenGLFrame(*record);
    record->owned = PresentAsOwned(*record, control);
    if (!record->owned)
    {
        p::MapNativeWindow(window);
        p::SyncDisplay();
        record->shown = true;
        return;
    }
    // A popup or dialog takes the keyboard as it shows, a menu with the keyboard grab besides;
    // under a window manager a dialog becomes viewable only when the manager maps it, and takes
    // the focus at its first exposure then. The focus it takes is given back when it hides.
    const bool firstShow = !record->shown;
    if (firstShow)
        record->focusBefore = p::GetNativeInputFocus();
    const bool menu = control->GetWindowKind().shownAsPopup;
    record->grabsKeyboard = menu;
    if (menu)
        record->shownOrder = ++menusShown;
    const bool overrideRedirect = IsMenuWindow(*control);
    if (p::MapNativePopup(window, overrideRedirect, menu))
        keyboardGrabWindow = window;
    record->shown = true;
    if (!firstShow)
        return;
    record->focusClaimStart = X11Milliseconds();
    // A managed window may have become viewable between the map and the check above, and the
    // manager's own focus for it may come late: its first exposure takes the focus in any case,
    // and its first paint waits for it.
    if (!overrideRedirect)
        record->focusWhenExposed = true;
}

bool YX11WindowSystem::ClaimFocus(YX11NativeWindow& record)
{
    if (!record.shown || record.windowHandle == 0 || IsFocusWithAnotherProgram())
        return false;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    p::RaiseNativeWindow(record.windowHandle, true);
    return true;
}

bool YX11WindowSystem::IsFocusClaimed(const YX11NativeWindow& record) noexcept
{
    return record.owned && record.shown && uint32_t(X11Milliseconds() - record.focusClaimStart) < kFocusClaimMilliseconds;
}

void YX11WindowSystem::TakeFocusAtFirstExposure(YX11NativeWindow& record)
{
    if (!record.focusWhenExposed)
        return;
    record.focusWhenExposed = false;
    record.focusClaimStart = X11Milliseconds();
    ClaimFocus(record);
}

void YX11WindowSystem::HandleFocusChange(YX11NativeWindow& record, YWindowClient* control, bool gained)
{
    // A loss after which the server still gives the window the focus is none (the focus
    // given away and back before the loss is read): a popup that closes on focus loss stays
    // open. A popup or dialog that has just opened keeps a loss to the host's window or to
    // none, taking the focus back: under a window manager it is the manager finishing the
    // click that opened it (focusing the host's window) or its own late focus handling,
    // which would leave the popup's keys to the host (or close a popup that closes on focus
    // loss). A loss to another program, or to another window of ours, stands.
    const p::NativeWindow focused = gained ? 0 : p::GetFocusedNativeWindow();
    if (!gained && focused == record.windowHandle)
        return;
    const YWindowClient* other = gained ? nullptr : FindControlOfWindow(focused);
    if (!gained && IsFocusClaimed(record) && other == nullptr && ClaimFocus(record))
        return;
    YControlEvent input;
    control->AddressEvent(input);
    input.kind = YControlEvent::kWindowFocus;
    input.sender = gained ? 1 : 0;
    if (!gained)
        input.other = other != nullptr ? other->GetEventIdentity() : 0;
    DispatchInput(control, input);
}

void YX11WindowSystem::PassKeyboardGrab(p::NativeWindow leaving)
{
    YX11NativeWindow* next = nullptr;
    for (YX11NativeWindow* record : records)
        if (record->grabsKeyboard && record->shown && record->windowHandle != 0 && record->windowHandle != leaving &&
            (next == nullptr || record->shownOrder > next->shownOrder))
            next = record;
    if (next != nullptr && p::GrabNativeKeyboard(next->windowHandle))
    {
        keyboardGrabWindow = next->windowHandle;
        return;
    }
    if (keyboardGrabWindow != 0)
        p::ReleaseNativeKeyboard();
    keyboardGrabWindow = 0;
}

bool YX11WindowSystem::PresentAsOwned(YX11NativeWindow& record, YWindowClient* control)
{
    YX11NativeWindow* const ownerRecord = OwnerRecord(control);
    if (record.hosted || record.hostParent != 0 || ownerRecord == nullptr)
        return false;
    // Menus and the borderless popups of value controls (frame kind "menu") are override-redirect
    // popup menus; everything else a dialog. It belongs to the top-level client window that shows
    // its owner (the host's window for an embedded editor), not to a window manager's frame; it
    // asks for the place the control chose, and a dialog that draws its own caption bar for no
    // title bar of the manager's.
    const bool menu = IsMenuWindow(*control);
    p::NativeWindowRole role;
    role.type = menu ? p::NativeWindowType::PopupMenu : p::NativeWindowType::Dialog;
    role.transientFor =
        p::GetTopLevelClient(ownerRecord->hostParent != 0 ? ownerRecord->hostParent : ownerRecord->windowHandle);
    role.overrideRedirect = menu;
    role.undecorated = !menu && control->GetWindowKind().ownCaption;
    const YPoint place = control->GetWindowGeometry().position;
    role.x = place.x;
    role.y = place.y;
    p::SetNativeWindowRole(record.windowHandle, role);
    return true;
}

void YX11WindowSystem::Hide(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        const bool wasShown = record->shown;
        record->shown = false;
        if (keyboardGrabWindow == record->windowHandle)
            PassKeyboardGrab(record->windowHandle);
        if (record->owned && wasShown)
        {
            // Back to the window it came from, or to the window this one belongs to.
            YX11NativeWindow* const ownerRecord = OwnerRecord(control);
            const p::NativeWindow fallback =
                ownerRecord == nullptr       ? 0
                : ownerRecord->hostParent != 0 ? p::GetTopLevelClient(ownerRecord->hostParent)
                                               : ownerRecord->windowHandle;
            p::GiveNativeFocusBack(record->windowHandle, record->focusBefore, fallback);
        }
        record->focusWhenExposed = false;
        if (wasShown)
            HoldGroundUnder(*record);
        p::UnmapNativeWindow(record->windowHandle);
        p::SyncDisplay();
    }
    if (YWindows* hub = GetOwner())
    {
        const uint32_t now = X11Milliseconds();
        hub->SetClickSuppression(now, now + 100);
    }
}

void YX11WindowSystem::BringToForeground(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    p::UngrabNativePointer();
    grabWindow = 0;
    const bool takeFocus = GetGPUSettings().enablePluginKeyboardInput.load() || !record->hosted;
    if (record->hostParent != 0)
    {
        p::RaiseNativeWindow(p::GetTopLevelClient(record->hostParent), false);
        if (takeFocus)
            p::RaiseNativeWindow(record->windowHandle, true);
        return;
    }
    p::RaiseNativeWindow(record->windowHandle, takeFocus);
}

YWindowClient* YX11WindowSystem::GetForegroundControl()
{
    const p::NativeWindow focused = p::GetFocusedNativeWindow();
    return focused != 0 ? FindControlOfWindow(focused) : nullptr;
}

bool YX11WindowSystem::IsFocusWithAnotherProgram()
{
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    const p::NativeWindow focused = p::GetFocusedNativeWindow();
    if (focused == 0 || FindControlOfWindow(focused) != nullptr)
        return false;
    const p::NativeWindow top = p::GetTopLevelClient(focused);
    if (top == 0)
        return false;
    for (YX11NativeWindow* record : records)
        if (record->windowHandle == top ||
            (record->hostParent != 0 && p::GetTopLevelClient(record->hostParent) == top))
            return false;
    return true;
}

} // namespace corvale
