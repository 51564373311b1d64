#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YTimer.h"
#include "module/YEvent.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YNativeWindowSystem;
class YWindowClient;
class YWindows;

// What the hub's own event carries.
struct YWindowsPayload
{
    YEventQueue* queue = nullptr;
    YWindows* windows = nullptr;
};

// The process-wide hub of the GUI: the active native window service, the top-level windows that
// have a native window, the styles in use with their reference counts, the controls waiting for a
// repaint, a few GUI-wide values (forced cursor, window size step, drag and drop) and the GUI
// timer. Its tick runs the process's deferred events and hands every window's dirty region on to
// the window service: work of other threads reaches the screen only this way.
//
// One exists while at least one GUI module lives: the first module creates it (reading "GPU.xml"
// and starting the timer), the last one destroys it; the pointer and the count change under the
// windows lock (YWindows::Acquire, YWindows::ReleaseReference). Everything else is for the GUI
// thread, except the repaint queue, which is guarded by the hub's own lock.
class YWindows : public YEventSubscriber, public YTimer
{
public:
    // The window sizes the control base rounds up to a multiple of when this is 2 or more.
    static constexpr int32_t kNoSizeStep = 1;

    // Reads "GPU.xml" and starts the timer with 1000 / "FPS" milliseconds.
    YWindows();
    // Destroys the native window service and every process-wide OpenGL resource, then stops the
    // timer and leaves every event.
    ~YWindows() override;

    // --- The process's hub ------------------------------------------------------------------
    // The hub, or null while no GUI module lives.
    static YWindows* Get() noexcept;
    // Under the windows lock: counts one more user, creating the hub for the first. Passes on
    // what the creation throws, leaving no hub behind.
    static YWindows* Acquire();
    // Under the windows lock: counts one user less; the last one destroys the hub.
    static void ReleaseReference() noexcept;
    int32_t GetReferenceCount() const noexcept { return referenceCount.load(); }

    // --- Native window service --------------------------------------------------------------
    // Makes the active service ready: nothing when one is active; otherwise the given one
    // (taken over), else the kept default, else a new YNativeWindowSystem that is kept as the
    // default. Then initialises it with the hub. When that throws, the service is destroyed and
    // forgotten (also as the default) and the exception passed on.
    void EnsureNativeWindowSystem(YNativeWindowSystem* system = nullptr);
    // The active service, or null before EnsureNativeWindowSystem.
    YNativeWindowSystem* GetNativeWindowSystem() const noexcept { return nativeWindowSystem; }
    // The default display scale of the active service (1.0 without one).
    double GetDisplayScale() const noexcept;

    // --- Windows ----------------------------------------------------------------------------
    // A top-level window joins the list when its native window is made, and leaves it when it
    // is unregistered.
    void AddWindow(YWindowClient* window);
    void RemoveFromWindowList(YWindowClient* window) noexcept;
    bool ContainsWindow(const YWindowClient* window) const noexcept;
    const YArray<YWindowClient*>& GetWindows() const noexcept { return windows; }
    // Whether any window of the list has a visible native window.
    bool IsAnyWindowVisible();
    // Hiding the last visible window ends the native message loop while this is set.
    bool GetQuitWhenHidden() const noexcept { return quitWhenHidden; }
    void SetQuitWhenHidden(bool quit) noexcept { quitWhenHidden = quit; }
    int32_t GetWindowSizeStep() const noexcept { return windowSizeStep; }
    void SetWindowSizeStep(int32_t step) noexcept { windowSizeStep = step; }

    // --- Repaint queue (any thread) ----------------------------------------------------------
    // Queues the control for a repaint at the next tick.
    void QueueRepaint(YWindowClient* control);
    // Takes the control's first entry out of the repaint queue (the control base's destructor).
    void RemoveWindow(YWindowClient* control);
    int32_t GetRepaintQueueCount();

    // --- Cursor, drag and drop, click suppression --------------------------------------------
    // -1 when the controls' own cursors apply.
    int32_t GetForcedCursor() const noexcept { return forcedCursor; }
    // Forces the wait cursor (1), or clears it; both refresh the foreground window's cursor.
    void ForceCursor();
    void ClearForcedCursor();
    YWindowClient* GetDragControl() const noexcept { return dragControl; }
    void SetDragControl(YWindowClient* control) noexcept { dragControl = control; }
    const YString& GetDragText() const noexcept { return dragText; }
    void SetDragText(const YString& text) { dragText = text; }
    // Mouse events other than moves that arrive between start and end (millisecond clock
    // values; end 0: none) are swallowed, so a click that hid a window does not reach the one
    // below.
    uint32_t GetClickSuppressionStart() const noexcept { return clickSuppressionStart; }
    uint32_t GetClickSuppressionEnd() const noexcept { return clickSuppressionEnd; }
    void SetClickSuppression(uint32_t start, uint32_t end) noexcept
    {
        clickSuppressionStart = start;
        clickSuppressionEnd = end;
    }

    // The hub's own event, fired at once when a sub-window opens.
    YEvent<YWindowsPayload>& GetWindowsEvent() noexcept { return windowsEvent; }

    // --- Global GUI settings ("GPU.xml") -----------------------------------------------------
    static void SerializeGPUSettings(const YGPUSettingsSerializer& serializer);
    // Writes the file and restarts the timer with 1000 / "FPS" milliseconds.
    void SaveGPUSettings();

    // The tick: see YWindows.cpp.
    void OnTimer() override;

private:
    std::atomic<int32_t> referenceCount{0};
    YNativeWindowSystem* nativeWindowSystem = nullptr;
    YArray<YWindowClient*> windows;
    int32_t forcedCursor = -1;
    YNativeWindowSystem* defaultNativeWindowSystem = nullptr;
    int32_t windowSizeStep = kNoSizeStep;
    YArray<YWindowClient*> repaintQueue;
    YCriticalSection lock;
    bool quitWhenHidden = false;
    YEvent<YWindowsPayload> windowsEvent;
    YWindowClient* dragControl = nullptr;
    YString dragText;
    uint32_t clickSuppressionStart = 0;
    uint32_t clickSuppressionEnd = 0;
};

// While this counter is 0 the native window service does not process pending messages: a style
// change closes it while the windows are rebuilt. 1 at start.
std::atomic<int32_t>& GetPendingMessagesGate() noexcept;

} // namespace corvale
