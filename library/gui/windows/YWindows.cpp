#include "gui/windows/YWindows.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindowClient.h"
#include "module/YSharedResources.h"
#include "platform/FloatingPointMode.h"
#include "platform/x11/GLDriverWarmup.h"

#include <atomic>

namespace corvale
{

namespace
{

// The hub of the process; changed only under the windows lock.
std::atomic<YWindows*> theWindows{nullptr};

std::atomic<int32_t> documentationExportMode{0};

} // namespace

int32_t GetDocumentationExportMode() noexcept { return documentationExportMode.load(std::memory_order_relaxed); }

void SetDocumentationExportMode(int32_t mode) noexcept { documentationExportMode.store(mode, std::memory_order_relaxed); }

std::atomic<int32_t>& GetPendingMessagesGate() noexcept
{
    static std::atomic<int32_t> gate{1};
    return gate;
}

YWindows::YWindows()
{
    LoadGPUSettings();
    Start(GetGuiTimerPeriodMilliseconds());
}

YWindows::~YWindows()
{
    if (defaultNativeWindowSystem != nativeWindowSystem)
        delete defaultNativeWindowSystem;
    delete nativeWindowSystem;
    nativeWindowSystem = nullptr;
    defaultNativeWindowSystem = nullptr;
    YDrawerOpenGL::ReleaseGlobalGLResources();
    // The driver files an editor's build had loaded ahead of its window (YSkinEditor::Build).
    platform::StopGLDriverWarmup();
    Stop();
}

YWindows* YWindows::Get() noexcept { return theWindows.load(std::memory_order_acquire); }

YWindows* YWindows::Acquire()
{
    YScopedLock hold(YSharedResources::Get().GetWindowsLock());
    YWindows* windows = theWindows.load(std::memory_order_acquire);
    if (windows == nullptr)
    {
        windows = new YWindows();
        windows->referenceCount.store(1);
        theWindows.store(windows, std::memory_order_release);
        return windows;
    }
    windows->referenceCount.fetch_add(1);
    return windows;
}

void YWindows::ReleaseReference() noexcept
{
    YCriticalSection& windowsLock = YSharedResources::Get().GetWindowsLock();
    windowsLock.Lock(true, true, false);
    YWindows* windows = theWindows.load(std::memory_order_acquire);
    if (windows != nullptr && windows->referenceCount.fetch_sub(1) - 1 <= 0)
    {
        theWindows.store(nullptr, std::memory_order_release);
        delete windows;
    }
    windowsLock.Unlock(true);
}

void YWindows::EnsureNativeWindowSystem(YNativeWindowSystem* system)
{
    if (nativeWindowSystem != nullptr)
    {
        // The hub owns what it is given; a second service has nowhere to go.
        if (system != nullptr && system != nativeWindowSystem)
            delete system;
        return;
    }
    if (system == nullptr)
    {
        if (defaultNativeWindowSystem == nullptr)
            defaultNativeWindowSystem = new YNativeWindowSystem();
        system = defaultNativeWindowSystem;
    }
    nativeWindowSystem = system;
    try
    {
        nativeWindowSystem->Initialize(this);
    }
    catch (...)
    {
        if (defaultNativeWindowSystem == nativeWindowSystem)
            defaultNativeWindowSystem = nullptr;
        delete nativeWindowSystem;
        nativeWindowSystem = nullptr;
        throw;
    }
}

double YWindows::GetDisplayScale() const noexcept
{
    return nativeWindowSystem != nullptr ? nativeWindowSystem->GetDefaultScale() : 1.0;
}

void YWindows::AddWindow(YWindowClient* window)
{
    if (window != nullptr && !ContainsWindow(window))
        windows.Add(window);
}

void YWindows::RemoveFromWindowList(YWindowClient* window) noexcept
{
    const int32_t index = windows.IndexOf(window);
    if (index >= 0)
        windows.RemoveAt(index);
}

bool YWindows::ContainsWindow(const YWindowClient* window) const noexcept
{
    for (const YWindowClient* listed : windows)
    {
        if (listed == window)
            return true;
    }
    return false;
}

bool YWindows::IsAnyWindowVisible()
{
    for (YWindowClient* window : windows)
    {
        if (window->IsNativeVisible())
            return true;
    }
    return false;
}

void YWindows::QueueRepaint(YWindowClient* control)
{
    YScopedLock hold(lock);
    // Once per control, so that the destructor's removal of one entry leaves none behind.
    if (repaintQueue.IndexOf(control) < 0)
        repaintQueue.Add(control);
}

void YWindows::RemoveWindow(YWindowClient* control)
{
    YScopedLock hold(lock);
    const int32_t index = repaintQueue.IndexOf(control);
    if (index >= 0)
        repaintQueue.RemoveAt(index);
}

int32_t YWindows::GetRepaintQueueCount()
{
    YScopedLock hold(lock);
    return repaintQueue.Count();
}

namespace
{

void RefreshForegroundCursor(YNativeWindowSystem* system)
{
    if (system == nullptr)
        return;
    if (YWindowClient* foreground = system->GetForegroundControl())
        foreground->UpdateMouseCursor();
}

} // namespace

void YWindows::ForceCursor()
{
    forcedCursor = 1;
    RefreshForegroundCursor(nativeWindowSystem);
}

void YWindows::ClearForcedCursor()
{
    forcedCursor = -1;
    RefreshForegroundCursor(nativeWindowSystem);
}

void YWindows::SerializeGPUSettings(const YGPUSettingsSerializer& serializer)
{
    corvale::SerializeGPUSettings(serializer);
}

void YWindows::SaveGPUSettings()
{
    corvale::SaveGPUSettings();
    Start(GetGuiTimerPeriodMilliseconds());
}

// The tick, in this order: nothing while a warning box is open; under the GUI lock and with the
// processor's denormal modes on for the tick only: the timer's own subscribers, the deferred events of the process,
// the queued repaints, and every window's dirty region handed to the window service. A
// YException ends the tick silently; the next one starts afresh.
void YWindows::OnTimer()
{
    if (MessageBoxOpen.load())
        return;
    GuardedCall("YWindows::OnTimer", [this] {
        YScopedLock guiHold(YSharedResources::Get().GetGUITimerLock());
        // The tick runs on the host's GUI thread: its denormal modes are the host's again after it.
        const platform::ScopedDenormalsToZero denormalsToZero;
        YTimer::OnTimer();
        GetGlobalEventQueue().ExecutePending();
        YArray<YWindowClient*, 16> queued;
        {
            YScopedLock hold(lock);
            for (YWindowClient* control : repaintQueue)
                queued.Add(control);
            repaintQueue.Clear(false, false);
        }
        for (YWindowClient* control : queued)
            control->Invalidate();
        // A flush may make a window leave the list: walk a copy.
        YArray<YWindowClient*, 16> flushed;
        for (YWindowClient* window : windows)
            flushed.Add(window);
        for (YWindowClient* window : flushed)
        {
            if (ContainsWindow(window))
                window->FlushInvalidRect();
        }
    });
}

} // namespace corvale
