#include "platform/x11/XWindowControl.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace corvale::platform
{

namespace
{

Display* WindowControlDisplay() { return static_cast<Display*>(GetNativeDisplay()); }

// The font cursors and the blank cursor belong to the connection they were made on: they are
// made again when another connection is open.
struct WindowControlCursors
{
    Display* display = nullptr;
    std::map<int32_t, Cursor> shapes;
    Cursor blank = 0;
};

WindowControlCursors& WindowControlCursorCache()
{
    static WindowControlCursors cache;
    Display* display = WindowControlDisplay();
    if (cache.display != display)
    {
        cache = WindowControlCursors();
        cache.display = display;
    }
    return cache;
}

void WindowControlAddState(Display* display, Window window, Atom state)
{
    const Atom netState = XInternAtom(display, "_NET_WM_STATE", False);
    // Before mapping, the window manager reads the property; afterwards it takes client messages.
    XChangeProperty(display, window, netState, XA_ATOM, 32, PropModeAppend, reinterpret_cast<unsigned char*>(&state),
                    1);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = netState;
    message.xclient.format = 32;
    message.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
    message.xclient.data.l[1] = long(state);
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask,
               &message);
}

// Walks from the window up to the outermost ancestor below the root and answers it (0 when the
// server cannot be asked); client becomes the outermost window on the way that carries the
// marker property (None: none is looked for).
Window WindowControlWalkUp(Display* display, Window window, Atom marker, Window& client)
{
    Window current = window;
    client = 0;
    for (int depth = 0; depth < 64; ++depth)
    {
        if (marker != None)
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, current, marker, 0, 0, False, AnyPropertyType, &type, &format, &items,
                                   &after, &data) == Success &&
                type != None)
                client = current;
            if (data != nullptr)
                XFree(data);
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, current, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == 0 || parent == root)
            return current;
        current = parent;
    }
    return current;
}

} // namespace

void SetNativeWindowHints(NativeWindow window, const NativeWindowHints& hints)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = hints.overrideRedirect ? True : False;
    XChangeWindowAttributes(display, Window(window), CWOverrideRedirect, &attributes);
    if (hints.skipTaskbar)
        WindowControlAddState(display, Window(window), XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False));
    const Atom aware = XInternAtom(display, "XdndAware", False);
    if (hints.acceptsFiles)
    {
        Atom version = 5;
        XChangeProperty(display, Window(window), aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
    }
    else
    {
        XDeleteProperty(display, Window(window), aware);
    }
    XFlush(display);
}

void SetNativeWindowRole(NativeWindow window, const NativeWindowRole& role)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = role.overrideRedirect ? True : False;
    XChangeWindowAttributes(display, Window(window), CWOverrideRedirect, &attributes);
    const Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const char* typeName = role.type == NativeWindowType::PopupMenu ? "_NET_WM_WINDOW_TYPE_POPUP_MENU"
                           : role.type == NativeWindowType::Dialog  ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                                    : "_NET_WM_WINDOW_TYPE_NORMAL";
    Atom value = XInternAtom(display, typeName, False);
    XChangeProperty(display, Window(window), windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    if (role.transientFor != 0)
        XSetTransientForHint(display, Window(window), Window(role.transientFor));
    else
        XDeleteProperty(display, Window(window), XA_WM_TRANSIENT_FOR);
    // The window manager places a window where its hints say only when they carry a position;
    // static gravity makes that the client window's own corner, whatever frame it adds.
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display, Window(window), &hints, &supplied) == 0)
        hints = XSizeHints{};
    hints.flags |= USPosition | PPosition | PWinGravity;
    hints.x = role.x;
    hints.y = role.y;
    hints.win_gravity = StaticGravity;
    XSetWMNormalHints(display, Window(window), &hints);
    // _MOTIF_WM_HINTS: flags (2: decorations given), functions, decorations (0: none), input
    // mode, status.
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    if (role.undecorated)
    {
        long motifHints[5] = {2, 0, 0, 0, 0};
        XChangeProperty(display, Window(window), motif, motif, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motifHints), 5);
    }
    else
    {
        XDeleteProperty(display, Window(window), motif);
    }
    XFlush(display);
}

void SetNativeWindowTitle(NativeWindow window, const std::string& title)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return;
    XStoreName(display, Window(window), title.c_str());
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, Window(window), name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    XFlush(display);
}

bool IsNativeWindowViewable(NativeWindow window)
{
    Display* display = WindowControlDisplay();
    XWindowAttributes attributes;
    if (display == nullptr || window == 0 || XGetWindowAttributes(display, Window(window), &attributes) == 0)
        return false;
    return attributes.map_state == IsViewable;
}

bool IsNativeWindowIconified(NativeWindow window)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return false;
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool iconic = false;
    if (XGetWindowProperty(display, Window(window), wmState, 0, 2, False, wmState, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr)
    {
        iconic = format == 32 && items >= 1 && reinterpret_cast<const long*>(data)[0] == IconicState;
        XFree(data);
    }
    return iconic;
}

void IconifyNativeWindow(NativeWindow window)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return;
    XIconifyWindow(display, Window(window), DefaultScreen(display));
    XFlush(display);
}

bool GetNativeWindowGeometry(NativeWindow window, int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    Display* display = WindowControlDisplay();
    XWindowAttributes attributes;
    if (display == nullptr || window == 0 || XGetWindowAttributes(display, Window(window), &attributes) == 0)
        return false;
    Window child = 0;
    int rootX = 0, rootY = 0;
    if (XTranslateCoordinates(display, Window(window), attributes.root, 0, 0, &rootX, &rootY, &child) == 0)
        return false;
    x = rootX;
    y = rootY;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void RaiseNativeWindow(NativeWindow window, bool takeFocus)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return;
    XRaiseWindow(display, Window(window));
    if (takeFocus && IsNativeWindowViewable(window))
        XSetInputFocus(display, Window(window), RevertToParent, CurrentTime);
    XFlush(display);
}

NativeWindow GetFocusedNativeWindow()
{
    Display* display = WindowControlDisplay();
    if (display == nullptr)
        return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == PointerRoot || focus == None || focus == DefaultRootWindow(display))
        return 0;
    return focus;
}

NativeFocus GetNativeInputFocus()
{
    NativeFocus focus;
    Display* display = WindowControlDisplay();
    if (display == nullptr)
        return focus;
    Window window = 0;
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    focus.window = window == PointerRoot ? kPointerRootFocus : window;
    focus.revertTo = revert;
    return focus;
}

bool MapNativePopup(NativeWindow window, bool overrideRedirect, bool grabKeyboard)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return false;
    XMapRaised(display, Window(window));
    // A managed window's focus waits until it can be seen: a focus asked for before fails.
    if (!overrideRedirect)
        XSync(display, False);
    if (overrideRedirect || IsNativeWindowViewable(window))
        XSetInputFocus(display, Window(window), RevertToParent, CurrentTime);
    // The grab's reply comes after the map and the focus have been carried out.
    const bool grabbed = grabKeyboard && GrabNativeKeyboard(window);
    XSync(display, False);
    return grabbed;
}

bool GrabNativeKeyboard(NativeWindow window)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return false;
    return XGrabKeyboard(display, Window(window), True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

void ReleaseNativeKeyboard()
{
    if (Display* display = WindowControlDisplay())
    {
        XUngrabKeyboard(display, CurrentTime);
        XFlush(display);
    }
}

void GiveNativeFocusBack(NativeWindow from, const NativeFocus& before, NativeWindow fallback)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || from == 0 || GetFocusedNativeWindow() != from)
        return;
    if (before.window == kPointerRootFocus)
    {
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    }
    else if (before.window != 0 && before.window != from && IsNativeWindowViewable(before.window))
    {
        XSetInputFocus(display, Window(before.window), before.revertTo, CurrentTime);
    }
    else if (fallback != 0 && fallback != from && IsNativeWindowViewable(fallback))
    {
        XSetInputFocus(display, Window(fallback), RevertToParent, CurrentTime);
    }
    XFlush(display);
}

NativeWindow GetTopLevelAncestor(NativeWindow window)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return 0;
    Window client = 0;
    return WindowControlWalkUp(display, Window(window), None, client);
}

NativeWindow GetTopLevelClient(NativeWindow window)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return 0;
    Window client = 0;
    const Window top = WindowControlWalkUp(display, Window(window), XInternAtom(display, "WM_STATE", True), client);
    return top != 0 && client != 0 ? client : top;
}

bool IsNativeWindowCovered(NativeWindow window)
{
    Display* display = WindowControlDisplay();
    const Window top = Window(GetTopLevelAncestor(window));
    if (display == nullptr || top == 0)
        return false;
    XWindowAttributes own{};
    if (XGetWindowAttributes(display, top, &own) == 0 || own.map_state != IsViewable)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return false;
    // The children come bottom first: the ones after ours lie above it.
    bool covered = false;
    bool above = false;
    for (unsigned int i = 0; i < count && !covered; ++i)
    {
        if (children[i] == top)
        {
            above = true;
            continue;
        }
        XWindowAttributes other{};
        if (!above || XGetWindowAttributes(display, children[i], &other) == 0 || other.map_state != IsViewable ||
            other.c_class != InputOutput)
            continue;
        covered = other.x < own.x + own.width && own.x < other.x + other.width && other.y < own.y + own.height &&
                  own.y < other.y + other.height;
    }
    if (children != nullptr)
        XFree(children);
    return covered;
}

bool GrabNativePointer(NativeWindow window)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return false;
    const int result = XGrabPointer(display, Window(window), False,
                                    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                        LeaveWindowMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XFlush(display);
    return result == GrabSuccess;
}

void UngrabNativePointer()
{
    if (Display* display = WindowControlDisplay())
    {
        XUngrabPointer(display, CurrentTime);
        XFlush(display);
    }
}

bool QueryNativePointer(NativeWindow window, int32_t& rootX, int32_t& rootY, int32_t& windowX, int32_t& windowY,
                        uint32_t* mask)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr)
        return false;
    const Window target = window != 0 ? Window(window) : DefaultRootWindow(display);
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int state = 0;
    if (XQueryPointer(display, target, &root, &child, &rx, &ry, &wx, &wy, &state) == 0)
        return false;
    rootX = rx;
    rootY = ry;
    windowX = wx;
    windowY = wy;
    if (mask != nullptr)
        *mask = state;
    return true;
}

void WarpNativePointer(NativeWindow window, int32_t x, int32_t y)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr)
        return;
    XWarpPointer(display, None, window != 0 ? Window(window) : DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XFlush(display);
}

bool WindowPointToScreen(NativeWindow window, int32_t x, int32_t y, int32_t& screenX, int32_t& screenY)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return false;
    Window child = 0;
    int sx = 0, sy = 0;
    if (XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), x, y, &sx, &sy, &child) == 0)
        return false;
    screenX = sx;
    screenY = sy;
    return true;
}

NativeCursor GetShapeCursor(NativeCursorShape shape)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr)
        return 0;
    static constexpr unsigned int kGlyphs[] = {XC_left_ptr, XC_watch, XC_crosshair, XC_xterm,
                                               XC_hand2, XC_X_cursor, XC_fleur, XC_bottom_right_corner,
                                               XC_sb_v_double_arrow, XC_sb_h_double_arrow, XC_hand1};
    const int32_t index = int32_t(shape);
    if (index < 0 || index >= int32_t(std::size(kGlyphs)))
        return 0;
    WindowControlCursors& cache = WindowControlCursorCache();
    Cursor& cursor = cache.shapes[index];
    if (cursor == 0)
        cursor = XCreateFontCursor(display, kGlyphs[index]);
    return cursor;
}

NativeCursor GetBlankCursor()
{
    Display* display = WindowControlDisplay();
    if (display == nullptr)
        return 0;
    WindowControlCursors& cache = WindowControlCursorCache();
    if (cache.blank == 0)
    {
        static const char empty[8] = {};
        const Pixmap pixmap = XCreateBitmapFromData(display, DefaultRootWindow(display), empty, 8, 8);
        XColor black{};
        cache.blank = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(display, pixmap);
    }
    return cache.blank;
}

NativeCursor CreateImageCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || pixels == nullptr || width < 1 || height < 1)
        return 0;
    XcursorImage* image = XcursorImageCreate(width, height);
    if (image == nullptr)
        return 0;
    image->xhot = XcursorDim(std::clamp(hotX, 0, width - 1));
    image->yhot = XcursorDim(std::clamp(hotY, 0, height - 1));
    std::memcpy(image->pixels, pixels, size_t(width) * size_t(height) * sizeof(uint32_t));
    const Cursor cursor = XcursorImageLoadCursor(display, image);
    XcursorImageDestroy(image);
    return cursor;
}

void DestroyImageCursor(NativeCursor cursor) noexcept
{
    Display* display = WindowControlDisplay();
    if (display != nullptr && cursor != 0)
        XFreeCursor(display, Cursor(cursor));
}

void SetNativeWindowCursor(NativeWindow window, NativeCursor cursor)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return;
    if (cursor != 0)
        XDefineCursor(display, Window(window), Cursor(cursor));
    else
        XUndefineCursor(display, Window(window));
    XFlush(display);
}

bool SelectTouchEvents(NativeWindow window)
{
    Display* display = WindowControlDisplay();
    if (display == nullptr || window == 0)
        return false;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return false;
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
        return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_TouchBegin);
    XISetMask(bits, XI_TouchUpdate);
    XISetMask(bits, XI_TouchEnd);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    const bool selected = XISelectEvents(display, Window(window), &mask, 1) == Success;
    XFlush(display);
    return selected;
}

} // namespace corvale::platform
