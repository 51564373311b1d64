#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YStringArray.h"
#include "gui/windows/YControlEvent.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YTouchInput.h"
#include "gui/windows/YWindowInput.h"
#include "platform/x11/XDisplay.h"
#include "platform/x11/XWindowControl.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// The X11 record of a native window: the service's own state beside the common record.
class YX11WindowSystem;

class YX11NativeWindow : public YNativeWindow
{
public:
    using YNativeWindow::YNativeWindow;
    // Leaves the service's window list, also when the control goes without DestroyNativeWindow.
    ~YX11NativeWindow() override;

    YWindowClient* control = nullptr;
    // The service that made the window; null once the service is gone.
    YX11WindowSystem* service = nullptr;
    // Paints through the OpenGL drawer (chosen once, at creation).
    bool openGL = false;
    // The area to paint, right and bottom exclusive (empty: nothing): Expose rectangles and
    // InvalidateArea united.
    int32_t invalidLeft = 0, invalidTop = 0, invalidRight = 0, invalidBottom = 0;
    YDoubleClickDetector doubleClicks;
    // The cursor the window shows (0: the parent's), so that an unchanged cursor costs nothing.
    unsigned long cursor = 0;
    // The last size the server configured, to tell a resize from a move.
    int32_t configuredWidth = 0, configuredHeight = 0;
    // The ground colour the native window's background shows (0: none, the window keeps what
    // the screen showed), brought up to date after each paint.
    uint32_t groundColor = 0;
    // A window of ours that went from over this one took its background away: what it uncovered
    // keeps the closed window's picture until this one's next paint, which gives the background
    // back (HoldGroundUnder).
    bool groundHeld = false;
    // The size of the last OpenGL frame (0 x 0 before the first).
    int32_t glFrameWidth = 0, glFrameHeight = 0;
    // An editor in the host's window owes the frame that follows its first at a new size; the
    // host's next idle pass paints it (QueueFollowUpFrames).
    bool followUpFrame = false;
    // A popup or dialog shown under a window manager takes the focus when it is first exposed.
    bool focusWhenExposed = false;
    // A popup or dialog of ours: the keyboard focus before it was shown, given back when it is
    // hidden while it still has the focus; a menu also holds the keyboard grab while it is the
    // last menu shown (shownOrder: when it was shown, against the other menus).
    bool owned = false;
    platform::NativeFocus focusBefore;
    bool grabsKeyboard = false;
    uint64_t shownOrder = 0;
    // When the popup or dialog was shown or first exposed (GUI milliseconds): for a moment after,
    // a loss of the focus to the host's window or to none is taken back.
    uint32_t focusClaimStart = 0;
    // Mapped by Show and not hidden since. Until then the window's position is the last one
    // asked for (requestedX, requestedY): a window manager carries out the moves of a window it
    // does not manage yet when it comes to them, and the server's position meanwhile is older.
    bool shown = false;
    int32_t requestedX = 0, requestedY = 0;

    bool HasInvalidArea() const noexcept { return invalidRight > invalidLeft && invalidBottom > invalidTop; }
    // Adds the area (exclusive corner) to the area to paint.
    void Invalidate(int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept;
};

// The window service over X11: every window is an X window of the process's one connection,
// input arrives as X events that the loops of this service turn into the control base's input
// records, and painting goes through the OpenGL drawer or a software back buffer presented from
// shared memory. Styles become window-manager hints: a top-level popup window, a child reparented
// into its parent or the host's window at (0, 0), skip-taskbar for windows without a taskbar
// button (none asks to stay above other programs: a dialog is transient for its owner's window),
// override-redirect for popups shown as menus, and XdndAware on every window. One scale serves
// the whole display (Xft.dpi), 1.0 when "HDPI" is off.
//
// Under a window manager a window's position is its client area's and, until it is shown, the one
// it asked for; a dialog asks for its place with static gravity, for no decoration over its own
// caption bar, and is transient for the owner's top-level client window, not the manager's frame.
// No frame of a window is black: it shows its client's ground colour from its map until its first
// paint and keeps its picture through a resize (the new part in that colour), and an OpenGL window
// swaps one empty frame at its size before it is mapped. A window of ours that closes over another
// leaves its picture on what it uncovered until the window under it has painted there. A popup or
// dialog takes the keyboard focus in the batch of requests that maps it (a managed dialog at its
// first exposure), a menu also the keyboard grab while it is the last menu open; for half a second
// after it shows it takes back a focus that went to the host's window or to none (a manager's late
// focus handling), never one that went to another program; before it unmaps it gives the focus back
// to the window that had it, unless the focus went elsewhere meanwhile. A window that another
// client destroys (a host destroys its window with the editor inside) closes the windows it owns,
// as a close request does, and from its notice on its record holds no window: it is never painted,
// swapped or named in a request again, and its control's operations take the neutral path.
//
// The connection is taken by Initialize and given back by the destructor. GUI thread only,
// except Show.
class YX11WindowSystem : public YNativeWindowSystem, private YTouchTarget
{
public:
    // The most messages one ProcessPendingMessages dispatches, and the longest run of paint and
    // timer messages it goes on through.
    static constexpr int32_t kPumpLimit = 1024;
    static constexpr int32_t kPaintAndTimerRun = 11;
    // The wheel delta of one notch.
    static constexpr int32_t kWheelNotch = 120;

    YX11WindowSystem();
    ~YX11WindowSystem() override;

    void GetInfo(YNativeWindowSystemInfo& info) override;
    // Opens (takes a reference on) the X connection; throws YException when no display can be
    // opened, which makes the hub forget the service.
    void Initialize(YWindows* owner) override;
    void GetWindowWorkArea(YRect& area, YWindowClient* control) override;
    void GetWorkArea(YRect& area, const YPoint* point) override;
    void CreateNativeWindow(YWindowClient* control, const YString& title, bool taskBar, YPoint position, YPoint size,
                            bool hosted) override;
    void DestroyNativeWindow(YWindowClient* control) override;
    void UpdateScaleFactor(YWindowClient* control) override;
    void SetParentWindow(YWindowClient* control, YWindowClient* parent, bool attach) override;
    void EmbedInHostWindow(YWindowClient* control, platform::NativeWindow host) override;
    bool IsVisible(YWindowClient* control) override;
    void UpdateTitle(YWindowClient* control) override;
    void SetPosition(YWindowClient* control, YPoint position) override;
    void SetWindowRectangle(YWindowClient* control, const YRect& rectangle) override;
    void GetWindowRectangle(YRect& rectangle, YWindowClient* control) override;
    void Maximize(YWindowClient* control) override;
    void Restore(YWindowClient* control) override;
    void Minimize(YWindowClient* control) override;
    bool IsMinimized(YWindowClient* control) override;
    void Show(YWindowClient* control) override;
    void Hide(YWindowClient* control) override;
    void BringToForeground(YWindowClient* control) override;
    YWindowClient* GetForegroundControl() override;
    bool IsFocusWithAnotherProgram() override;
    void ProcessPendingMessages(int32_t count) override;
    int32_t RunModalLoop(YWindowClient* control) override;
    void EndModalLoop(YWindowClient* control, int32_t result) override;
    void RunMessageLoop() override;
    void Quit() override;
    void DrawScreenFrame(YWindowClient* control, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void InvalidateArea(YWindowClient* control, const YRect* nativeRectangle) override;
    void RepaintNow(YWindowClient* control) override;
    YDrawer* GetDrawer(YWindowClient* control) override;
    bool TakeScreenshot(YWindowClient* control, YBitmap& bitmap) override;
    void CaptureMouse(YWindowClient* control, bool capture) override;
    void SetMouseCursor(YWindowClient* control, YCursorImage* image, int32_t shape) override;
    void GetPointerScreenPosition(YPoint& point) override;
    void GetPointerPosition(YPoint& point, YWindowClient* control) override;
    bool SetPointerPosition(YWindowClient* control, YPoint point) override;
    void GetInputFlags(uint8_t& flags) override;

    // Whether another window lies over part of the control's shown window.
    bool IsCovered(YWindowClient* control);

    // --- The loops' parts --------------------------------------------------------------------
    // How many messages the last ProcessPendingMessages dispatched.
    int32_t GetLastPumpCount() const noexcept { return lastPumpCount; }
    // Dispatches one message: a posted task, an X event, a due timer tick or a pending paint
    // (paints wait until no input is queued). Answers 0 when there was none, 1 for an ordinary
    // message, 2 for a paint or timer message.
    int32_t DispatchOneMessage();
    // Hands one X event of the connection to its window; events of unknown windows are dropped.
    void HandleWindowEvent(const platform::WindowEvent& event);
    // The window's control (through its X window), or null.
    YWindowClient* FindControlOfWindow(platform::NativeWindow window) const noexcept;
    // Paints the window's area to paint now, when it has one; answers whether it painted.
    bool PaintPending(YWindowClient* control);
    // The touch handler for a window (the X events of XInput 2.2 come here as records).
    int32_t HandleTouch(YWindowClient* window, const YTouchRecord& record);

protected:
    // Where the input records of a window go: the client's dispatch. Answers its result
    // (non-zero: the event was used).
    virtual int32_t DispatchInput(YWindowClient* window, YControlEvent& event);
    // Paints the window's control tree into the drawer.
    virtual void PaintWindowTree(YWindowClient* window, YDrawer& drawer);
    // Hands dropped paths to the window (the control under the point that accepts files);
    // answers whether they were taken.
    virtual bool DeliverDroppedFiles(YWindowClient* window, const YStringArray& paths, YPoint point);

private:
    friend class YX11NativeWindow;

    YX11NativeWindow* Record(YWindowClient* control) const noexcept;
    YX11NativeWindow* TopRecord(YWindowClient* control) const noexcept;
    // The record of the window the control belongs to (its owner's), or null.
    YX11NativeWindow* OwnerRecord(YWindowClient* control) const noexcept;
    // The server destroyed the record's window: the record leaves the window list and holds no
    // window from now on, and the grabs the server ended with the window are let go.
    void ForgetDestroyedWindow(YX11NativeWindow& record);
    void PaintWindow(YX11NativeWindow& record);
    // An OpenGL window not shown yet whose size differs from its last frame's swaps an empty
    // frame at its size before it is mapped.
    void PrimeOpenGLFrame(YX11NativeWindow& record);
    // Gives the native window's background the client's ground colour when it changed.
    void UpdateGroundColor(YX11NativeWindow& record);
    // Before the shown window goes from the screen (hidden or destroyed): the shown windows of
    // ours that it covers take no background until their next paint. The server would fill what
    // the window uncovers with their ground colour at once, and the area would show that flat
    // colour (the editor's is nearly black) until they paint it, a frame later; without a
    // background it keeps the leaving window's picture until then.
    void HoldGroundUnder(const YX11NativeWindow& leaving);
    // After a paint is on the screen: a held background is the ground colour again.
    void GiveHeldGroundBack(YX11NativeWindow& record);
    // Marks the windows that owe a follow-up frame to be painted.
    void QueueFollowUpFrames() noexcept;
    // Gives a window that another window of ours owns (not embedded) the hints of a popup menu or
    // dialog belonging to the owner's top-level window; answers whether it is such a window.
    bool PresentAsOwned(YX11NativeWindow& record, YWindowClient* control);
    // The keyboard grab goes to the menu shown last of those still shown (the parent of a submenu
    // that closed), or is released when none is; the window being hidden or destroyed is left out.
    void PassKeyboardGrab(platform::NativeWindow leaving);
    // Gives a shown window of ours the keyboard focus, unless the focus is with another program;
    // answers whether it did.
    bool ClaimFocus(YX11NativeWindow& record);
    // Whether a popup or dialog of ours opened so recently that it takes back a focus it loses to
    // the host's window or to none.
    static bool IsFocusClaimed(const YX11NativeWindow& record) noexcept;
    static constexpr uint32_t kFocusClaimMilliseconds = 500;
    // A popup or dialog waiting for its first exposure (focusWhenExposed) claims the focus now.
    void TakeFocusAtFirstExposure(YX11NativeWindow& record);
    // A focus event of the window: a loss that is none, or that a popup or dialog just opened takes
    // back, goes no further; any other gain or loss reaches the control as a window focus event.
    void HandleFocusChange(YX11NativeWindow& record, YWindowClient* control, bool gained);
    void HandleGuardedEvent(YX11NativeWindow& record, YWindowClient* control, const platform::WindowEvent& event);
    // Whether the window has this size on the server now (a Configure event may be older).
    bool IsCurrentNativeSize(YX11NativeWindow& record, int32_t width, int32_t height);
    void HandleButton(YX11NativeWindow& record, const platform::WindowEvent& event);
    void HandleKey(YX11NativeWindow& record, const platform::WindowEvent& event);
    int32_t DispatchMouse(YX11NativeWindow& record, int32_t type, int32_t x, int32_t y, uint8_t modifiers,
                          int32_t value);
    bool IsInsideClickSuppression() noexcept;
    // The milliseconds to the next timer (-1: none), for the loops' waits.
    static int32_t WaitTimeout() noexcept;
    // The monotonic clock in milliseconds, for the focus claims and the click suppression.
    static uint32_t X11Milliseconds() noexcept;
    // Menus and the borderless popups of value controls (frame kind "menu") are override-redirect
    // windows.
    static bool IsMenuWindow(const YWindowClient& control) noexcept;

    // YTouchTarget
    YWindowClient* FindTouchControl(YWindowClient* window, YPoint point) override;
    int32_t SendTouchEvent(YWindowClient* control, YControlEvent& event, bool forward) override;
    uint8_t GetTouchKeyState() override;
    double GetTouchDistanceScale(YWindowClient* window) override;
    void WarpToTouch(YWindowClient* window, YPoint point) override;
    bool IsTouchSuppressed() override;
    void SetTouchWarping(bool allowed) override;

    bool displayAcquired = false;
    bool quitRequested = false;
    int32_t lastPumpCount = 0;
    YArray<YX11NativeWindow*> records;
    // The controls whose modal loop a wake-up reached.
    YArray<YWindowClient*> wokenModals;
    platform::NativeWindow grabWindow = 0;
    // The menu window that holds our keyboard grab (0: none), and the count of menus shown.
    platform::NativeWindow keyboardGrabWindow = 0;
    uint64_t menusShown = 0;
    // The pointer event being handled: while it is, the pointer's position in its window and the
    // input flags are the event's own, which saves a round trip to the server per event.
    const platform::WindowEvent* currentEvent = nullptr;
    uint32_t currentState = 0;
    // The native cursors made from cursor images, by the picture they were made from; freed with
    // the service, while its display connection is still held.
    struct ImageCursor
    {
        const void* picture = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        unsigned long cursor = 0;
    };
    std::vector<ImageCursor> imageCursors;
    unsigned long GetImageCursor(YCursorImage* image);
};

} // namespace corvale
