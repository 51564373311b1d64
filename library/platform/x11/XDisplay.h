#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvale::platform
{

// The process's one X connection and its windows. The connection is opened by the GUI thread on
// first need and closed when the last GUI user lets it go; every Xlib and GLX call runs on that
// thread. Other threads never touch the connection: they post work to a queue that wakes the GUI
// thread through an eventfd (so Xlib runs without XInitThreads).

// An X window id (0: none).
using NativeWindow = unsigned long;

// Takes one reference on the connection, opening it when it is the first: the calling thread
// becomes the GUI thread. Answers false, with the reason in error, when no display can be opened
// (DISPLAY unset or the server unreachable); no reference is taken then.
bool AcquireDisplay(std::string* error = nullptr);
// Gives a reference back; the last one closes the connection.
void ReleaseDisplay() noexcept;
bool IsDisplayOpen() noexcept;
// The Xlib Display pointer (opaque to callers outside the platform layer).
void* GetNativeDisplay() noexcept;
// The connection's descriptor and the queue's eventfd, for a loop that waits on both; -1 when
// the connection is closed.
int GetDisplayDescriptor() noexcept;
int GetPostedTaskDescriptor() noexcept;
// Whether the calling thread is the one that opened the connection.
bool IsGuiThread() noexcept;

// Any thread: queues the task for the GUI thread and wakes it.
void PostToGuiThread(std::function<void()> task);
// GUI thread: runs the tasks queued so far (tasks that post again run at the next call).
// Answers how many ran.
int32_t RunPostedTasks();
// GUI thread: runs the oldest queued task alone; false when none was queued. A loop that counts
// what it dispatches takes the tasks one by one.
bool RunOnePostedTask();
// Whether tasks are queued.
bool HasPostedTasks();
// GUI thread: waits up to timeoutMilliseconds (-1 forever) for X events or posted tasks; answers
// true when either is ready.
bool WaitForGuiWork(int32_t timeoutMilliseconds);

// A monitor's area in screen pixels, inclusive; work is the area cut by the desktop's work area
// (_NET_WORKAREA) when the window manager publishes one, else the whole monitor.
struct MonitorArea
{
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    int32_t workLeft = 0, workTop = 0, workRight = -1, workBottom = -1;
    bool primary = false;
};
// The monitors (RandR), or the whole screen as one monitor without RandR.
std::vector<MonitorArea> GetMonitors();
// The display scale: Xft.dpi / 96 from the resource database, else 1.
double GetDisplayScale();

// Creation of a window: position and size in pixels, the parent (0: the root window), whether it
// gets the OpenGL visual (see GLXContext.h), whether it is mapped at once and its background: the
// colour (0xRRGGBB) the server shows in the window until the window paints itself, and in what a
// resize adds to it; without one the window keeps what the screen showed there (background None).
// A resize keeps the window's contents in place (north-west bit gravity) in either case, so
// that nothing of the last picture is lost before the next paint.
struct WindowCreation
{
    int32_t x = 0, y = 0, width = 1, height = 1;
    NativeWindow parent = 0;
    bool openGLVisual = false;
    bool mapped = false;
    bool hasBackground = false;
    uint32_t backgroundRgb = 0;
    std::string title;
};
// Answers 0 when the window could not be made.
NativeWindow CreateNativeWindow(const WindowCreation& creation);
// The unmapped 1 x 1 window with the OpenGL visual: the timer window and the global OpenGL
// context's drawable. Answers 0 on failure.
NativeWindow CreateTimerWindow();
// Embeds the window in a foreign window (another program's window id) at the position.
void ReparentNativeWindow(NativeWindow window, NativeWindow parent, int32_t x, int32_t y);
// The colour (0xRRGGBB) the server shows where the window is exposed before it paints itself;
// nothing is repainted now.
void SetNativeWindowBackground(NativeWindow window, uint32_t rgb);
// Takes the window's background away: where the window is exposed the server paints nothing, and
// the screen keeps what it showed there until the window paints itself.
void ClearNativeWindowBackground(NativeWindow window);
void MapNativeWindow(NativeWindow window);
void UnmapNativeWindow(NativeWindow window);
void MoveNativeWindow(NativeWindow window, int32_t x, int32_t y);
void ResizeNativeWindow(NativeWindow window, int32_t width, int32_t height);
// Minimum and maximum size hints for the window manager (0: no limit).
void SetNativeWindowSizeHints(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                              int32_t maxHeight);
void DestroyNativeWindow(NativeWindow window) noexcept;
// Sends the requests out and waits until the server has handled them.
void SyncDisplay();

// What a window event becomes: a plain record the window service turns into framework events.
enum class WindowEventKind : int32_t
{
    Nothing,
    ButtonDown,
    ButtonUp,
    Wheel,
    Motion,
    KeyDown,
    KeyUp,
    FocusGained,
    FocusLost,
    Enter,
    Leave,
    Exposed,
    Configure,
    Close,
    // An XDND drop: text holds the dropped "text/uri-list" data as the source sent it.
    Drop,
    // XInput 2.2 touch contacts: touchId, the window position and the root position.
    TouchDown,
    TouchUpdate,
    TouchUp,
    // The window was destroyed by another client: its parent went (a host's window), or the
    // window itself.
    Destroyed,
};

struct WindowEvent
{
    WindowEventKind kind = WindowEventKind::Nothing;
    NativeWindow window = 0;
    int32_t x = 0, y = 0; // pointer position in the window, or the exposed / configured rectangle
    int32_t width = 0, height = 0;
    int32_t button = 0; // 1 left, 2 middle, 3 right
    int32_t wheelSteps = 0; // +1 up, -1 down; horizontal steps in wheelStepsX
    int32_t wheelStepsX = 0;
    uint32_t modifiers = 0; // the X state mask: 1 Shift, 4 Control, 8 Alt, 0x100 button 1 ...
    uint32_t keySym = 0;
    int32_t virtualKey = 0; // the controls' virtual-key number of keySym (0 for none)
    char16_t character = 0; // the UTF-16 character of a key (0 for none or outside the BMP)
    uint32_t time = 0; // the server's milliseconds
    int32_t rootX = 0, rootY = 0; // the pointer or touch position on the screen
    int64_t touchId = 0;
    int32_t count = 0; // of an Exposed event: how many Expose events of the window follow
    std::string text;
};

// The controls' virtual-key number of a KeySym: letters and digits their upper-case character,
// the function, editing, cursor, keypad and modifier keys their usual numbers; 0 for others.
int32_t VirtualKeyOfKeySym(uint32_t keySym) noexcept;
// The UTF-16 character a KeySym types (0 for none or outside the BMP).
char16_t CharacterOfKeySym(uint32_t keySym) noexcept;

// GUI thread: sends a key or button event (kind, position, button or wheel steps, modifiers and
// key symbol of the record) to a window, as the window service forwards keys that no control
// used to the host's window. False for other kinds or when it cannot be sent.
bool SendWindowEvent(NativeWindow target, const WindowEvent& event);
// The window's parent (the root window for a top-level one), 0 when it cannot be asked.
NativeWindow GetNativeWindowParent(NativeWindow window);

// GUI thread: takes the next pending event without waiting; false when none is pending. Events
// that carry nothing for the framework are dropped on the way (the XDND exchange is answered
// here; a drop arrives as one Drop event once its data came).
bool PollWindowEvent(WindowEvent& event);
// GUI thread: whether a key, button, motion or crossing event is queued (what paints wait for).
bool IsInputEventQueued();
// GUI thread: removes every queued motion event of the window.
void DiscardMotionEvents(NativeWindow window);
// Benchmarks: queues count synthetic motion events for the window (XSendEvent), and takes every
// pending event with a bare XNextEvent loop, answering how many it took.
void SendSyntheticMotionEvents(NativeWindow window, int32_t count);
int32_t DrainEventsBare();

} // namespace corvale::platform
