#pragma once

#include "core/containers/YAttachedObject.h"
#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "platform/x11/XDisplay.h"

#include <cstdint>

namespace corvale
{

class YCursorImage;
class YDeviceContext;
class YDrawer;
class YWindowClient;
class YWindows;

// The record of one native window, attached to its top-level control under kNativeWindowKey as an
// owned object, so that removing the entry deletes it. Made by the window service when it creates
// the window and found through the key by every other operation. GUI thread only.
class YNativeWindow : public YAttachedObject
{
public:
    // "W", "3", "W", "D" in memory order.
    static constexpr int32_t kNativeWindowKey = 0x44573357;
    static constexpr int32_t kTouchSlots = 15;

    explicit YNativeWindow(double defaultScale) noexcept : scale(defaultScale) {}
    YNativeWindow(const YNativeWindow&) = delete;
    YNativeWindow& operator=(const YNativeWindow&) = delete;
    ~YNativeWindow() override;

    // Draws into the back buffer when the window paints in software.
    YDrawerToYBitmap softwareDrawer;
    // Holds an OpenGL context only when its set-up for this window succeeded.
    YDrawerOpenGL openGLDrawer;
    // Empty until the first software paint gives it the window's size.
    YBitmap backBuffer;
    // The memory context that holds the back buffer during a software paint; null otherwise.
    YDeviceContext* paintDeviceContext = nullptr;
    // 0 when creation failed.
    platform::NativeWindow windowHandle = 0;
    // The host's window this one is embedded into; 0 otherwise.
    platform::NativeWindow hostParent = 0;
    // The window's display scale factor.
    double scale = 1.0;
    // The window rectangle saved by Maximize (inclusive); empty until then.
    YRect restoreRectangle;
    bool maximized = false;
    bool hosted = false;

    // Touch input: the pointers in contact (-1 free) with the control each one pressed, and the
    // last touch press (position, millisecond time, pointer).
    int64_t touchPointers[kTouchSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    YWindowClient* touchControls[kTouchSlots] = {};
    YPoint lastTouchPosition;
    uint32_t lastTouchMilliseconds = 0;
    int64_t lastTouchPointer = -1;
    bool twoFingerPress = false;
};

// What GetInfo reports of a window service.
struct YNativeWindowSystemInfo
{
    int32_t version = 0;
    YString description;
    YString author;
};

class YNativeWindowSystem;

// Tells whether some thread is inside the window manager on the service's behalf. Entering mode
// counts the current thread in for the guard's life (the guarded operations and the message
// loops); checking mode (the window procedure) raises "MessageLoopCounter not available." when
// another thread is counted in, and counts nothing.
class YMessageLoopGuard
{
public:
    enum class Mode
    {
        Enter,
        Check,
    };

    YMessageLoopGuard(YNativeWindowSystem& system, Mode mode);
    ~YMessageLoopGuard();
    YMessageLoopGuard(const YMessageLoopGuard&) = delete;
    YMessageLoopGuard& operator=(const YMessageLoopGuard&) = delete;

private:
    YNativeWindowSystem& system;
    bool entered = false;
};

// The one place where the GUI meets the window manager: every operation on a native window goes
// through these virtual operations, addressed with the top-level control whose window is meant.
// One service is active per process; the windows hub makes it ready on first need, initialises it
// with itself as owner and destroys it with itself. A control without a native window record (or
// whose record has no window) is ignored: the operation does nothing and answers its neutral value
// (null handle, false, 0, an empty rectangle, a zero point).
//
// This service has no window manager behind it: it creates no native window, so every window
// operation takes the neutral path. A platform service derives from it and gives the operations
// their bodies; tests hand the hub a scripted one. GUI thread only, except Show.
class YNativeWindowSystem
{
public:
    // The kind GetKind reports: the service reports the pointer leaving a window by itself (bit
    // 1), windows are resized live (bit 2).
    static constexpr int32_t kServiceKind = 3;

    YNativeWindowSystem();
    // Unregisters the window class and frees the locks and the class name.
    virtual ~YNativeWindowSystem();
    YNativeWindowSystem(const YNativeWindowSystem&) = delete;
    YNativeWindowSystem& operator=(const YNativeWindowSystem&) = delete;

    virtual void GetKind(int32_t& kind);
    virtual void GetInfo(YNativeWindowSystemInfo& info);
    // Stores the owner and the GUI thread, names the window class, and sets the default scale
    // from the primary monitor when "HDPI" is on and the process is DPI aware.
    virtual void Initialize(YWindows* owner);
    // The work area of the monitor of the control's window (inclusive); the primary work area
    // for a control without a window.
    virtual void GetWindowWorkArea(YRect& area, YWindowClient* control);
    // The work area of the monitor nearest the point, or the primary work area without one.
    virtual void GetWorkArea(YRect& area, const YPoint* point);
    virtual void EnableInput(bool mouse, bool keyboard);
    // Creates the window and its record hidden, and chooses its drawer.
    virtual void CreateNativeWindow(YWindowClient* control, const YString& title, bool taskBar, YPoint position,
                                    YPoint size, bool hosted);
    // Releases the OpenGL context, destroys the window and removes the record.
    virtual void DestroyNativeWindow(YWindowClient* control);
    // The same as UpdateScaleFactor.
    virtual void NotifyWindowChanged(YWindowClient* control);
    // The window's scale factor, or the default scale.
    virtual double GetScaleFactor(YWindowClient* control);
    virtual double GetUnitScale();
    // Reads the window's DPI again and rescales the control tree when it changed.
    virtual void UpdateScaleFactor(YWindowClient* control);
    virtual void Reserved13();
    // Makes the window a child of the parent control's window (attach), or undoes it.
    virtual void SetParentWindow(YWindowClient* control, YWindowClient* parent, bool attach);
    // Embeds the window in a foreign window, or makes it top-level again (0).
    virtual void EmbedInHostWindow(YWindowClient* control, platform::NativeWindow host);
    virtual platform::NativeWindow GetNativeHandle(YWindowClient* control);
    virtual int32_t Reserved17();
    virtual bool IsVisible(YWindowClient* control);
    // The window text becomes the control's caption.
    virtual void UpdateTitle(YWindowClient* control);
    // Moves the window and stores the position in the control.
    virtual void SetPosition(YWindowClient* control, YPoint position);
    // Sizes (and, unless hosted, moves) the window.
    virtual void SetWindowRectangle(YWindowClient* control, const YRect& rectangle);
    // The window rectangle on the screen; empty without a window.
    virtual void GetWindowRectangle(YRect& rectangle, YWindowClient* control);
    virtual int32_t Reserved23();
    // Saves the window rectangle and fills the work area (nothing while maximised).
    virtual void Maximize(YWindowClient* control);
    // Undoes minimising, or maximising back onto the saved rectangle.
    virtual void Restore(YWindowClient* control);
    virtual void Minimize(YWindowClient* control);
    virtual bool IsMaximized(YWindowClient* control);
    virtual bool IsMinimized(YWindowClient* control);
    // Shows the window now on the GUI thread, or by a message from any other thread.
    virtual void Show(YWindowClient* control);
    // Hides the window and opens the hub's 100 ms click-suppression interval.
    virtual void Hide(YWindowClient* control);
    virtual void BringToForeground(YWindowClient* control);
    // The control of the foreground window when that is one of this service's windows.
    virtual YWindowClient* GetForegroundControl();
    // Whether the keyboard focus is with another program's window (none of this service's windows
    // nor the host window one of them is embedded in): the user went there. The base answers
    // false.
    virtual bool IsFocusWithAnotherProgram();
    // Dispatches at most count queued messages.
    virtual void ProcessPendingMessages(int32_t count);
    // Runs messages until the control's modal loop ends; answers the modal result.
    virtual int32_t RunModalLoop(YWindowClient* control);
    virtual void EndModalLoop(YWindowClient* control, int32_t result);
    // Runs messages until the quit message.
    virtual void RunMessageLoop();
    virtual void Quit();
    // Draws a 4-pixel frame of focus rectangles on the screen (resize outline).
    virtual void DrawScreenFrame(YWindowClient* control, int32_t x, int32_t y, int32_t width, int32_t height);
    // Invalidates an area (right and bottom exclusive; null: all) of the control's top window.
    virtual void InvalidateArea(YWindowClient* control, const YRect* nativeRectangle);
    virtual void RepaintNow(YWindowClient* control);
    // The window's active drawer with its clip reset; null without a window.
    virtual YDrawer* GetDrawer(YWindowClient* control);
    // Copies the window's current picture; false without one.
    virtual bool TakeScreenshot(YWindowClient* control, YBitmap& bitmap);
    virtual void CaptureMouse(YWindowClient* control, bool capture);
    virtual void SetMouseCursor(YWindowClient* control, YCursorImage* image, int32_t shape);
    virtual void Reserved45();
    virtual void GetPointerScreenPosition(YPoint& point);
    // The pointer in the client coordinates of the control's window.
    virtual void GetPointerPosition(YPoint& point, YWindowClient* control);
    // Moves the pointer to a client point of the control's window; answers whether it moved.
    virtual bool SetPointerPosition(YWindowClient* control, YPoint point);
    virtual void TrackMouseLeave(YWindowClient* control, bool track);
    // The mouse-button and modifier flags now (0x01 left, 0x02 middle, 0x04 right, 0x10 Ctrl,
    // 0x20 Alt, 0x40 Shift).
    virtual void GetInputFlags(uint8_t& flags);

    // --- State read by the GUI ---------------------------------------------------------------
    YWindows* GetOwner() const noexcept { return owner; }
    double GetDefaultScale() const noexcept { return defaultScale; }
    uint64_t GetGuiThread() const noexcept { return guiThread; }
    bool IsMouseInputEnabled() const noexcept { return mouseInputEnabled; }
    bool IsKeyboardInputEnabled() const noexcept { return keyboardInputEnabled; }
    bool UsesSystemCursors() const noexcept { return systemCursors; }
    bool HasMultiTouchDigitizer() const noexcept { return multiTouchDigitizer; }
    const YString& GetClassName() const noexcept { return className; }
    // The DPI awareness of the process as the system reports it (0 unaware).
    int32_t GetProcessDpiAwareness() const noexcept { return processDpiAwareness; }
    YCriticalSection& GetPaintLock() noexcept { return paintLock; }
    // How many guarded calls are inside the window manager now.
    int32_t GetMessageLoopCounter();
    // The record of the control's native window, or null.
    static YNativeWindow* FindNativeWindow(YWindowClient* control) noexcept;

protected:
    // For services whose window manager reports the primary monitor's scale.
    void SetDefaultScale(double scale) noexcept { defaultScale = scale; }
    // For services whose window manager scales windows (non-zero: windows follow the scale).
    void SetProcessDpiAwareness(int32_t awareness) noexcept { processDpiAwareness = awareness; }

    // The state a window manager's message handling keeps: pointer warping is refused while a
    // touch message is handled; the host application's main window, found on first need.
    bool pointerWarpingAllowed = true;
    platform::NativeWindow hostMainWindow = 0;

private:
    friend class YMessageLoopGuard;

    YWindows* owner = nullptr;
    double defaultScale = 1.0;
    uint64_t guiThread = 0;
    bool mouseInputEnabled = true;
    bool keyboardInputEnabled = true;
    bool systemCursors = false;
    bool multiTouchDigitizer = false;
    int32_t messageLoopCounter = 0;
    uint64_t messageLoopThread = 0;
    YCriticalSection counterLock;
    YString className;
    int32_t processDpiAwareness = 0;
    YCriticalSection paintLock;
};

} // namespace corvale
