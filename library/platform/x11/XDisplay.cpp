/*
 * Holds one reference-counted X connection for the process and builds on it window handling, event
 * translation, drop reception, monitor and scale queries and a task queue for the GUI thread.
 * AcquireDisplay fills the shared state behind XDisplayGlobals and the last ReleaseDisplay resets
 * it. PollWindowEvent takes X events in order, answers protocol traffic itself and returns input
 * and window changes as WindowEvent. PostToGuiThread queues a task under a separate lock and
 * writes an eventfd, so WaitForGuiWork can sleep on the X socket and on posted work at once.
 */
#include "platform/x11/XDisplay.h"

#include "platform/x11/GLXContext.h"
#include "platform/x11/XClipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace corvale::platform
{

namespace
{

// Everything tied to the open connection. ReleaseDisplay assigns a fresh value over it, so a field
// added here starts from its initializer at the next connection.
struct XDisplayState
{
    // Null means that no connection is open; the other functions test this before they touch Xlib.
    Display* display = nullptr;
    // Successful AcquireDisplay calls not yet matched by ReleaseDisplay; the connection closes
    // when it falls to zero.
    int32_t references = 0;
    // The eventfd that PostToGuiThread writes and WaitForGuiWork polls; -1 while no connection is
    // open.
    int wakeDescriptor = -1;
    // The thread whose AcquireDisplay call opened the connection; later calls that only add a
    // reference leave it as it is.
    std::thread::id guiThread;
    Atom deleteWindowAtom = 0;
    Atom protocolsAtom = 0;
    // The XInput opcode (0: not asked yet, -1: the server has none).
    int inputOpcode = 0;
    // The colormap of the windows with the OpenGL visual (0: none made yet), one for them all: a
    // colormap stays with the server, and its record with Xlib, until it is freed or the
    // connection closes, and a window leaves its colormap behind when it goes.
    Colormap openGLColormap = 0;
    // The drag that is over one of our windows (XDND): its source, our window, whether it offers
    // a URI list, and whether a drop waits for its data.
    Window dragSource = 0;
    Window dragTarget = 0;
    // Set by the enter message and cleared by leave; without it position and drop are refused.
    bool dragOffersUris = false;
    // True between the drop message and the SelectionNotify that brings its data, so a notice
    // outside that span is not taken for a drop.
    bool dropPending = false;
    // Root coordinates from the last position message, kept because the drop message carries none.
    int32_t dropX = 0, dropY = 0;
};

// The atoms of the drag-and-drop exchange, asked once per connection.
struct XDisplayDndAtoms
{
    Atom enter, position, status, leave, drop, finished, selection, actionCopy, typeList, uriList, property;
};

// Each XInternAtom can cost a round trip to the server, so the whole set is fetched at the first
// message that needs it and then returned from the cache. Passing False creates an atom that no
// client has named yet, so a comparison never runs against None.
XDisplayDndAtoms XDisplayDnd(Display* display)
{
    static Display* cachedFor = nullptr;
    static XDisplayDndAtoms atoms{};
    if (cachedFor != display)
    {
        cachedFor = display;
        atoms.enter = XInternAtom(display, "XdndEnter", False);
        atoms.position = XInternAtom(display, "XdndPosition", False);
        atoms.status = XInternAtom(display, "XdndStatus", False);
        atoms.leave = XInternAtom(display, "XdndLeave", False);
        atoms.drop = XInternAtom(display, "XdndDrop", False);
        atoms.finished = XInternAtom(display, "XdndFinished", False);
        atoms.selection = XInternAtom(display, "XdndSelection", False);
        atoms.actionCopy = XInternAtom(display, "XdndActionCopy", False);
        atoms.typeList = XInternAtom(display, "XdndTypeList", False);
        atoms.uriList = XInternAtom(display, "text/uri-list", False);
        atoms.property = XInternAtom(display, "CORVALE_DROP", False);
    }
    return atoms;
}

// A function-local static is built at its first use, so callers do not depend on the order in
// which static objects of different modules are initialized.
XDisplayState& XDisplayGlobals()
{
    static XDisplayState state;
    return state;
}

// The posted tasks outlive connections: a task posted while no connection is open runs once the
// GUI thread asks again.
std::mutex& XDisplayTaskLock()
{
    static std::mutex lock;
    return lock;
}

// Every access goes with XDisplayTaskLock held, since tasks are posted from other threads while
// the GUI thread takes them.
std::deque<std::function<void()>>& XDisplayTasks()
{
    static std::deque<std::function<void()>> tasks;
    return tasks;
}

// The handler that was in place when the connection opened (the host's or Xlib's default).
XErrorHandler& XDisplayPreviousErrorHandler()
{
    static XErrorHandler previous = nullptr;
    return previous;
}

// Errors of single requests of our connection (a window id that went away, a failed SHM attach)
// must not end the process as Xlib's default handler does; the errors of the host's connections
// go on to the handler that was there before, which gets the process back when the connection
// closes.
int XDisplayHandleError(Display* display, XErrorEvent* error)
{
    // Returning is enough to go on: Xlib ignores the value, and the request that failed simply has
    // no effect.
    if (display == XDisplayGlobals().display)
        return 0;
    const XErrorHandler previous = XDisplayPreviousErrorHandler();
    return previous != nullptr ? previous(display, error) : 0;
}

// Gives the UTF-16 unit a key symbol types, or 0 for keys without a character such as arrows and
// function keys.
char16_t XDisplayCharacterOfKeySym(KeySym keySym)
{
    // In the printable Latin-1 ranges the key symbol equals the character code, so 0x41 is u'A'
    // without a table.
    if ((keySym >= 0x20 && keySym <= 0x7E) || (keySym >= 0xA0 && keySym <= 0xFF))
        return char16_t(keySym);
    // X encodes other Unicode characters as 0x01000000 plus the code point: 0x010020AC gives
    // 0x20AC. The upper bound keeps the result within one UTF-16 unit; symbols above it end as 0.
    if (keySym >= 0x01000100 && keySym <= 0x0100FFFF)
        return char16_t(keySym - 0x01000000);
    switch (keySym)
    {
    case XK_Return:
    case XK_KP_Enter:
        return u'\r';
    case XK_BackSpace:
        return u'\b';
    case XK_Tab:
        return u'\t';
    case XK_Escape:
        return char16_t(27);
    case XK_Delete:
        return char16_t(127);
    default:
        break;
    }
    // The keypad digits are consecutive symbols, so XK_KP_0 + 5 gives u'5'.
    if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
        return char16_t(u'0' + (keySym - XK_KP_0));
    return 0;
}

// Sends one client message of the drag exchange. Our own window goes into the first data word,
// which is how the source tells which target is answering.
void XDisplaySendDndMessage(Display* display, Window to, Atom type, long l1, long l2, long l3, long l4, Window from)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.display = display;
    message.xclient.window = to;
    message.xclient.message_type = type;
    // Format 32 means that the data are read as the five longs of data.l.
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(from);
    message.xclient.data.l[1] = l1;
    message.xclient.data.l[2] = l2;
    message.xclient.data.l[3] = l3;
    message.xclient.data.l[4] = l4;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events that client has selected.
    XSendEvent(display, to, False, NoEventMask, &message);
    // The drag source waits for this answer, so it must not linger in Xlib's output buffer.
    XFlush(display);
}

// Whether the drag source offers "text/uri-list": among the three types of the enter message,
// or in its XdndTypeList when it offers more.
bool XDisplayDragOffersUris(Display* display, const XClientMessageEvent& enter, Atom uriList, Atom typeList)
{
    // Bit 0 of the second word tells that the source has more than three types; when it is clear,
    // the words 2 to 4 hold them all.
    if ((enter.data.l[1] & 1) == 0)
    {
        for (int i = 2; i <= 4; ++i)
        {
            if (Atom(enter.data.l[i]) == uriList)
                return true;
        }
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool offers = false;
    // The length counts 32-bit units, so at most 1024 atoms are looked at. A list that cannot be
    // read counts as no URI list.
    if (XGetWindowProperty(display, Window(enter.data.l[0]), typeList, 0, 1024, False, XA_ATOM, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr)
    {
        // Xlib returns format 32 properties as an array of longs, also where a long has 64 bits,
        // and that matches the size of Atom. The loop tests the format because other formats have
        // another element size.
        const Atom* types = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < items && format == 32; ++i)
            offers = offers || types[i] == uriList;
        XFree(data);
    }
    return offers;
}

// One message of the XDND exchange for our window: enter notes what the source offers, position
// answers whether a URI list is accepted, drop asks for the data, which arrive by SelectionNotify.
void XDisplayHandleDndMessage(XDisplayState& state, const XClientMessageEvent& message)
{
    Display* display = state.display;
    const XDisplayDndAtoms atoms = XDisplayDnd(display);
    const Window source = Window(message.data.l[0]);
    if (message.message_type == atoms.enter)
    {
        // A new enter replaces whatever an earlier drag left behind, so a source that vanished
        // without a leave cannot block the next one.
        state.dragSource = source;
        state.dragTarget = message.window;
        state.dragOffersUris = XDisplayDragOffersUris(display, message, atoms.uriList, atoms.typeList);
        state.dropPending = false;
    }
    else if (message.message_type == atoms.position)
    {
        // The source must be the one that entered: what dragOffersUris says belongs to that drag
        // and not to another client's message.
        const bool accept = state.dragOffersUris && source == state.dragSource;
        XDisplaySendDndMessage(display, source, atoms.status, accept ? 1 : 0, 0, 0,
                               accept ? long(atoms.actionCopy) : 0, message.window);
        // The position is packed as x in the upper and y in the lower 16 bits. The step through
        // int16_t restores the sign: 0x0064FFF6 gives x 100 and y -10.
        const long packed = message.data.l[2];
        state.dropX = int32_t(int16_t((packed >> 16) & 0xFFFF));
        state.dropY = int32_t(int16_t(packed & 0xFFFF));
    }
    else if (message.message_type == atoms.leave)
    {
        state.dragSource = 0;
        state.dragOffersUris = false;
    }
    else if (message.message_type == atoms.drop)
    {
        // A refused drop is finished at once, because the source otherwise waits for an answer
        // that no later event would trigger.
        if (!state.dragOffersUris || source != state.dragSource)
        {
            XDisplaySendDndMessage(display, source, atoms.finished, 0, 0, 0, 0, message.window);
            state.dragSource = 0;
            return;
        }
        // The data are not here yet. XConvertSelection asks the source to write them to the
        // CORVALE_DROP property of our window, and XDisplayTakeDropData goes on when the
        // SelectionNotify arrives.
        state.dropPending = true;
        // The timestamp is the one the drop message carries, so the request refers to the
        // selection as it was owned at the drop.
        XConvertSelection(display, atoms.selection, atoms.uriList, atoms.property, message.window,
                          Time(message.data.l[2]));
        XFlush(display);
    }
}

// The data of a pending drop, read from our window's property; finishes the exchange.
bool XDisplayTakeDropData(XDisplayState& state, const XSelectionEvent& selection, WindowEvent& event)
{
    Display* display = state.display;
    const XDisplayDndAtoms atoms = XDisplayDnd(display);
    // Notices for another selection, or without a drop waiting, leave the state and the event
    // untouched.
    if (!state.dropPending || selection.selection != atoms.selection)
        return false;
    // Cleared before the data are read, so one drop yields one event at most, even if reading
    // fails.
    state.dropPending = false;
    bool received = false;
    // The property None in the notice means that the owner could not convert the data; the
    // exchange is still finished below.
    if (selection.property != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is in 32-bit units, so up to 4 MiB are read. True deletes the property once
        // it has been read to its end, leaving the name free for the next drop.
        if (XGetWindowProperty(display, selection.requestor, selection.property, 0, 1 << 20, True, AnyPropertyType,
                               &type, &format, &items, &after, &data) == Success &&
            data != nullptr)
        {
            // Format 8 is plain bytes, and items is then the byte count. The text is the raw URI
            // list; splitting it into lines is left to the receiver of the event.
            if (format == 8)
            {
                event.text.assign(reinterpret_cast<const char*>(data), items);
                received = true;
            }
            XFree(data);
        }
    }
    // Sent on success and on failure alike, so the source can end its drag and release the data.
    XDisplaySendDndMessage(display, state.dragSource, atoms.finished, received ? 1 : 0, 0,
                           received ? long(atoms.actionCopy) : 0, 0, selection.requestor);
    state.dragSource = 0;
    if (!received)
        return false;
    event.kind = WindowEventKind::Drop;
    // The requestor is the window named in XConvertSelection, hence the one the drop was made on.
    event.window = selection.requestor;
    event.rootX = state.dropX;
    event.rootY = state.dropY;
    event.time = uint32_t(selection.time);
    return true;
}

// Asks for the extension once and remembers a missing one as -1. Zero can stand for not asked
// because X gives extensions opcodes from 128 up.
int XDisplayInputOpcode(XDisplayState& state)
{
    if (state.inputOpcode == 0)
    {
        int opcode = 0, eventBase = 0, errorBase = 0;
        state.inputOpcode = XQueryExtension(state.display, "XInputExtension", &opcode, &eventBase, &errorBase)
                                ? opcode
                                : -1;
    }
    return state.inputOpcode;
}

// A touch contact of XInput 2.2; false for every other generic event.
bool XDisplayTakeTouchEvent(XDisplayState& state, XEvent& x, WindowEvent& event)
{
    const int opcode = XDisplayInputOpcode(state);
    // The order matters: the extension is compared first, and only an event of XInput has its data
    // claimed. XGetEventData must succeed before xcookie.data may be read.
    if (opcode <= 0 || x.xcookie.extension != opcode || !XGetEventData(state.display, &x.xcookie))
        return false;
    bool taken = false;
    const int type = x.xcookie.evtype;
    if (type == XI_TouchBegin || type == XI_TouchUpdate || type == XI_TouchEnd)
    {
        // The data belong to Xlib until XFreeEventData, so every value needed is copied into the
        // event before that call.
        const auto* device = static_cast<const XIDeviceEvent*>(x.xcookie.data);
        event.kind = type == XI_TouchBegin    ? WindowEventKind::TouchDown
                     : type == XI_TouchUpdate ? WindowEventKind::TouchUpdate
                                              : WindowEventKind::TouchUp;
        event.window = device->event;
        event.touchId = device->detail;
        // XInput reports fractions of a pixel; the conversion cuts them off, so 10.7 becomes 10.
        event.x = int32_t(device->event_x);
        event.y = int32_t(device->event_y);
        event.rootX = int32_t(device->root_x);
        event.rootY = int32_t(device->root_y);
        event.modifiers = uint32_t(device->mods.effective);
        event.time = uint32_t(device->time);
        taken = true;
    }
    // Pairs with the successful XGetEventData above and runs for events that are not touches too;
    // otherwise their data would leak.
    XFreeEventData(state.display, &x.xcookie);
    return taken;
}

// XCheckIfEvent's predicate that looks at the queue without taking anything.
Bool XDisplayNoteInput(Display*, XEvent* x, XPointer found)
{
    // Runs while Xlib walks its queue, so it must not call Xlib itself. Its result goes out
    // through the found pointer, as the return value has another use.
    switch (x->type)
    {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
        *reinterpret_cast<bool*>(found) = true;
        break;
    default:
        break;
    }
    // False tells XCheckIfEvent that the event does not match, so it stays queued and the walk
    // goes on to the next one.
    return False;
}

} // namespace

// Opens the connection for the first caller and counts a reference for later ones. The first
// caller's thread becomes the GUI thread. On failure nothing stays open and the state is
// unchanged; the reason goes to error when the caller passed one.
bool AcquireDisplay(std::string* error)
{
    XDisplayState& state = XDisplayGlobals();
    if (state.display != nullptr)
    {
        ++state.references;
        return true;
    }
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0)
    {
        if (error != nullptr)
            *error = "no X display: DISPLAY is not set";
        return false;
    }
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
    {
        if (error != nullptr)
            *error = std::string("could not open the X display \"") + name + "\"";
        return false;
    }
    // Non-blocking, because RunPostedTasks and WaitForGuiWork read it without knowing whether
    // anything was posted; with a counter at zero a blocking read would hang the GUI thread.
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
    {
        XCloseDisplay(display);
        if (error != nullptr)
            *error = "could not create the GUI thread's wake descriptor";
        return false;
    }
    // From here on errors of this connection end in XDisplayHandleError, which recognises them by
    // state.display.
    XDisplayPreviousErrorHandler() = XSetErrorHandler(XDisplayHandleError);
    state.display = display;
    state.references = 1;
    state.wakeDescriptor = wake;
    state.guiThread = std::this_thread::get_id();
    state.deleteWindowAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    state.protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
    return true;
}

// Drops one reference and closes the connection with the last. A call without an open connection
// does nothing.
void ReleaseDisplay() noexcept
{
    XDisplayState& state = XDisplayGlobals();
    if (state.display == nullptr || --state.references > 0)
        return;
    // The clipboard and GLX parts let go of what they hold while the connection is still open,
    // before XCloseDisplay makes the display pointer invalid.
    XClipboardForget();
    ForgetGLXConfiguration();
    XCloseDisplay(state.display);
    close(state.wakeDescriptor);
    // Also forgets the XInput opcode, the colormap and any drag, since these hold only for the
    // connection that has gone.
    state = XDisplayState();
    // The process's handler goes back as it was; one installed over ours after it stays (and
    // still reaches the previous one through ours while this module is loaded).
    const XErrorHandler current = XSetErrorHandler(XDisplayPreviousErrorHandler());
    if (current != XDisplayHandleError)
        XSetErrorHandler(current);
    XDisplayPreviousErrorHandler() = nullptr;
}

bool IsDisplayOpen() noexcept { return XDisplayGlobals().display != nullptr; }

void* GetNativeDisplay() noexcept { return XDisplayGlobals().display; }

// For a loop that polls by itself. Events that Xlib has already read into its queue do not make
// this socket readable, so the queue must be emptied before sleeping on it.
int GetDisplayDescriptor() noexcept
{
    Display* display = XDisplayGlobals().display;
    return display != nullptr ? ConnectionNumber(display) : -1;
}

// Becomes readable after a post and stays so until RunPostedTasks or WaitForGuiWork reads it; -1
// without a connection.
int GetPostedTaskDescriptor() noexcept { return XDisplayGlobals().wakeDescriptor; }

// False on every thread while no connection is open, as there is no GUI thread then.
bool IsGuiThread() noexcept
{
    const XDisplayState& state = XDisplayGlobals();
    return state.display != nullptr && state.guiThread == std::this_thread::get_id();
}

// Queues the task and then wakes the GUI thread. Pushing comes first, so that a thread woken by
// the write finds the task; with no connection the task just stays in the queue.
void PostToGuiThread(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> guard(XDisplayTaskLock());
        XDisplayTasks().push_back(std::move(task));
    }
    const int wake = XDisplayGlobals().wakeDescriptor;
    if (wake >= 0)
    {
        // An eventfd takes exactly eight bytes and adds their value to its counter. The write can
        // be refused when the counter is full, but the descriptor is readable then anyway, so the
        // result can be ignored.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wake, &one, sizeof one);
    }
}

// Runs the oldest task and answers false when there is none. The wake descriptor is left as it is;
// WaitForGuiWork clears it later.
bool RunOnePostedTask()
{
    std::function<void()> task;
    {
        std::lock_guard<std::mutex> guard(XDisplayTaskLock());
        if (XDisplayTasks().empty())
            return false;
        task = std::move(XDisplayTasks().front());
        XDisplayTasks().pop_front();
    }
    // The lock is released by now, so the task may post others; the mutex is not recursive and
    // would deadlock otherwise.
    task();
    return true;
}

bool HasPostedTasks()
{
    std::lock_guard<std::mutex> guard(XDisplayTaskLock());
    return !XDisplayTasks().empty();
}

// Runs the tasks that are queued at the call and returns their number.
int32_t RunPostedTasks()
{
    const int wake = XDisplayGlobals().wakeDescriptor;
    if (wake >= 0)
    {
        // The counter is cleared before the queue is taken. In the other order, a task posted
        // between the two steps would have its wake eaten while it still waits in the queue.
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(wake, &count, sizeof count);
    }
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> guard(XDisplayTaskLock());
        // Taking the whole queue keeps the lock short and bounds the call: a task that posts
        // itself again runs at the next call, so it cannot keep this loop going forever.
        batch.swap(XDisplayTasks());
    }
    for (auto& task : batch)
        task();
    return int32_t(batch.size());
}

// Sleeps until X events or posted tasks are there or the time is up; a negative timeout waits
// without limit. False means timeout, no connection or an interrupted poll.
bool WaitForGuiWork(int32_t timeoutMilliseconds)
{
    XDisplayState& state = XDisplayGlobals();
    if (state.display == nullptr)
        return false;
    // XPending also flushes the output buffer, so no request stays unsent during the sleep, and it
    // finds events already read from the socket, which poll would not report.
    if (XPending(state.display) > 0)
        return true;
    // The wake descriptor counts every post; tasks taken one by one leave it readable, which
    // would end every wait at once. It is cleared here while no task waits; a task posted after
    // the look below writes it again.
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(state.wakeDescriptor, &count, sizeof count);
    if (HasPostedTasks())
        return true;
    pollfd descriptors[2] = {{ConnectionNumber(state.display), POLLIN, 0}, {state.wakeDescriptor, POLLIN, 0}};
    return poll(descriptors, 2, timeoutMilliseconds) > 0;
}

// Lists the monitors with inclusive right and bottom edges: one at x 0 with width 1920 has right
// 1919. The list is empty only without a connection.
std::vector<MonitorArea> GetMonitors()
{
    std::vector<MonitorArea> monitors;
    Display* display = XDisplayGlobals().display;
    if (display == nullptr)
        return monitors;
    const Window root = DefaultRootWindow(display);
    int count = 0;
    // True asks for active monitors only.
    if (XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count))
    {
        for (int i = 0; i < count; ++i)
        {
            MonitorArea area;
            area.left = info[i].x;
            area.top = info[i].y;
            area.right = info[i].x + info[i].width - 1;
            area.bottom = info[i].y + info[i].height - 1;
            area.primary = info[i].primary != 0;
            monitors.push_back(area);
        }
        XRRFreeMonitors(info);
    }
    // When RandR reports none, the whole X screen serves as one primary monitor.
    if (monitors.empty())
    {
        const int screen = DefaultScreen(display);
        MonitorArea area;
        area.right = DisplayWidth(display, screen) - 1;
        area.bottom = DisplayHeight(display, screen) - 1;
        area.primary = true;
        monitors.push_back(area);
    }
    // The work area of the current desktop, when the window manager publishes one.
    int32_t work[4] = {0, 0, 0, 0};
    bool haveWork = false;
    // True looks the atom up without creating it; None means that no client has ever named it, so
    // there is no property to read.
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
    if (workArea != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, root, workArea, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr)
        {
            if (format == 32 && items >= 4)
            {
                // As with other format 32 properties, the values arrive as longs and not as 32-bit
                // integers. They are left, top, width and height.
                const long* values = reinterpret_cast<const long*>(data);
                for (int i = 0; i < 4; ++i)
                    work[i] = int32_t(values[i]);
                // An area without extent is ignored, and the monitors keep their full size as work
                // area.
                haveWork = work[2] > 0 && work[3] > 0;
            }
            XFree(data);
        }
    }
    for (MonitorArea& area : monitors)
    {
        area.workLeft = area.left;
        area.workTop = area.top;
        area.workRight = area.right;
        area.workBottom = area.bottom;
        if (haveWork)
        {
            // The work area spans the desktop, so it is intersected with each monitor. With a top
            // bar of 30 pixels, values of 0, 30, 1920, 1050 on a 1920x1080 monitor give top 30 and
            // bottom 30 + 1050 - 1 = 1079.
            area.workLeft = std::max(area.left, work[0]);
            area.workTop = std::max(area.top, work[1]);
            area.workRight = std::min(area.right, work[0] + work[2] - 1);
            area.workBottom = std::min(area.bottom, work[1] + work[3] - 1);
            // The intersection is empty when the published area does not touch this monitor; the
            // full monitor is used then, so callers never get an inverted rectangle.
            if (area.workRight < area.workLeft || area.workBottom < area.workTop)
            {
                area.workLeft = area.left;
                area.workTop = area.top;
                area.workRight = area.right;
                area.workBottom = area.bottom;
            }
        }
    }
    return monitors;
}

// Derives the scale from the Xft.dpi resource relative to 96: 144 gives 1.5. A missing, unreadable
// or non-positive value gives 1.0.
double GetDisplayScale()
{
    Display* display = XDisplayGlobals().display;
    if (display == nullptr)
        return 1.0;
    // The string belongs to the display and must not be freed. Xlib fetched it when the connection
    // opened, so a later change of the resource shows only after a new connection.
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr)
        return 1.0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr)
        return 1.0;
    double scale = 1.0;
    char* type = nullptr;
    XrmValue value;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) == True && value.addr != nullptr)
    {
        const double dpi = std::atof(value.addr);
        if (dpi > 0.0)
            scale = dpi / 96.0;
    }
    // value.addr points into the database, so it may be destroyed only after the number has been
    // read.
    XrmDestroyDatabase(database);
    return scale;
}

namespace
{

// The pixel of the colour (0xRRGGBB) in a true-colour visual of the depth, opaque where the depth
// holds more than the colour's bits (an alpha channel); false for a visual of another class.
bool PixelOfColour(const Visual* visual, int depth, uint32_t rgb, unsigned long& pixel)
{
    // Only in these classes do the masks split a pixel into channels; in the others a pixel is an
    // index into a colormap.
    if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor))
        return false;
    // Scales an 8-bit channel to the width of its mask, rounding to nearest, and moves it into
    // place. For the mask 0xF800 the shift is 11 and the maximum 31, so 128 becomes (128 * 31 +
    // 127) / 255 = 16 and the result 0x8000.
    const auto channel = [](unsigned long mask, uint32_t value) -> unsigned long {
        // Without this test the search for the lowest set bit would not end.
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        const unsigned long most = mask >> shift;
        return ((value * most + 127) / 255) << shift;
    };
    pixel = channel(visual->red_mask, (rgb >> 16) & 0xFFu) | channel(visual->green_mask, (rgb >> 8) & 0xFFu) |
            channel(visual->blue_mask, rgb & 0xFFu);
    // The test avoids shifting by the full width of the type, which is undefined in C++.
    const unsigned long all = depth >= int(sizeof(unsigned long) * 8) ? ~0ul : (1ul << depth) - 1;
    // Sets the bits of the depth outside the colour masks. Depth 32 with three 8-bit channels
    // gains 0xFF000000; depth 24 gains nothing.
    pixel |= all & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
    return true;
}

} // namespace

// Creates a window and returns its id, or 0 without a connection. It is a child of
// creation.parent, or a top-level window when that is 0.
NativeWindow CreateNativeWindow(const WindowCreation& creation)
{
    XDisplayState& state = XDisplayGlobals();
    Display* display = state.display;
    if (display == nullptr)
        return 0;
    const int screen = DefaultScreen(display);
    const Window parent = creation.parent != 0 ? Window(creation.parent) : RootWindow(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWBackPixmap | CWBorderPixel | CWBitGravity;
    // Without a background the server paints nothing on exposure or resize, so the old pixels stay
    // until the program draws. The north-west gravity likewise keeps the contents in place while
    // the size changes.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                            FocusChangeMask;
    // If no GL format can be chosen, the window is still made, with the default visual.
    if (creation.openGLVisual && ChooseGLPixelFormat() > 0)
    {
        const XVisualInfo* info = static_cast<const XVisualInfo*>(GetGLVisualInfo());
        visual = info->visual;
        depth = info->depth;
        // The window's colormap must have been made for its visual, or the server refuses the
        // window. Border pixel is in the mask for a like reason: a border inherited from a parent
        // of another depth is an error too.
        if (state.openGLColormap == 0)
            state.openGLColormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
        attributes.colormap = state.openGLColormap;
        mask |= CWColormap;
    }
    // The plain colour replaces the None pixmap only when the visual can express it; otherwise the
    // window stays without a background.
    if (creation.hasBackground && PixelOfColour(visual, depth, creation.backgroundRgb, attributes.background_pixel))
        mask = (mask & ~CWBackPixmap) | CWBackPixel;
    const Window window =
        XCreateWindow(display, parent, creation.x, creation.y, unsigned(std::max(creation.width, 1)),
                      unsigned(std::max(creation.height, 1)), 0, depth, InputOutput, visual, mask, &attributes);
    if (window == 0)
        return 0;
    // Asks the window manager to send WM_DELETE_WINDOW instead of cutting the connection;
    // PollWindowEvent turns that message into a Close event.
    XSetWMProtocols(display, window, &state.deleteWindowAtom, 1);
    if (!creation.title.empty())
        XStoreName(display, window, creation.title.c_str());
    if (creation.mapped)
        XMapWindow(display, window);
    XFlush(display);
    return window;
}

// Takes the defaults of WindowCreation except for the visual, which is the OpenGL one when
// available.
NativeWindow CreateTimerWindow()
{
    WindowCreation creation;
    creation.openGLVisual = true;
    return CreateNativeWindow(creation);
}

// A parent of 0 moves the window to the root, making it top-level again.
void ReparentNativeWindow(NativeWindow window, NativeWindow parent, int32_t x, int32_t y)
{
    if (Display* display = XDisplayGlobals().display)
        XReparentWindow(display, Window(window), parent != 0 ? Window(parent) : DefaultRootWindow(display), x, y);
}

void SetNativeWindowBackground(NativeWindow window, uint32_t rgb)
{
    Display* display = XDisplayGlobals().display;
    XWindowAttributes attributes{};
    // The window's own visual and depth are asked from the server, since a window with the OpenGL
    // visual may need another pixel value than one with the default visual.
    if (display == nullptr || window == 0 || XGetWindowAttributes(display, Window(window), &attributes) == 0)
        return;
    unsigned long pixel = 0;
    // This changes no pixel on the screen: the server uses the new background when it next clears
    // or exposes part of the window.
    if (PixelOfColour(attributes.visual, attributes.depth, rgb, pixel))
        XSetWindowBackground(display, Window(window), pixel);
}

void ClearNativeWindowBackground(NativeWindow window)
{
    if (Display* display = XDisplayGlobals().display; display != nullptr && window != 0)
        XSetWindowBackgroundPixmap(display, Window(window), None);
}

void MapNativeWindow(NativeWindow window)
{
    if (Display* display = XDisplayGlobals().display)
        XMapWindow(display, Window(window));
}

void UnmapNativeWindow(NativeWindow window)
{
    if (Display* display = XDisplayGlobals().display)
        XUnmapWindow(display, Window(window));
}

void MoveNativeWindow(NativeWindow window, int32_t x, int32_t y)
{
    if (Display* display = XDisplayGlobals().display)
        XMoveWindow(display, Window(window), x, y);
}

// Sizes below 1 are raised to 1, as at creation, because the server rejects zero.
void ResizeNativeWindow(NativeWindow window, int32_t width, int32_t height)
{
    if (Display* display = XDisplayGlobals().display)
        XResizeWindow(display, Window(window), unsigned(std::max(width, 1)), unsigned(std::max(height, 1)));
}

// Sets the limits the window manager should respect when the user resizes. Zero or less in both
// values of a pair removes that limit.
void SetNativeWindowSizeHints(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                              int32_t maxHeight)
{
    Display* display = XDisplayGlobals().display;
    if (display == nullptr)
        return;
    // The position the window asked for and its gravity stay; the limits are replaced.
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display, Window(window), &hints, &supplied) == 0)
        hints = XSizeHints{};
    // Drops the old minimum and maximum along with every other hint, so limits from an earlier
    // call do not survive.
    hints.flags &= USPosition | PPosition | PWinGravity;
    if (minWidth > 0 || minHeight > 0)
    {
        hints.flags |= PMinSize;
        hints.min_width = minWidth;
        hints.min_height = minHeight;
    }
    if (maxWidth > 0 || maxHeight > 0)
    {
        hints.flags |= PMaxSize;
        // With only one side limited, the other gets the largest 16-bit signed value: 800 and 0
        // become 800 by 32767. A literal 0 would be taken as a maximum.
        hints.max_width = maxWidth > 0 ? maxWidth : 32767;
        hints.max_height = maxHeight > 0 ? maxHeight : 32767;
    }
    XSetWMNormalHints(display, Window(window), &hints);
}

void DestroyNativeWindow(NativeWindow window) noexcept
{
    Display* display = XDisplayGlobals().display;
    if (display != nullptr && window != 0)
    {
        XDestroyWindow(display, Window(window));
        XFlush(display);
    }
}

// Waits until the server has handled the requests sent so far; errors they raised have reached the
// handler by then. Events stay in the queue.
void SyncDisplay()
{
    if (Display* display = XDisplayGlobals().display)
        XSync(display, False);
}

// Builds a key, button or wheel event and sends it to the target. Other kinds, and key symbols
// that no key of the current layout has, give false.
bool SendWindowEvent(NativeWindow target, const WindowEvent& event)
{
    Display* display = XDisplayGlobals().display;
    if (display == nullptr || target == 0)
        return false;
    XEvent x{};
    long mask = 0;
    switch (event.kind)
    {
    case WindowEventKind::KeyDown:
    case WindowEventKind::KeyUp:
    {
        const KeyCode code = XKeysymToKeycode(display, KeySym(event.keySym));
        if (code == 0)
            return false;
        x.xkey.type = event.kind == WindowEventKind::KeyDown ? KeyPress : KeyRelease;
        x.xkey.keycode = code;
        x.xkey.state = event.modifiers;
        x.xkey.x = event.x;
        x.xkey.y = event.y;
        x.xkey.time = event.time;
        x.xkey.same_screen = True;
        x.xkey.root = DefaultRootWindow(display);
        mask = event.kind == WindowEventKind::KeyDown ? KeyPressMask : KeyReleaseMask;
        break;
    }
    case WindowEventKind::ButtonDown:
    case WindowEventKind::ButtonUp:
    case WindowEventKind::Wheel:
    {
        const bool down = event.kind != WindowEventKind::ButtonUp;
        x.xbutton.type = down ? ButtonPress : ButtonRelease;
        // The reverse of the mapping in PollWindowEvent: up is button 4, down 5, left 6 and right
        // 7. Only the sign counts, and a vertical step goes before a horizontal one.
        x.xbutton.button = event.kind == WindowEventKind::Wheel
                               ? unsigned(event.wheelSteps > 0 ? 4 : event.wheelSteps < 0 ? 5
                                                                 : event.wheelStepsX < 0 ? 6 : 7)
                               : unsigned(event.button);
        x.xbutton.state = event.modifiers;
        x.xbutton.x = event.x;
        x.xbutton.y = event.y;
        x.xbutton.time = event.time;
        x.xbutton.same_screen = True;
        x.xbutton.root = DefaultRootWindow(display);
        mask = down ? ButtonPressMask : ButtonReleaseMask;
        break;
    }
    default:
        return false;
    }
    x.xany.window = Window(target);
    x.xany.display = display;
    // With True, an event that no client selected on the target goes up to the nearest ancestor
    // where one did. A non-zero status says that the event could be encoded, not that a window
    // received it.
    const Status sent = XSendEvent(display, Window(target), True, mask, &x);
    XFlush(display);
    return sent != 0;
}

// Returns 0 when the window is gone or the query fails. For a top-level window the answer is the
// root, or the frame a window manager put around it.
NativeWindow GetNativeWindowParent(NativeWindow window)
{
    Display* display = XDisplayGlobals().display;
    if (display == nullptr || window == 0)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, Window(window), &root, &parent, &children, &count) == 0)
        return 0;
    // XQueryTree always lists the children as well; the list is ours to free.
    if (children != nullptr)
        XFree(children);
    return parent;
}

// Returns the next event of interest, or false once the queue is empty. Inside the switch,
// continue drops the current X event and goes on with the next, while return hands it out. It does
// not wait for events to come.
bool PollWindowEvent(WindowEvent& event)
{
    XDisplayState& state = XDisplayGlobals();
    Display* display = state.display;
    if (display == nullptr)
        return false;
    while (XPending(display) > 0)
    {
        XEvent x;
        XNextEvent(display, &x);
        // Reset for each X event, so fields set for one that was dropped do not leak into the one
        // returned.
        event = WindowEvent();
        event.window = x.xany.window;
        switch (x.type)
        {
        case ButtonPress:
        case ButtonRelease:
            event.x = x.xbutton.x;
            event.y = x.xbutton.y;
            event.rootX = x.xbutton.x_root;
            event.rootY = x.xbutton.y_root;
            event.modifiers = x.xbutton.state;
            event.time = uint32_t(x.xbutton.time);
            // X reports the wheel as buttons 4 to 7: 4 is one step up, 5 one down, 6 one left and
            // 7 one right.
            if (x.xbutton.button >= 4 && x.xbutton.button <= 7)
            {
                if (x.type == ButtonRelease)
                    continue; // a wheel step is one press
                event.kind = WindowEventKind::Wheel;
                if (x.xbutton.button <= 5)
                    event.wheelSteps = x.xbutton.button == 4 ? 1 : -1;
                else
                    event.wheelStepsX = x.xbutton.button == 6 ? -1 : 1;
                return true;
            }
            event.kind = x.type == ButtonPress ? WindowEventKind::ButtonDown : WindowEventKind::ButtonUp;
            event.button = int32_t(x.xbutton.button);
            return true;
        case MotionNotify:
            event.kind = WindowEventKind::Motion;
            event.x = x.xmotion.x;
            event.y = x.xmotion.y;
            event.rootX = x.xmotion.x_root;
            event.rootY = x.xmotion.y_root;
            event.modifiers = x.xmotion.state;
            event.time = uint32_t(x.xmotion.time);
            return true;
        case KeyPress:
        case KeyRelease:
        {
            event.kind = x.type == KeyPress ? WindowEventKind::KeyDown : WindowEventKind::KeyUp;
            char buffer[8];
            KeySym keySym = NoSymbol;
            // Only the key symbol is used. With Control held, the buffer would hold a control
            // code, while the symbol of Ctrl+A is still that of the letter and gives the character
            // u'a'.
            XLookupString(&x.xkey, buffer, sizeof buffer, &keySym, nullptr);
            event.keySym = uint32_t(keySym);
            event.character = XDisplayCharacterOfKeySym(keySym);
            // The virtual key names the key, not what it types with Shift: the unshifted symbol.
            event.virtualKey = VirtualKeyOfKeySym(uint32_t(XLookupKeysym(&x.xkey, 0)));
            event.modifiers = x.xkey.state;
            event.x = x.xkey.x;
            event.y = x.xkey.y;
            event.time = uint32_t(x.xkey.time);
            return true;
        }
        case FocusIn:
        case FocusOut:
            // A keyboard grab of another client (a window manager's or an input method's
            // shortcut) takes the keys only for a moment and gives them back with the focus where
            // it was: no change of focus, so a popup that closes when it loses the focus stays.
            if (x.xfocus.mode == NotifyGrab || x.xfocus.mode == NotifyUngrab)
                continue;
            event.kind = x.type == FocusIn ? WindowEventKind::FocusGained : WindowEventKind::FocusLost;
            return true;
        case EnterNotify:
        case LeaveNotify:
            // The crossings a pointer grab or its end makes (the capture of a press, a popup's
            // grab) are no move of the pointer: a control that lost its press by one would never
            // see the release that ends its capture.
            if (x.xcrossing.mode != NotifyNormal)
                continue;
            event.kind = x.type == EnterNotify ? WindowEventKind::Enter : WindowEventKind::Leave;
            event.x = x.xcrossing.x;
            event.y = x.xcrossing.y;
            event.modifiers = x.xcrossing.state;
            return true;
        case Expose:
            // One exposure can come as several rectangles; count tells how many still follow, so a
            // receiver can wait for 0 before it repaints.
            event.kind = WindowEventKind::Exposed;
            event.x = x.xexpose.x;
            event.y = x.xexpose.y;
            event.width = x.xexpose.width;
            event.height = x.xexpose.height;
            event.count = x.xexpose.count;
            return true;
        case DestroyNotify:
            // Only the window's own notice: a parent's report of a child (substructure) is not
            // asked for.
            if (x.xdestroywindow.window != x.xdestroywindow.event)
                continue;
            event.kind = WindowEventKind::Destroyed;
            event.window = x.xdestroywindow.window;
            return true;
        case ConfigureNotify:
            event.kind = WindowEventKind::Configure;
            event.window = x.xconfigure.window;
            event.x = x.xconfigure.x;
            event.y = x.xconfigure.y;
            event.width = x.xconfigure.width;
            event.height = x.xconfigure.height;
            return true;
        case ClientMessage:
            // Both the type and the first word must match, as WM_PROTOCOLS carries other protocols
            // too. The remaining messages go to the drag handler, which ignores types it does not
            // know.
            if (x.xclient.message_type == state.protocolsAtom && Atom(x.xclient.data.l[0]) == state.deleteWindowAtom)
            {
                event.kind = WindowEventKind::Close;
                return true;
            }
            XDisplayHandleDndMessage(state, x.xclient);
            continue;
        case SelectionNotify:
            // False also covers a drop whose data failed to arrive; the source has been answered
            // by then and no event is reported.
            if (XDisplayTakeDropData(state, x.xselection, event))
                return true;
            continue;
        case SelectionRequest:
        case SelectionClear:
            // Other clients asking for our clipboard text get their answer here, so a program that
            // stops polling also stops serving pastes.
            XClipboardServe(&x);
            continue;
        case GenericEvent:
            if (XDisplayTakeTouchEvent(state, x, event))
                return true;
            continue;
        default:
            continue;
        }
    }
    return false;
}

char16_t CharacterOfKeySym(uint32_t keySym) noexcept { return XDisplayCharacterOfKeySym(KeySym(keySym)); }

// Maps a key symbol to a virtual key code, 0 when it has none. The contiguous ranges are computed
// first and the rest is looked up in the table.
int32_t VirtualKeyOfKeySym(uint32_t keySym) noexcept
{
    // Both cases of a letter give the same code, that of the capital: 'a' and 'A' give 0x41.
    if (keySym >= XK_a && keySym <= XK_z)
        return int32_t(keySym - XK_a + 'A');
    if ((keySym >= XK_A && keySym <= XK_Z) || (keySym >= XK_0 && keySym <= XK_9))
        return int32_t(keySym);
    // Consecutive symbols give consecutive codes: XK_F5 becomes 0x70 + 4 = 0x74.
    if (keySym >= XK_F1 && keySym <= XK_F24)
        return int32_t(0x70 + (keySym - XK_F1));
    if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
        return int32_t(0x60 + (keySym - XK_KP_0));
    struct Pair
    {
        uint32_t keySym;
        int32_t virtualKey;
    };
    // Several symbols may share a code, such as left and right Shift, or Home and the keypad's
    // Home. Punctuation appears by its unshifted symbol, which is what PollWindowEvent passes in.
    static constexpr Pair kKeys[] = {
        {XK_BackSpace, 0x08}, {XK_Tab, 0x09},       {XK_ISO_Left_Tab, 0x09}, {XK_Return, 0x0D},
        {XK_KP_Enter, 0x0D},  {XK_Shift_L, 0x10},   {XK_Shift_R, 0x10},      {XK_Control_L, 0x11},
        {XK_Control_R, 0x11}, {XK_Alt_L, 0x12},     {XK_Alt_R, 0x12},        {XK_Pause, 0x13},
        {XK_Caps_Lock, 0x14}, {XK_Escape, 0x1B},    {XK_space, 0x20},        {XK_Prior, 0x21},
        {XK_Next, 0x22},      {XK_End, 0x23},       {XK_Home, 0x24},         {XK_Left, 0x25},
        {XK_Up, 0x26},        {XK_Right, 0x27},     {XK_Down, 0x28},         {XK_Print, 0x2C},
        {XK_Insert, 0x2D},    {XK_Delete, 0x2E},    {XK_Super_L, 0x5B},      {XK_Super_R, 0x5C},
        {XK_Menu, 0x5D},      {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B},     {XK_KP_Separator, 0x6C},
        {XK_KP_Subtract, 0x6D}, {XK_KP_Decimal, 0x6E}, {XK_KP_Divide, 0x6F}, {XK_Num_Lock, 0x90},
        {XK_Scroll_Lock, 0x91}, {XK_KP_Home, 0x24}, {XK_KP_End, 0x23},       {XK_KP_Left, 0x25},
        {XK_KP_Up, 0x26},     {XK_KP_Right, 0x27},  {XK_KP_Down, 0x28},      {XK_KP_Prior, 0x21},
        {XK_KP_Next, 0x22},   {XK_KP_Insert, 0x2D}, {XK_KP_Delete, 0x2E},    {XK_semicolon, 0xBA},
        {XK_equal, 0xBB},     {XK_comma, 0xBC},     {XK_minus, 0xBD},        {XK_period, 0xBE},
        {XK_slash, 0xBF},     {XK_grave, 0xC0},     {XK_bracketleft, 0xDB},  {XK_backslash, 0xDC},
        {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE},
    };
    for (const Pair& pair : kKeys)
    {
        if (pair.keySym == keySym)
            return pair.virtualKey;
    }
    return 0;
}

// Tells whether keyboard or pointer input waits, without taking an event, so long work can stop
// early and leave the input to PollWindowEvent.
bool IsInputEventQueued()
{
    Display* display = XDisplayGlobals().display;
    if (display == nullptr || XPending(display) == 0)
        return false;
    bool found = false;
    XEvent unused;
    // The predicate refuses every event, so unused is never filled; the walk over the queue only
    // sets found.
    XCheckIfEvent(display, &unused, XDisplayNoteInput, reinterpret_cast<XPointer>(&found));
    return found;
}

void DiscardMotionEvents(NativeWindow window)
{
    Display* display = XDisplayGlobals().display;
    if (display == nullptr || window == 0)
        return;
    // Brings the motions the server has already sent into the local queue; without it they would
    // turn up after the loop has ended.
    XSync(display, False);
    XEvent motion;
    // Removes only this window's motions. Clicks, keys and other windows' events keep their places
    // in the queue.
    while (XCheckTypedWindowEvent(display, Window(window), MotionNotify, &motion))
    {
    }
}

void SendSyntheticMotionEvents(NativeWindow window, int32_t count)
{
    Display* display = XDisplayGlobals().display;
    if (display == nullptr || window == 0)
        return;
    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.window = Window(window);
    motion.xmotion.root = DefaultRootWindow(display);
    motion.xmotion.same_screen = True;
    for (int32_t i = 0; i < count; ++i)
    {
        // The two moduli differ, so successive positions differ too: event 100 lands at 3, 11. No
        // pair comes back before 97 * 89 = 8633 events.
        motion.xmotion.x = i % 97;
        motion.xmotion.y = i % 89;
        XSendEvent(display, Window(window), False, PointerMotionMask, &motion);
    }
    // Returns after the server has processed every send, so motions meant for this client are in
    // its queue.
    XSync(display, False);
}

// Empties the queue without translating it and returns the number of events taken. Input,
// exposures and close requests among them are lost to PollWindowEvent.
int32_t DrainEventsBare()
{
    Display* display = XDisplayGlobals().display;
    if (display == nullptr)
        return 0;
    int32_t taken = 0;
    XEvent event;
    while (XPending(display) > 0)
    {
        XNextEvent(display, &event);
        // Clipboard requests are still answered, because another client may be waiting for the
        // data.
        XClipboardServe(&event);
        ++taken;
    }
    return taken;
}

} // namespace corvale::platform
