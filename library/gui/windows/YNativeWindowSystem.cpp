#include "gui/windows/YNativeWindowSystem.h"

#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindowClient.h"
#include "platform/Sync.h"

#include <cstdint>

namespace corvale
{

YNativeWindow::~YNativeWindow() = default;

YMessageLoopGuard::YMessageLoopGuard(YNativeWindowSystem& owner, Mode mode) : system(owner)
{
    YScopedLock hold(system.counterLock);
    const uint64_t thread = platform::GetCurrentThreadId();
    if (mode == Mode::Check)
    {
        if (system.messageLoopCounter > 0 && system.messageLoopThread != thread)
            throw YException(YString::Literal("MessageLoopCounter not available."), kErrorGeneral);
        return;
    }
    ++system.messageLoopCounter;
    system.messageLoopThread = thread;
    entered = true;
}

YMessageLoopGuard::~YMessageLoopGuard()
{
    if (!entered)
        return;
    system.counterLock.Lock(true, true, false);
    --system.messageLoopCounter;
    system.counterLock.Unlock(true);
}

YNativeWindowSystem::YNativeWindowSystem()
{
    // No touch digitizer is known to this service.
    multiTouchDigitizer = false;
}

YNativeWindowSystem::~YNativeWindowSystem() = default;

YNativeWindow* YNativeWindowSystem::FindNativeWindow(YWindowClient* control) noexcept
{
    if (control == nullptr)
        return nullptr;
    return dynamic_cast<YNativeWindow*>(control->GetAttached().GetObject(YNativeWindow::kNativeWindowKey));
}

int32_t YNativeWindowSystem::GetMessageLoopCounter()
{
    YScopedLock hold(counterLock);
    return messageLoopCounter;
}

void YNativeWindowSystem::GetKind(int32_t& kind) { kind = kServiceKind; }

void YNativeWindowSystem::GetInfo(YNativeWindowSystemInfo& info)
{
    info.version = 0;
    info.description = YString("Win32 native window-system");
    info.author = YString("Quenfold GUI framework");
}

void YNativeWindowSystem::Initialize(YWindows* windows)
{
    owner = windows;
    guiThread = platform::GetCurrentThreadId();
    // One class per service object, so that two services in one process never share a class.
    className = YString("YWindow");
    className.Append(YString::FromInteger(int64_t(reinterpret_cast<uintptr_t>(this)), 16, 16, u'0').GetRef());
    systemCursors = true;
    if (!GetGPUSettings().highDPI.load())
        return;
    // No DPI query is available here: the process counts as unaware and every scale stays 1.0.
    processDpiAwareness = 0;
}

void YNativeWindowSystem::GetWindowWorkArea(YRect& area, YWindowClient* control)
{
    if (FindNativeWindow(control) == nullptr)
    {
        GetWorkArea(area, nullptr);
        return;
    }
    area = YRect();
}

void YNativeWindowSystem::GetWorkArea(YRect& area, const YPoint*) { area = YRect(); }

void YNativeWindowSystem::EnableInput(bool mouse, bool keyboard)
{
    mouseInputEnabled = mouse;
    keyboardInputEnabled = keyboard;
}

void YNativeWindowSystem::CreateNativeWindow(YWindowClient*, const YString&, bool, YPoint, YPoint, bool) {}

void YNativeWindowSystem::DestroyNativeWindow(YWindowClient*) {}

void YNativeWindowSystem::NotifyWindowChanged(YWindowClient* control) { UpdateScaleFactor(control); }

double YNativeWindowSystem::GetScaleFactor(YWindowClient* control)
{
    if (GetGPUSettings().highDPI.load() && processDpiAwareness != 0)
    {
        if (const YNativeWindow* record = FindNativeWindow(control))
            return record->scale;
    }
    return defaultScale;
}

double YNativeWindowSystem::GetUnitScale() { return 1.0; }

void YNativeWindowSystem::UpdateScaleFactor(YWindowClient*) {}

void YNativeWindowSystem::Reserved13() {}

void YNativeWindowSystem::SetParentWindow(YWindowClient*, YWindowClient*, bool) {}

void YNativeWindowSystem::EmbedInHostWindow(YWindowClient*, platform::NativeWindow) {}

platform::NativeWindow YNativeWindowSystem::GetNativeHandle(YWindowClient* control)
{
    const YNativeWindow* record = FindNativeWindow(control);
    return record != nullptr ? record->windowHandle : 0;
}

int32_t YNativeWindowSystem::Reserved17() { return 0; }

bool YNativeWindowSystem::IsVisible(YWindowClient*) { return false; }

void YNativeWindowSystem::UpdateTitle(YWindowClient*) {}

void YNativeWindowSystem::SetPosition(YWindowClient*, YPoint) {}

void YNativeWindowSystem::SetWindowRectangle(YWindowClient*, const YRect&) {}

void YNativeWindowSystem::GetWindowRectangle(YRect& rectangle, YWindowClient*) { rectangle = YRect(); }

int32_t YNativeWindowSystem::Reserved23() { return 0; }

void YNativeWindowSystem::Maximize(YWindowClient*) {}

void YNativeWindowSystem::Restore(YWindowClient*) {}

void YNativeWindowSystem::Minimize(YWindowClient*) {}

bool YNativeWindowSystem::IsMaximized(YWindowClient* control)
{
    const YNativeWindow* record = FindNativeWindow(control);
    return record != nullptr && record->windowHandle != 0 && record->maximized;
}

bool YNativeWindowSystem::IsMinimized(YWindowClient*) { return false; }

void YNativeWindowSystem::Show(YWindowClient*) {}

void YNativeWindowSystem::Hide(YWindowClient*) {}

void YNativeWindowSystem::BringToForeground(YWindowClient*) {}

YWindowClient* YNativeWindowSystem::GetForegroundControl() { return nullptr; }
bool YNativeWindowSystem::IsFocusWithAnotherProgram() { return false; }

void YNativeWindowSystem::ProcessPendingMessages(int32_t) {}

int32_t YNativeWindowSystem::RunModalLoop(YWindowClient*) { return 0; }

void YNativeWindowSystem::EndModalLoop(YWindowClient*, int32_t) {}

void YNativeWindowSystem::RunMessageLoop() {}

void YNativeWindowSystem::Quit() {}

void YNativeWindowSystem::DrawScreenFrame(YWindowClient*, int32_t, int32_t, int32_t, int32_t) {}

void YNativeWindowSystem::InvalidateArea(YWindowClient*, const YRect*) {}

void YNativeWindowSystem::RepaintNow(YWindowClient*) {}

YDrawer* YNativeWindowSystem::GetDrawer(YWindowClient*) { return nullptr; }

bool YNativeWindowSystem::TakeScreenshot(YWindowClient*, YBitmap&) { return false; }

void YNativeWindowSystem::CaptureMouse(YWindowClient*, bool) {}

void YNativeWindowSystem::SetMouseCursor(YWindowClient*, YCursorImage*, int32_t) {}

void YNativeWindowSystem::Reserved45() {}

void YNativeWindowSystem::GetPointerScreenPosition(YPoint& point) { point = YPoint(); }

void YNativeWindowSystem::GetPointerPosition(YPoint& point, YWindowClient*) { point = YPoint(); }

bool YNativeWindowSystem::SetPointerPosition(YWindowClient*, YPoint) { return false; }

void YNativeWindowSystem::TrackMouseLeave(YWindowClient*, bool) {}

void YNativeWindowSystem::GetInputFlags(uint8_t& flags) { flags = 0; }

} // namespace corvale
