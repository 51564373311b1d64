// The X11 window service's windows: the connection and the display scale, the window records,
// creating, reparenting, embedding and destroying native windows, their titles and visibility.
// The rest of the service is split by concern: placement, focus, events, painting and pointer.

#include "gui/windows/YX11WindowSystem.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindowClient.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/XWindowControl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace corvale
{

namespace
{

namespace p = platform;

// The length is passed explicitly because the string is built from the buffer's raw bytes. The
// result owns its own copy, so it stays valid after the buffer goes at the end of the function.
std::string X11Utf8(const YString& text)
{
    const YBuffer bytes = EncodeUTF8(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

} // namespace

// Keeps one bounding rectangle, not a list of areas: (0, 0, 10, 10) followed by (50, 50, 60, 60)
// gives (0, 0, 60, 60), the gap between them included. An empty or inverted rectangle changes
// nothing.
void YX11NativeWindow::Invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept
{
    if (right <= left || bottom <= top)
        return;
    // An empty stored area is replaced, not united. Its corners are still 0 at the start, so
    // uniting it with (40, 30, 80, 60) would stretch the result back to the origin.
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

// With no service set there is nothing to undo: the window was never made, DestroyNativeWindow has
// done this work already, or the service is gone. After ForgetDestroyedWindow the service is still
// set while the record is unlisted and its handle is 0, hence the tests of the index and the
// handle.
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
    // Records belong to their controls and can outlive the service. Clearing the pointer makes
    // their destructors return at once instead of reaching into a destroyed service.
    for (YX11NativeWindow* record : records)
        record->service = nullptr;
    for (const ImageCursor& made : imageCursors)
        p::DestroyImageCursor(made.cursor);
    if (grabWindow != 0)
        p::UngrabNativePointer();
    if (keyboardGrabWindow != 0)
        p::ReleaseNativeKeyboard();
    // Comes last, as the cursors and grabs above still need the connection. A service whose
    // Initialize threw took no reference and so gives none back.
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
    // A repeated call keeps the one reference that the destructor gives back; the flag is set only
    // after success.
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
    // A display scale below 1 is raised to 1: 0.75 becomes 1.0, while 1.5 stays.
    SetDefaultScale(std::max(p::GetDisplayScale(), 1.0));
}

// The cast keeps the low 32 bits, so the value wraps after about 49.7 days. Unsigned differences
// stay right across the wrap: 5 - 4294967290 is 11.
uint32_t YX11WindowSystem::X11Milliseconds() noexcept { return uint32_t(p::GetMonotonicMilliseconds()); }

bool YX11WindowSystem::IsMenuWindow(const YWindowClient& control) noexcept
{
    const YWindowKind kind = control.GetWindowKind();
    return kind.shownAsPopup || kind.menu;
}

// Answers null for a control without a record, for a record whose window could not be made or was
// destroyed by the server, and for a record of another class. Callers need only this one test
// before using the handle.
YX11NativeWindow* YX11WindowSystem::Record(YWindowClient* control) const noexcept
{
    YNativeWindow* record = FindNativeWindow(control);
    if (record == nullptr || record->windowHandle == 0)
        return nullptr;
    return dynamic_cast<YX11NativeWindow*>(record);
}

// A control without a top client stands for itself.
YX11NativeWindow* YX11WindowSystem::TopRecord(YWindowClient* control) const noexcept
{
    if (control == nullptr)
        return nullptr;
    return Record(control->GetTopClient() != nullptr ? control->GetTopClient() : control);
}

// A control that is its own owner counts as having none. Unlike in TopRecord, the control must not
// be null.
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

// Works in stages that fail differently. If attaching throws, the record is deleted and the
// exception passed on. If the window cannot be made, the record stays attached with handle 0,
// unlisted and without a service, so Record answers null for it. If OpenGL fails, the window stays
// and is painted by software.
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
        // Once this succeeds the control holds the record, and nothing below may delete it.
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
    // The top byte of the colour decides whether there is a background at all: 0xFF202530 gives
    // one of 0x202530, 0x00202530 gives none.
    creation.hasBackground = (record->groundColor >> 24) != 0;
    creation.backgroundRgb = record->groundColor & 0xFFFFFFu;
    creation.title = X11Utf8(title);
    {
        // The inner scope ends the guard before the warning below can be shown.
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
    // The setting was read once, before the window was made, so the visual chosen then and the
    // drawer attached here agree even if the setting changes in between.
    if (!tryOpenGL)
        return;
    try
    {
        if (!record->openGLDrawer.Attach(record->windowHandle))
            throw YException(record->openGLDrawer.GetErrorText(), kErrorGeneral);
        // The control base finishes the drawer's state for the window and paints through it.
        control->AttachOpenGLDrawer(record->openGLDrawer);
        // Set last, so an exception from either step above leaves the record on the software path.
        record->openGL = true;
    }
    catch (const YException& error)
    {
        record->openGLDrawer.ReleaseContext();
        // This switches OpenGL off for windows created later too; records that already paint
        // through it keep their flag.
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
        // The context goes before the window it was attached to.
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
            // Must come before the window is destroyed, while it still covers the windows beneath
            // it.
            if (record->shown)
                HoldGroundUnder(*record);
            p::DestroyNativeWindow(record->windowHandle);
            record->windowHandle = 0;
        }
        // With the handle and the service cleared, the record's destructor does not repeat this
        // work when the control lets go of the record below.
        record->service = nullptr;
    }
    control->GetAttached().Remove(YNativeWindow::kNativeWindowKey);
}

// Only bookkeeping for the window itself: no destroy or pointer ungrab request is sent for a
// handle that no longer exists. The handle is copied first because the grab tests need it after
// the field is cleared. The record stays attached to its control, and a second call stops at
// handle 0.
void YX11WindowSystem::ForgetDestroyedWindow(YX11NativeWindow& record)
{
    const p::NativeWindow handle = record.windowHandle;
    const int32_t index = records.IndexOf(&record);
    if (index >= 0)
        records.RemoveAt(index);
    record.windowHandle = 0;
    record.shown = false;
    if (handle == 0)
        return;
    if (grabWindow == handle)
        grabWindow = 0;
    if (keyboardGrabWindow == handle)
        PassKeyboardGrab(handle);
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
    // Stored before the control rescales, so a nested call finds no difference and returns. Going
    // from 1.0 to 1.5 calls RescaleWindow(1.0, 1.5).
    record->scale = scale;
    control->RescaleWindow(previous, scale);
}

void YX11WindowSystem::SetParentWindow(YWindowClient* control, YWindowClient* parent, bool attach)
{
    YX11NativeWindow* record = Record(control);
    if (!attach || record == nullptr)
        return;
    // A null parent, one that is not a native window and one without a live record all lead to
    // parent handle 0.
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
        // The guard covers the reparenting and the sync, and ends before UpdateScaleFactor can
        // call into the control.
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        // A hosted window keeps its origin at the parent's (0, 0).
        p::ReparentNativeWindow(record->windowHandle, host, 0, 0);
        p::SyncDisplay();
    }
    record->hostParent = host;
    UpdateScaleFactor(control);
}

// Asks the platform layer about the window instead of relying on the record's shown flag; without
// a live window the answer is false.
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

// Sends the control's current title; without a live window nothing is sent.
void YX11WindowSystem::UpdateTitle(YWindowClient* control)
{
    if (YX11NativeWindow* record = Record(control))
    {
        YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
        p::SetNativeWindowTitle(record->windowHandle, X11Utf8(control->GetTitleText()));
    }
}

} // namespace corvale
