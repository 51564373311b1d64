#include "gui/windows/YX11WindowSystem.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "gui/YDeviceContext.h"
#include "gui/drawing/YDrawer.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YControlEvent.h"
#include "gui/windows/YCursorImage.h"
#include "gui/windows/YWindowClient.h"
#include "gui/windows/YWindows.h"
#include "module/YGuiTimer.h"
#include "module/YSharedResources.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/SystemImage.h"
#include "platform/x11/XWindowControl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace corvale
{

namespace
{

namespace p = platform;

uint32_t X11Milliseconds() noexcept { return uint32_t(p::GetMonotonicMilliseconds()); }

// Menus and the borderless popups of value controls (frame kind "menu") are override-redirect
// windows.
bool IsMenuWindow(const YWindowClient& control) noexcept
{
    const YWindowKind kind = control.GetWindowKind();
    return kind.shownAsPopup || kind.menu;
}

std::string X11Utf8(const YString& text)
{
    const YBuffer bytes = EncodeUTF8(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

YRect X11WorkArea(const p::MonitorArea& monitor)
{
    return YRect{monitor.workLeft, monitor.workTop, monitor.workRight, monitor.workBottom};
}

// The monitor nearest to the point (the one that holds it, else the closest edge).
const p::MonitorArea* X11NearestMonitor(const std::vector<p::MonitorArea>& monitors, YPoint point)
{
    const p::MonitorArea* nearest = nullptr;
    int64_t best = -1;
    for (const p::MonitorArea& monitor : monitors)
    {
        const int64_t dx = point.x < monitor.left ? monitor.left - point.x
                           : point.x > monitor.right ? point.x - monitor.right
                                                     : 0;
        const int64_t dy = point.y < monitor.top ? monitor.top - point.y
                           : point.y > monitor.bottom ? point.y - monitor.bottom
                                                      : 0;
        const int64_t distance = dx * dx + dy * dy;
        if (best < 0 || distance < best)
        {
            best = distance;
            nearest = &monitor;
        }
    }
    return nearest;
}

// Moves the window and remembers the place asked for.
void X11MoveWindow(YX11NativeWindow& record, int32_t x, int32_t y)
{
    p::MoveNativeWindow(record.windowHandle, x, y);
    record.requestedX = x;
    record.requestedY = y;
}

// The cursor font shape of each of the controls' cursor shapes 0 to 15 (13 is blank).
constexpr int32_t kX11BlankShape = 13;
constexpr p::NativeCursorShape kX11CursorShapes[16] = {
    p::NativeCursorShape::Arrow,    p::NativeCursorShape::Wait,    p::NativeCursorShape::Cross,  p::NativeCursorShape::IBeam,
    p::NativeCursorShape::Hand,     p::NativeCursorShape::No,      p::NativeCursorShape::Arrow,  p::NativeCursorShape::Arrow,
    p::NativeCursorShape::Arrow,    p::NativeCursorShape::SizeAll, p::NativeCursorShape::SizeNWSE, p::NativeCursorShape::SizeNS,
    p::NativeCursorShape::SizeWE,   p::NativeCursorShape::Arrow,   p::NativeCursorShape::Pin,    p::NativeCursorShape::Hand,
};

} // namespace

void YX11NativeWindow::Invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept
{
    if (right <= left || bottom <= top)
        return;
    if (!HasInvalidArea())
    {
        invalidLeft = left;
        invalidTop = top;
        invalidRight = right;
        invalidBottom = bottom;
        return;
    }
    invalidLeft = std::min(invalidLeft, left);
    invalidTop = std::min(invalidTop, top);
    invalidRight = std::max(invalidRight, right);
    invalidBottom = std::max(invalidBottom, bottom);
}

YX11NativeWindow::~YX11NativeWindow()
{
    if (service == nullptr)
        return;
    const int32_t index = service->records.IndexOf(this);
    if (index >= 0)
        service->records.RemoveAt(index);
    if (windowHandle != 0 && service->keyboardGrabWindow == windowHandle)
        service->PassKeyboardGrab(windowHandle);
    if (openGL)
        openGLDrawer.ReleaseContext();
    p::DestroyNativeWindow(windowHandle);
}

YX11WindowSystem::YX11WindowSystem() = default;

YX11WindowSystem::~YX11WindowSystem()
{
    for (YX11NativeWindow* record : records)
        record->service = nullptr;
    for (const ImageCursor& made : imageCursors)
        p::DestroyImageCursor(made.cursor);
    if (grabWindow != 0)
        p::UngrabNativePointer();
    if (keyboardGrabWindow != 0)
        p::ReleaseNativeKeyboard();
    if (displayAcquired)
        p::ReleaseDisplay();
}

void YX11WindowSystem::GetInfo(YNativeWindowSystemInfo& info)
{
    YNativeWindowSystem::GetInfo(info);
    info.description = YString("X11 native window-system");
}

void YX11WindowSystem::Initialize(YWindows* windows)
{
    YNativeWindowSystem::Initialize(windows);
    if (!displayAcquired)
    {
        std::string reason;
        if (!p::AcquireDisplay(&reason))
            throw YException(YString(reason.c_str()), kErrorGeneral);
        displayAcquired = true;
    }
    if (!GetGPUSettings().highDPI.load())
        return;
    // X has one scale for the whole display: every window of the process shares it.
    SetProcessDpiAwareness(1);
    SetDefaultScale(std::max(p::GetDisplayScale(), 1.0));
}

void YX11WindowSystem::GetWorkArea(YRect& area, const YPoint* point)
{
    const std::vector<p::MonitorArea> monitors = p::GetMonitors();
    const p::MonitorArea* chosen = nullptr;
    if (point != nullptr)
        chosen = X11NearestMonitor(monitors, *point);
    for (const p::MonitorArea& monitor : monitors)
    {
        if (chosen == nullptr && monitor.primary)
            chosen = &monitor;
    }
    if (chosen == nullptr && !monitors.empty())
        chosen = &monitors.front();
    area = chosen != nullptr ? X11WorkArea(*chosen) : YRect();
}

void YX11WindowSystem::GetWindowWorkArea(YRect& area, YWindowClient* control)
{
    if (Record(control) == nullptr)
    {
        GetWorkArea(area, nullptr);
        return;
    }
    YRect rectangle;
    GetWindowRectangle(rectangle, control);
    const YPoint centre{int32_t((int64_t(rectangle.left) + rectangle.right) / 2),
                        int32_t((int64_t(rectangle.top) + rectangle.bottom) / 2)};
    GetWorkArea(area, &centre);
}

YX11NativeWindow* YX11WindowSystem::Record(YWindowClient* control) const noexcept
{
    YNativeWindow* record = FindNativeWindow(control);
    if (record == nullptr || record->windowHandle == 0)
        return nullptr;
    return dynamic_cast<YX11NativeWindow*>(record);
}

YX11NativeWindow* YX11WindowSystem::TopRecord(YWindowClient* control) const noexcept
{
    if (control == nullptr)
        return nullptr;
    return Record(control->GetTopClient() != nullptr ? control->GetTopClient() : control);
}

YX11NativeWindow* YX11WindowSystem::OwnerRecord(YWindowClient* control) const noexcept
{
    YWindowClient* const owner = control->GetOwnerClient();
    return owner != nullptr && owner != control ? Record(owner) : nullptr;
}

YWindowClient* YX11WindowSystem::FindControlOfWindow(p::NativeWindow window) const noexcept
{
    for (YX11NativeWindow* record : records)
    {
        if (record->windowHandle == window)
            return record->control;
    }
    return nullptr;
}

void YX11WindowSystem::CreateNativeWindow(YWindowClient* control, const YString& title, bool taskBar, YPoint position,
                                          YPoint size, bool hosted)
{
    if (control == nullptr)
        return;
    auto* record = new YX11NativeWindow(GetDefaultScale());
    record->control = control;
    record->hosted = hosted;
    try
    {
        control->AttachObject(YNativeWindow::kNativeWindowKey, record);
    }
    catch (...)
    {
        delete record;
        throw;
    }
    const bool tryOpenGL = GetGPUSettings().enableOpenGL.load() != 0;
    p::WindowCreation creation;
    creation.x = hosted ? 0 : position.x;
    creation.y = hosted ? 0 : position.y;
    creation.width = size.x;
    creation.height = size.y;
    creation.openGLVisual = tryOpenGL;
    // Until its first paint the window shows its own panel colour, never the black of an
    // unpainted window.
    record->groundColor = control->GetGroundColor();
    creation.hasBackground = (record->groundColor >> 24) != 0;
    creation.backgroundRgb = record->groundColor & 0xFFFFFFu;
    creation.title = X11Utf8(title);
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        record->windowHandle = p::CreateNativeWindow(creation);
    }
    if (record->windowHandle == 0)
    {
        ShowWarningMessage(YString("Sorry, your system is out of resources.\n\nInformation: Could not create a window."));
        return;
    }
    records.Add(record);
    record->service = this;
    record->requestedX = creation.x;
    record->requestedY = creation.y;
    p::NativeWindowHints hints;
    hints.skipTaskbar = !taskBar;
    // No window asks to stay above other programs: a dialog stays over the window it belongs to
    // by being transient for it (PresentAsOwned).
    // Menus and the borderless popups of value controls never pass through a window manager,
    // not even their moves before they are mapped.
    hints.overrideRedirect = IsMenuWindow(*control);
    hints.acceptsFiles = true;
    p::SetNativeWindowHints(record->windowHandle, hints);
    p::SelectTouchEvents(record->windowHandle);
    if (!tryOpenGL)
        return;
    try
    {
        if (!record->openGLDrawer.Attach(record->windowHandle))
            throw YException(record->openGLDrawer.GetErrorText(), kErrorGeneral);
        // The control base finishes the drawer's state for the window and paints through it.
        control->AttachOpenGLDrawer(record->openGLDrawer);
        record->openGL = true;
    }
    catch (const YException& error)
    {
        record->openGLDrawer.ReleaseContext();
        GetGPUSettings().enableOpenGL = 0;
        YString text("Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. "
                     "Please consider buying a modern graphics card. If this occurs commonly, use software settings "
                     "to disable GPU acceleration permanently.\n\nInformation: ");
        text.Append(error.GetMessage().GetRef());
        ShowWarningMessage(text);
    }
}

void YX11WindowSystem::DestroyNativeWindow(YWindowClient* control)
{
    YNativeWindow* found = FindNativeWindow(control);
    if (found == nullptr)
        return;
    if (auto* record = dynamic_cast<YX11NativeWindow*>(found))
    {
        if (record->openGL)
            record->openGLDrawer.ReleaseContext();
        const int32_t index = records.IndexOf(record);
        if (index >= 0)
            records.RemoveAt(index);
        if (record->windowHandle != 0)
        {
            if (grabWindow == record->windowHandle)
            {
                p::UngrabNativePointer();
                grabWindow = 0;
            }
            YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
            if (keyboardGrabWindow == record->windowHandle)
                PassKeyboardGrab(record->windowHandle);
            p::DestroyNativeWindow(record->windowHandle);
            record->windowHandle = 0;
        }
        record->service = nullptr;
    }
    control->GetAttached().Remove(YNativeWindow::kNativeWindowKey);
}

void YX11WindowSystem::UpdateScaleFactor(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr || !GetGPUSettings().highDPI.load() || GetProcessDpiAwareness() == 0)
        return;
    const double scale = GetDefaultScale();
    if (std::fabs(scale - record->scale) < 1e-10)
        return;
    const double previous = record->scale;
    record->scale = scale;
    control->RescaleWindow(previous, scale);
}

void YX11WindowSystem::SetParentWindow(YWindowClient* control, YWindowClient* parent, bool attach)
{
    YX11NativeWindow* record = Record(control);
    if (!attach || record == nullptr)
        return;
    const YX11NativeWindow* parentRecord =
        parent != nullptr && parent->GetWindowKind().nativeWindow ? Record(parent) : nullptr;
    p::ReparentNativeWindow(record->windowHandle, parentRecord != nullptr ? parentRecord->windowHandle : 0, 0, 0);
    UpdateScaleFactor(control);
}

void YX11WindowSystem::EmbedInHostWindow(YWindowClient* control, p::NativeWindow host)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        // A hosted window keeps its origin at the parent's (0, 0).
        p::ReparentNativeWindow(record->windowHandle, host, 0, 0);
        p::SyncDisplay();
    }
    record->hostParent = host;
    UpdateScaleFactor(control);
}

bool YX11WindowSystem::IsVisible(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return false;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    return p::IsNativeWindowViewable(record->windowHandle);
}

bool YX11WindowSystem::IsCovered(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return false;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    return p::IsNativeWindowCovered(record->windowHandle);
}

void YX11WindowSystem::UpdateTitle(YWindowClient* control)
{
    if (YX11NativeWindow* record = Record(control))
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        p::SetNativeWindowTitle(record->windowHandle, X11Utf8(control->GetTitleText()));
    }
}

void YX11WindowSystem::SetPosition(YWindowClient* control, YPoint position)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        X11MoveWindow(*record, position.x, position.y);
    }
    control->StoreNativePosition(position);
    UpdateScaleFactor(control);
}

void YX11WindowSystem::SetWindowRectangle(YWindowClient* control, const YRect& rectangle)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    const int32_t width = int32_t(std::clamp<int64_t>(int64_t(rectangle.right) - rectangle.left + 1, 1, 32767));
    const int32_t height = int32_t(std::clamp<int64_t>(int64_t(rectangle.bottom) - rectangle.top + 1, 1, 32767));
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        if (!record->hosted)
            X11MoveWindow(*record, rectangle.left, rectangle.top);
        p::ResizeNativeWindow(record->windowHandle, width, height);
        // The window manager keeps a user's drag within the control's limits.
        const YWindowGeometry geometry = control->GetWindowGeometry();
        const YWindowKind kind = control->GetWindowKind();
        const int32_t minWidth = std::max(geometry.minimalSize.width, 0);
        const int32_t minHeight = std::max(geometry.minimalSize.height, 0);
        const int32_t maxWidth =
            geometry.maximalSize.width >= YWindowClient::kUnlimited ? 0 : geometry.maximalSize.width;
        const int32_t maxHeight =
            geometry.maximalSize.height >= YWindowClient::kUnlimited ? 0 : geometry.maximalSize.height;
        p::SetNativeWindowSizeHints(record->windowHandle, minWidth,
                                    minHeight,
                                    kind.resizableX ? maxWidth : std::max(minWidth, 0),
                                    kind.resizableY ? maxHeight : std::max(minHeight, 0));
    }
    UpdateScaleFactor(control);
}

void YX11WindowSystem::GetWindowRectangle(YRect& rectangle, YWindowClient* control)
{
    rectangle = YRect();
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (!p::GetNativeWindowGeometry(record->windowHandle, x, y, width, height))
        return;
    // A window of its own not shown yet stands where it was last asked to.
    if (!record->shown && !record->hosted && record->hostParent == 0)
    {
        x = record->requestedX;
        y = record->requestedY;
    }
    rectangle = YRect{x, y, x + width - 1, y + height - 1};
}

void YX11WindowSystem::Maximize(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr || record->maximized)
        return;
    record->maximized = true;
    GetWindowRectangle(record->restoreRectangle, control);
    YRect area;
    YWindowClient* top = control->GetTopClient();
    if (top != nullptr)
        GetWindowWorkArea(area, top);
    else
        GetWorkArea(area, nullptr);
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    X11MoveWindow(*record, area.left, area.top);
    p::ResizeNativeWindow(record->windowHandle, area.right - area.left + 1, area.bottom - area.top + 1);
}

void YX11WindowSystem::Restore(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    if (IsMinimized(control))
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        p::MapNativeWindow(record->windowHandle);
        record->maximized = false;
        return;
    }
    if (!record->maximized)
        return;
    record->maximized = false;
    const YRect saved = record->restoreRectangle;
    if (saved.IsEmpty())
        return;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    X11MoveWindow(*record, saved.left, saved.top);
    p::ResizeNativeWindow(record->windowHandle, saved.right - saved.left + 1, saved.bottom - saved.top + 1);
}

void YX11WindowSystem::Minimize(YWindowClient* control)
{
    if (YX11NativeWindow* record = Record(control))
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        p::IconifyNativeWindow(record->windowHandle);
    }
}

bool YX11WindowSystem::IsMinimized(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    return record != nullptr && p::IsNativeWindowIconified(record->windowHandle);
}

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

int32_t YX11WindowSystem::WaitTimeout() noexcept { return GetMillisecondsToNextGuiTimer(); }

int32_t YX11WindowSystem::DispatchOneMessage()
{
    if (p::RunOnePostedTask())
        return 1;
    p::WindowEvent event;
    if (p::PollWindowEvent(event))
    {
        HandleWindowEvent(event);
        return event.kind == p::WindowEventKind::Exposed ? 2 : 1;
    }
    if (GetMillisecondsToNextGuiTimer() == 0)
    {
        RunGuiTick();
        return 2;
    }
    // Paints come when no input waits: the queue is empty here.
    for (YX11NativeWindow* record : records)
    {
        if (record->HasInvalidArea())
        {
            PaintWindow(*record);
            return 2;
        }
    }
    return 0;
}

void YX11WindowSystem::QueueFollowUpFrames() noexcept
{
    for (YX11NativeWindow* record : records)
    {
        if (record->followUpFrame)
            record->Invalidate(0, 0, 0x7fff, 0x7fff);
        record->followUpFrame = false;
    }
}

void YX11WindowSystem::ProcessPendingMessages(int32_t count)
{
    lastPumpCount = 0;
    if (GetPendingMessagesGate().load() == 0)
        return;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    // The frames owed since the last pass; what this pass paints first owes its own to the next.
    QueueFollowUpFrames();
    const int32_t limit = count > 0 ? std::min(count, kPumpLimit) : kPumpLimit;
    int32_t run = 0;
    while (lastPumpCount < limit)
    {
        const int32_t kind = DispatchOneMessage();
        if (kind == 0)
            break;
        ++lastPumpCount;
        if (kind != 2)
        {
            run = 0;
            continue;
        }
        if (++run >= kPaintAndTimerRun)
            break;
    }
}

int32_t YX11WindowSystem::RunModalLoop(YWindowClient* control)
{
    while (control->GetModalResult() == 0 && !quitRequested)
    {
        // No host pass comes while a loop of ours runs: owed frames follow at once.
        QueueFollowUpFrames();
        const int32_t woken = wokenModals.IndexOf(control);
        if (woken >= 0)
        {
            wokenModals.RemoveAt(woken);
            break;
        }
        if (DispatchOneMessage() == 0)
            p::WaitForGuiWork(std::max(WaitTimeout(), -1));
    }
    return control->GetModalResult();
}

void YX11WindowSystem::EndModalLoop(YWindowClient* control, int32_t result)
{
    if (control == nullptr || control->GetModalResult() != 0)
        return;
    control->SetModalResult(result);
    // The loop sees the result once it wakes.
    if (Record(control) != nullptr)
        p::PostToGuiThread([] {});
}

void YX11WindowSystem::RunMessageLoop()
{
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    while (!quitRequested)
    {
        QueueFollowUpFrames();
        if (DispatchOneMessage() == 0)
            p::WaitForGuiWork(WaitTimeout());
    }
    quitRequested = false;
}

void YX11WindowSystem::Quit()
{
    p::PostToGuiThread([this] { quitRequested = true; });
}

void YX11WindowSystem::DrawScreenFrame(YWindowClient*, int32_t x, int32_t y, int32_t width, int32_t height)
{
    for (int32_t i = 0; i < 4; ++i)
        p::DrawFocusRectangle(x + i, y + i, x + width - i, y + height - i);
}

void YX11WindowSystem::InvalidateArea(YWindowClient* control, const YRect* nativeRectangle)
{
    YX11NativeWindow* record = TopRecord(control);
    if (record == nullptr)
        return;
    if (nativeRectangle == nullptr)
        record->Invalidate(0, 0, 0x7fff, 0x7fff);
    else
        record->Invalidate(nativeRectangle->left, nativeRectangle->top, nativeRectangle->right,
                           nativeRectangle->bottom);
}

void YX11WindowSystem::RepaintNow(YWindowClient* control)
{
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    PaintPending(control);
}

bool YX11WindowSystem::PaintPending(YWindowClient* control)
{
    YX11NativeWindow* record = TopRecord(control);
    if (record == nullptr || !record->HasInvalidArea())
        return false;
    PaintWindow(*record);
    return true;
}

void YX11WindowSystem::PaintWindowTree(YWindowClient* window, YDrawer&)
{
    // The control base paints through GetDrawer, which is the drawer of this paint.
    window->PerformPaintDispatch();
}

void YX11WindowSystem::PrimeOpenGLFrame(YX11NativeWindow& record)
{
    if (!record.openGL)
        return;
    const YSize size = record.control->GetWindowGeometry().shownSize;
    if (size.width < 1 || size.height < 1 || (size.width == record.glFrameWidth && size.height == record.glFrameHeight))
        return;
    // The driver learns a drawable's size only at a swap: a window about to be mapped swaps one
    // empty frame at its size while nothing of it shows, so that its first frame on the screen
    // is drawn whole at that size, not into a buffer of the size it was created at (which shows
    // the frame's black clearing and little else until the frame after it).
    YScopedLock guiHold(YSharedResources::Get().GetGUITimerLock());
    YScopedLock hold(GetPaintLock());
    record.glFrameWidth = size.width;
    record.glFrameHeight = size.height;
    record.openGLDrawer.BeginFrame(size.width, size.height, 1.0, 1.0);
    record.openGLDrawer.EndFrame();
}

void YX11WindowSystem::UpdateGroundColor(YX11NativeWindow& record)
{
    const uint32_t ground = record.control->GetGroundColor();
    if (ground == record.groundColor || (ground >> 24) == 0)
        return;
    record.groundColor = ground;
    p::SetNativeWindowBackground(record.windowHandle, ground & 0xFFFFFFu);
}

void YX11WindowSystem::PaintWindow(YX11NativeWindow& record)
{
    // A dialog waiting for its first exposure paints after it, once it has asked for the focus:
    // nothing of it shows before it takes the keys (a window manager may map it while the paint
    // is on its way, before its exposure reaches us).
    if (record.focusWhenExposed)
        return;
    YWindowClient* control = record.control;
    // Lock order: the GUI lock, then the paint lock.
    YScopedLock guiHold(YSharedResources::Get().GetGUITimerLock());
    YScopedLock hold(GetPaintLock());
    // What the server shows of the window before its next paint (a size step's new strip, an
    // area a closing popup uncovers) follows the look it paints in now.
    UpdateGroundColor(record);
    int32_t left = record.invalidLeft, top = record.invalidTop;
    int32_t right = record.invalidRight, bottom = record.invalidBottom;
    record.invalidLeft = record.invalidTop = record.invalidRight = record.invalidBottom = 0;
    if ((right <= left || bottom <= top) && GetDocumentationExportMode() == 0)
        return;
    const YSize paintSize = control->GetWindowGeometry().shownSize;
    if (paintSize.width < 1 || paintSize.height < 1)
        return;
    if (record.openGL)
    {
        // The driver learns a drawable's new size only at the swap: the first frame at a new
        // size (the first of all, of a window sized after its context was made) may not reach
        // the window, so one more follows it: at once for our own windows, at the host's next
        // idle pass for an editor in the host's window, whose first paint then stays one frame.
        const bool resized = paintSize.width != record.glFrameWidth || paintSize.height != record.glFrameHeight;
        record.glFrameWidth = paintSize.width;
        record.glFrameHeight = paintSize.height;
        if (resized && record.hosted)
            record.followUpFrame = true;
        else if (resized)
            record.Invalidate(0, 0, paintSize.width, paintSize.height);
        // Every frame is drawn whole.
        record.openGLDrawer.BeginFrame(paintSize.width, paintSize.height, 1.0, 1.0);
        // A new or resized off-screen frame holds nothing of the last one: the whole window
        // paints into it.
        if (record.openGLDrawer.NeedsFullRepaint())
        {
            control->MarkAllDirty();
            record.openGLDrawer.ClearFullRepaint();
        }
        PaintWindowTree(control, record.openGLDrawer);
        record.openGLDrawer.EndFrame();
        return;
    }
    YBitmap& buffer = record.backBuffer;
    if (buffer.GetWidth() != paintSize.width || buffer.GetHeight() != paintSize.height)
    {
        buffer.CreateSystemBitmap(paintSize.width, paintSize.height);
        record.softwareDrawer.target = &buffer;
        // The back buffer keeps the last frame, so later paints repaint only the dirty
        // rectangles of the controls that changed (a moving knob repaints the knob and its
        // value text, not the whole skin). A new buffer holds nothing yet: the whole window
        // paints.
        control->RepaintAfterLostPicture();
        left = top = 0;
        right = paintSize.width;
        bottom = paintSize.height;
    }
    if (right <= left || bottom <= top)
    {
        left = top = 0;
        right = paintSize.width;
        bottom = paintSize.height;
    }
    record.softwareDrawer.SetClipRect(YRect{0, 0, paintSize.width - 1, paintSize.height - 1});
    PaintWindowTree(control, record.softwareDrawer);
    left = std::clamp(left, 0, paintSize.width);
    top = std::clamp(top, 0, paintSize.height);
    right = std::clamp(right, 0, paintSize.width);
    bottom = std::clamp(bottom, 0, paintSize.height);
    YDeviceContext window(record.windowHandle);
    YDeviceContext memory;
    memory.CreateCompatible(window);
    YSystemBitmap* image = buffer.GetSystemBitmap();
    if (image == nullptr)
        return;
    memory.SelectObject(*image);
    record.paintDeviceContext = &memory;
    window.BitBlt(left, top, right - left, bottom - top, memory, left, top, 0x00CC0020);
    memory.RestoreObject(*image);
    record.paintDeviceContext = nullptr;
}

YDrawer* YX11WindowSystem::GetDrawer(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return nullptr;
    YDrawer* drawer = record->openGL ? static_cast<YDrawer*>(&record->openGLDrawer) : &record->softwareDrawer;
    drawer->SetClipRect(YRect{0, 0, drawer->GetWidth() - 1, drawer->GetHeight() - 1});
    return drawer;
}

bool YX11WindowSystem::TakeScreenshot(YWindowClient* control, YBitmap& bitmap)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return false;
    for (int32_t i = 0; i < 2; ++i)
    {
        InvalidateArea(control, nullptr);
        PaintPending(control);
    }
    if (record->openGL)
        return record->openGLDrawer.GetScreenShot(bitmap) != 0;
    // Nothing was read when the window never painted (no back buffer yet).
    if (record->backBuffer.GetWidth() < 1 || record->backBuffer.GetHeight() < 1)
        return false;
    bitmap.CopyFrom(record->backBuffer);
    bitmap.SetAlpha(255);
    return true;
}

void YX11WindowSystem::CaptureMouse(YWindowClient* control, bool capture)
{
    YX11NativeWindow* record = Record(control);
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    if (capture && record != nullptr)
    {
        if (p::GrabNativePointer(record->windowHandle))
            grabWindow = record->windowHandle;
        return;
    }
    if (!capture)
    {
        p::UngrabNativePointer();
        grabWindow = 0;
    }
}

void YX11WindowSystem::SetMouseCursor(YWindowClient* control, YCursorImage* image, int32_t shape)
{
    YX11NativeWindow* record = TopRecord(control);
    if (record == nullptr)
        return;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    if (UsesSystemCursors() && shape >= 0 && shape < 16)
    {
        const p::NativeCursor cursor =
            shape == kX11BlankShape ? p::GetBlankCursor() : p::GetShapeCursor(kX11CursorShapes[shape]);
        if (cursor != record->cursor)
        {
            p::SetNativeWindowCursor(record->windowHandle, cursor);
            record->cursor = cursor;
        }
        return;
    }
    // Every other shape, and every shape without the system cursors: the style's picture.
    const unsigned long cursor = GetImageCursor(image);
    if (cursor != 0 && cursor != record->cursor)
    {
        p::SetNativeWindowCursor(record->windowHandle, cursor);
        record->cursor = cursor;
    }
}

unsigned long YX11WindowSystem::GetImageCursor(YCursorImage* image)
{
    auto* styleCursor = dynamic_cast<YStyleCursor*>(image);
    if (styleCursor == nullptr || styleCursor->image == nullptr || styleCursor->image->IsEmpty())
        return 0;
    const YBitmap& picture = *styleCursor->image;
    const int32_t width = picture.GetWidth();
    const int32_t height = picture.GetHeight();
    for (const ImageCursor& made : imageCursors)
        if (made.picture == &picture && made.width == width && made.height == height)
            return made.cursor;
    // The picture is drawn for its display divisor: at the display's scale the cursor is the
    // picture's size times scale / divisor, each pixel the mean of the block it covers.
    const double divisor = std::max<int32_t>(picture.GetDisplayDivisor(), 1);
    const double factor = std::clamp(GetDefaultScale() / divisor, 0.0625, 1.0);
    const int32_t w = std::max(1, int32_t(std::lround(width * factor)));
    const int32_t h = std::max(1, int32_t(std::lround(height * factor)));
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    const uint32_t* source = picture.GetPixels();
    const int32_t threshold = styleCursor->maskAlphaThreshold;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const int32_t x0 = x * width / w, x1 = std::max(x0 + 1, (x + 1) * width / w);
            const int32_t y0 = y * height / h, y1 = std::max(y0 + 1, (y + 1) * height / h);
            // Premultiplied sums, so that transparent pixels add no colour.
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int32_t sy = y0; sy < y1; ++sy)
                for (int32_t sx = x0; sx < x1; ++sx)
                {
                    const uint32_t c = source[size_t(sy) * size_t(width) + size_t(sx)];
                    const uint32_t a = c >> 24;
                    sum[0] += a;
                    sum[1] += ((c >> 16) & 0xFFu) * a / 255u;
                    sum[2] += ((c >> 8) & 0xFFu) * a / 255u;
                    sum[3] += (c & 0xFFu) * a / 255u;
                }
            const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
            const uint32_t a = sum[0] / n;
            // Below the picture's threshold a pixel is transparent, as the style asks.
            pixels[size_t(y) * size_t(w) + size_t(x)] =
                int32_t(a) < threshold ? 0u : a << 24 | (sum[1] / n) << 16 | (sum[2] / n) << 8 | (sum[3] / n);
        }
    const unsigned long cursor =
        p::CreateImageCursor(pixels.data(), w, h, int32_t(std::lround(styleCursor->hotSpotX * double(w) / width)),
                             int32_t(std::lround(styleCursor->hotSpotY * double(h) / height)));
    if (cursor != 0)
        imageCursors.push_back(ImageCursor{&picture, width, height, cursor});
    return cursor;
}

void YX11WindowSystem::GetPointerScreenPosition(YPoint& point)
{
    point = YPoint();
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    int32_t windowX = 0, windowY = 0;
    p::QueryNativePointer(0, point.x, point.y, windowX, windowY);
}

void YX11WindowSystem::GetPointerPosition(YPoint& point, YWindowClient* control)
{
    point = YPoint();
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    if (currentEvent != nullptr && currentEvent->window == record->windowHandle)
    {
        point = YPoint{currentEvent->x, currentEvent->y};
        return;
    }
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    int32_t rootX = 0, rootY = 0;
    p::QueryNativePointer(record->windowHandle, rootX, rootY, point.x, point.y);
}

bool YX11WindowSystem::SetPointerPosition(YWindowClient* control, YPoint point)
{
    if (!pointerWarpingAllowed)
        return false;
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return true;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    int32_t rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    if (p::QueryNativePointer(record->windowHandle, rootX, rootY, windowX, windowY) && windowX == point.x &&
        windowY == point.y)
        return true;
    p::WarpNativePointer(record->windowHandle, point.x, point.y);
    p::DiscardMotionEvents(record->windowHandle);
    return true;
}

void YX11WindowSystem::GetInputFlags(uint8_t& flags)
{
    if (currentEvent != nullptr)
    {
        flags = ModifiersOfState(currentState);
        return;
    }
    flags = 0;
    int32_t rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    uint32_t mask = 0;
    if (p::QueryNativePointer(0, rootX, rootY, windowX, windowY, &mask))
        flags = ModifiersOfState(mask);
}

// --- Input ---------------------------------------------------------------------------------------

int32_t YX11WindowSystem::DispatchInput(YWindowClient* window, YControlEvent& input)
{
    if (window == nullptr)
        return 0;
    const bool mouse = input.kind >= YControlEvent::kLeftDown && input.kind <= YControlEvent::kWheel;
    if (mouse)
    {
        if (!window->AcceptsInputUnderModal())
        {
            window->UpdateMouseCursor();
            return 0;
        }
        // A window without the focus takes presses (and anything on a popup) after coming to
        // the front; moves, releases and the wheel only update its cursor.
        const YWindowKind kind = window->GetWindowKind();
        const bool hosted = kind.hosted;
        if (!kind.hasSystemFocus &&
            (GetGPUSettings().enablePluginKeyboardInput.load() || !hosted))
        {
            const bool press = input.kind <= YControlEvent::kMiddleDown ||
                               (input.kind >= YControlEvent::kLeftDoubleClick &&
                                input.kind <= YControlEvent::kMiddleDoubleClick);
            if (!press && !kind.shownAsPopup)
            {
                window->UpdateMouseCursor();
                return 0;
            }
            window->BringToFront();
        }
    }
    return window->DispatchEvent(input);
}

bool YX11WindowSystem::DeliverDroppedFiles(YWindowClient* window, const YStringArray& paths, YPoint point)
{
    return window->AcceptDroppedFilesAt(paths, point);
}

bool YX11WindowSystem::IsInsideClickSuppression() noexcept
{
    YWindows* hub = GetOwner();
    if (hub == nullptr || hub->GetClickSuppressionEnd() == 0)
        return false;
    const uint32_t now = X11Milliseconds();
    if (int32_t(now - hub->GetClickSuppressionEnd()) < 0 && int32_t(now - hub->GetClickSuppressionStart()) >= 0)
        return true;
    hub->SetClickSuppression(hub->GetClickSuppressionStart(), 0);
    return false;
}

int32_t YX11WindowSystem::DispatchMouse(YX11NativeWindow& record, int32_t type, int32_t x, int32_t y,
                                        uint8_t modifiers, int32_t value)
{
    if (!IsMouseInputEnabled())
        return 0;
    // The suppression swallows presses; a release still reaches the control that took its
    // press (the press that closed a popup), or that control would keep the capture.
    const bool release = type >= YControlEvent::kLeftUp && type <= YControlEvent::kMiddleUp;
    if (type != YControlEvent::kMouseMove && !release && IsInsideClickSuppression())
        return 1;
    YControlEvent input;
    record.control->AddressEvent(input);
    input.kind = type;
    input.position = YPoint{x, y};
    input.modifiers = modifiers;
    input.wheel = value;
    return DispatchInput(record.control, input);
}

void YX11WindowSystem::HandleButton(YX11NativeWindow& record, const p::WindowEvent& event)
{
    // X buttons 1, 2, 3 are left, middle, right; the types count left, right, middle.
    static constexpr int32_t kButtonOffsets[4] = {0, 0, 2, 1};
    if (event.button < 1 || event.button > 3)
        return;
    const int32_t offset = kButtonOffsets[event.button];
    const uint8_t modifiers = ModifiersOfState(currentState);
    if (event.kind == p::WindowEventKind::ButtonUp)
    {
        DispatchMouse(record, YControlEvent::kLeftUp + offset, event.x, event.y, modifiers, 0);
        return;
    }
    if (record.doubleClicks.Press(event.button, event.x, event.y, event.time))
    {
        if (DispatchMouse(record, YControlEvent::kLeftDoubleClick + offset, event.x, event.y, modifiers, 0) != 0)
            return;
    }
    DispatchMouse(record, YControlEvent::kLeftDown + offset, event.x, event.y, modifiers, 0);
}

void YX11WindowSystem::HandleKey(YX11NativeWindow& record, const p::WindowEvent& event)
{
    if (!IsKeyboardInputEnabled())
        return;
    YControlEvent input;
    record.control->AddressEvent(input);
    input.kind = event.kind == p::WindowEventKind::KeyDown ? YControlEvent::kKeyDown : YControlEvent::kKeyUp;
    input.position = YPoint{event.x, event.y};
    input.modifiers = ModifiersOfState(event.modifiers);
    input.key = event.virtualKey;
    int32_t result = DispatchInput(record.control, input);
    if (event.kind == p::WindowEventKind::KeyDown && event.character != 0)
    {
        YControlEvent character = input;
        character.kind = YControlEvent::kCharacter;
        character.key = 0;
        character.character = uint16_t(event.character);
        result = DispatchInput(record.control, character) != 0 ? 1 : result;
    }
    if (result != 0 || !record.hosted || record.hostParent == 0 ||
        !GetGPUSettings().forwardPluginKeyboardInput.load())
        return;
    // Nobody used the key: the host's own window gets it.
    const p::NativeWindow target = p::GetTopLevelClient(record.hostParent);
    if (target != 0 && target != record.windowHandle)
        p::SendWindowEvent(target, event);
}

void YX11WindowSystem::HandleWindowEvent(const p::WindowEvent& event)
{
    YWindowClient* control = FindControlOfWindow(event.window);
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    // An exposed area waits for the next paint even when the event is refused below.
    if (event.kind == p::WindowEventKind::Exposed && record->focusWhenExposed)
    {
        record->focusWhenExposed = false;
        record->focusClaimStart = X11Milliseconds();
        ClaimFocus(*record);
    }
    if (event.kind == p::WindowEventKind::Exposed)
        record->Invalidate(event.x, event.y, event.x + event.width, event.y + event.height);
    // The GUI lock for the whole event, as the timer's tick holds it for a whole tick; the check
    // refuses events while another thread is inside the window system.
    YScopedLock guiHold(YSharedResources::Get().GetGUITimerLock());
    try
    {
        YMessageLoopGuard check(*this, YMessageLoopGuard::Mode::Check);
    }
    catch (const YException&)
    {
        return;
    }
    GuardedCall("YWindowProc (messages)", [&] { HandleGuardedEvent(*record, control, event); });
}

bool YX11WindowSystem::IsCurrentNativeSize(YX11NativeWindow& record, int32_t width, int32_t height)
{
    int32_t x = 0, y = 0, currentWidth = 0, currentHeight = 0;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    if (!p::GetNativeWindowGeometry(record.windowHandle, x, y, currentWidth, currentHeight))
        return true;
    return currentWidth == width && currentHeight == height;
}

void YX11WindowSystem::HandleGuardedEvent(YX11NativeWindow& native, YWindowClient* control, const p::WindowEvent& event)
{
    YX11NativeWindow* record = &native;
    struct CurrentEvent
    {
        const p::WindowEvent*& slot;
        const p::WindowEvent* previous;
        ~CurrentEvent() { slot = previous; }
    } current{currentEvent, currentEvent};
    if (event.kind >= p::WindowEventKind::ButtonDown && event.kind <= p::WindowEventKind::KeyUp)
    {
        currentEvent = &event;
        // The state of a button event is the one before it: the button itself changes with it.
        currentState = event.modifiers;
        if (event.kind == p::WindowEventKind::ButtonDown && event.button >= 1 && event.button <= 3)
            currentState |= 0x100u << (event.button - 1);
        else if (event.kind == p::WindowEventKind::ButtonUp && event.button >= 1 && event.button <= 3)
            currentState &= ~(0x100u << (event.button - 1));
    }
    switch (event.kind)
    {
    case p::WindowEventKind::ButtonDown:
    case p::WindowEventKind::ButtonUp:
        HandleButton(*record, event);
        break;
    case p::WindowEventKind::Wheel:
        if (event.wheelSteps != 0)
            DispatchMouse(*record, YControlEvent::kWheel, event.x, event.y, ModifiersOfState(event.modifiers),
                          event.wheelSteps * kWheelNotch);
        break;
    case p::WindowEventKind::Motion:
        DispatchMouse(*record, YControlEvent::kMouseMove, event.x, event.y, ModifiersOfState(event.modifiers), 0);
        break;
    case p::WindowEventKind::KeyDown:
    case p::WindowEventKind::KeyUp:
        HandleKey(*record, event);
        break;
    case p::WindowEventKind::FocusGained:
    case p::WindowEventKind::FocusLost:
    {
        const bool gained = event.kind == p::WindowEventKind::FocusGained;
        // A loss after which the server still gives the window the focus is none (the focus
        // given away and back before the loss is read): a popup that closes on focus loss stays
        // open. A popup or dialog that has just opened keeps a loss to the host's window or to
        // none, taking the focus back: under a window manager it is the manager finishing the
        // click that opened it (focusing the host's window) or its own late focus handling,
        // which would leave the popup's keys to the host (or close a popup that closes on focus
        // loss). A loss to another program, or to another window of ours, stands.
        const p::NativeWindow focused = gained ? 0 : p::GetFocusedNativeWindow();
        if (!gained && focused == record->windowHandle)
            break;
        const YWindowClient* other = gained ? nullptr : FindControlOfWindow(focused);
        if (!gained && IsFocusClaimed(*record) && other == nullptr && ClaimFocus(*record))
            break;
        YControlEvent input;
        control->AddressEvent(input);
        input.kind = YControlEvent::kWindowFocus;
        input.sender = gained ? 1 : 0;
        if (!gained)
            input.other = other != nullptr ? other->GetEventIdentity() : 0;
        DispatchInput(control, input);
        break;
    }
    case p::WindowEventKind::Leave:
        if (IsMouseInputEnabled())
            control->MouseLeave();
        break;
    case p::WindowEventKind::Exposed:
        // What the server lost must be drawn again, not only copied from the back buffer: a
        // window painted while it was still unmapped (or never) holds nothing there yet.
        control->AddDirtyRect(YRect{event.x, event.y, event.x + event.width - 1, event.y + event.height - 1});
        break;
    case p::WindowEventKind::Configure:
        // A size the window no longer has is a stale event (one made before our later resizes
        // reached the server): adopting it would ask for that size again, and each answer would
        // undo the next request, a resize ping-pong in which no frame ever reaches the window.
        if ((event.width != record->configuredWidth || event.height != record->configuredHeight) &&
            IsCurrentNativeSize(*record, event.width, event.height))
        {
            record->configuredWidth = event.width;
            record->configuredHeight = event.height;
            const YSize current = control->GetWindowGeometry().size;
            if (current.width != event.width || current.height != event.height)
                control->AdoptNativeSize(YSize{event.width, event.height});
        }
        // The place of a shown window of its own is its client area's on the screen: under a
        // window manager the event's is its place in the manager's frame. One not shown yet
        // stays where the control asked (an older move may be reported meanwhile).
        if (!record->hosted && record->hostParent == 0 && record->shown)
        {
            int32_t x = 0, y = 0, width = 0, height = 0;
            YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
            if (p::GetNativeWindowGeometry(record->windowHandle, x, y, width, height))
                control->StoreNativePosition(YPoint{x, y});
        }
        UpdateScaleFactor(control);
        break;
    case p::WindowEventKind::Close:
        if (control->GetWindowKind().modalLoop)
            p::PostToGuiThread([this, control] { wokenModals.Add(control); });
        else
            control->CancelOwnedWindows();
        break;
    case p::WindowEventKind::Drop:
    {
        const YStringArray paths = DecodeDroppedUriList(event.text);
        if (paths.Count() == 0)
            break;
        int32_t screenX = 0, screenY = 0;
        p::WindowPointToScreen(record->windowHandle, 0, 0, screenX, screenY);
        DeliverDroppedFiles(control, paths, YPoint{event.rootX - screenX, event.rootY - screenY});
        break;
    }
    case p::WindowEventKind::TouchDown:
    case p::WindowEventKind::TouchUpdate:
    case p::WindowEventKind::TouchUp:
    {
        YTouchRecord touch;
        touch.kind = event.kind == p::WindowEventKind::TouchDown     ? YTouchRecord::Kind::Down
                     : event.kind == p::WindowEventKind::TouchUpdate ? YTouchRecord::Kind::Update
                                                                     : YTouchRecord::Kind::Up;
        touch.pointer = event.touchId;
        touch.position = YPoint{event.x, event.y};
        touch.milliseconds = event.time;
        HandleTouch(control, touch);
        break;
    }
    default:
        break;
    }
}

int32_t YX11WindowSystem::HandleTouch(YWindowClient* window, const YTouchRecord& record)
{
    YX11NativeWindow* native = Record(window);
    if (native == nullptr)
        return 0;
    return HandleTouchRecord(*native, window, record, *this);
}

YWindowClient* YX11WindowSystem::FindTouchControl(YWindowClient* window, YPoint point)
{
    YWindowClient* control = window->FindClientAt(point);
    return control != nullptr ? control : window;
}

int32_t YX11WindowSystem::SendTouchEvent(YWindowClient* control, YControlEvent& event, bool forward)
{
    // Touch goes straight to the control under the finger, not through the window's dispatcher.
    control->AddressEvent(event);
    return control->ProcessEvent(event, forward);
}

uint8_t YX11WindowSystem::GetTouchKeyState()
{
    uint8_t flags = 0;
    GetInputFlags(flags);
    return flags;
}

double YX11WindowSystem::GetTouchDistanceScale(YWindowClient* window)
{
    // The gesture distances scale as the window's style scales its sizes.
    const double lookScale = window->GetLookScale();
    return lookScale != 0.0 ? lookScale : GetScaleFactor(window);
}

void YX11WindowSystem::WarpToTouch(YWindowClient* window, YPoint point)
{
    window->WarpCursor(point, window->GetCursorPos(), false);
}

bool YX11WindowSystem::IsTouchSuppressed() { return IsInsideClickSuppression(); }

void YX11WindowSystem::SetTouchWarping(bool allowed) { pointerWarpingAllowed = allowed; }

} // namespace corvale
