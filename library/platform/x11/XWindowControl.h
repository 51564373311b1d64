#pragma once

#include "platform/x11/XDisplay.h"

#include <cstdint>
#include <string>

namespace corvale::platform
{

// What the window service asks of a window beyond creating it: the window manager's hints,
// state, geometry, focus, the pointer (grab, warp, position, cursors) and touch selection. Every
// call is for the GUI thread and does nothing (or answers its neutral value) without a display or
// for window 0.

// How a window presents itself to the window manager.
struct NativeWindowHints
{
    bool skipTaskbar = false; // _NET_WM_STATE_SKIP_TASKBAR
    bool overrideRedirect = false; // menus: no decoration and no window-manager placement
    bool acceptsFiles = false; // XdndAware, version 5
};
void SetNativeWindowHints(NativeWindow window, const NativeWindowHints& hints);

// What a window that another window opened (a menu, a popup, a dialog) tells the window manager
// before it is mapped: its type (_NET_WM_WINDOW_TYPE), the top-level window it belongs to
// (WM_TRANSIENT_FOR, 0: none), override-redirect for menus, the position it asks for
// (WM_NORMAL_HINTS with USPosition and PPosition and static gravity, so that the point is the
// client window's own top-left, not its frame's; the size limits stay) and, for a window that
// draws its own caption bar, no decoration of the manager's (_MOTIF_WM_HINTS), so that it shows
// one title.
enum class NativeWindowType : int32_t
{
    Normal,
    Dialog,
    PopupMenu,
};
struct NativeWindowRole
{
    NativeWindowType type = NativeWindowType::Normal;
    NativeWindow transientFor = 0;
    bool overrideRedirect = false;
    bool undecorated = false;
    int32_t x = 0, y = 0;
};
void SetNativeWindowRole(NativeWindow window, const NativeWindowRole& role);
void SetNativeWindowTitle(NativeWindow window, const std::string& title);

// Whether the window is mapped and all its ancestors are (IsViewable).
bool IsNativeWindowViewable(NativeWindow window);
// Whether the window manager reports the window iconified (WM_STATE IconicState).
bool IsNativeWindowIconified(NativeWindow window);
void IconifyNativeWindow(NativeWindow window);
// The window's outer rectangle on the screen: position of its top-left pixel and its size.
// False when it cannot be asked.
bool GetNativeWindowGeometry(NativeWindow window, int32_t& x, int32_t& y, int32_t& width, int32_t& height);
// Raises the window and gives it the keyboard focus (takeFocus) where the server allows.
void RaiseNativeWindow(NativeWindow window, bool takeFocus);
// The top-level window that holds the keyboard focus (0 for none or the root).
NativeWindow GetFocusedNativeWindow();

// The keyboard focus as the server holds it, to be given back later: the window, or the focus
// following the pointer (window kPointerRootFocus), or none (window 0), with what the server
// does when the window goes (X's revert-to value).
inline constexpr NativeWindow kPointerRootFocus = 1;
struct NativeFocus
{
    NativeWindow window = 0;
    int32_t revertTo = 0;
};
NativeFocus GetNativeInputFocus();
// Maps a window that another of ours opened, raises it and gives it the keyboard focus when it
// can be seen. An override-redirect window shows at once: its map and focus go in one batch of
// requests, with no round trip between, so that a key typed as soon as it shows reaches it. A
// window that a window manager maps later gets no focus here (its first exposure gives it one).
// With grabKeyboard (menus) the keyboard is also grabbed for the window, as toolkits do for their
// menus, so that its keys reach it wherever a window manager puts the focus meanwhile; answers
// whether the grab was taken.
bool MapNativePopup(NativeWindow window, bool overrideRedirect, bool grabKeyboard);
// Grabs the keyboard for the window (another window's grab of ours moves to it); answers whether
// it was taken. ReleaseNativeKeyboard ends our grab.
bool GrabNativeKeyboard(NativeWindow window);
void ReleaseNativeKeyboard();
// Before a window of ours is hidden: when the keyboard focus is still on it, gives it to the
// window that had it before (a focus that followed the pointer follows it again), or to the
// fallback when that window cannot be seen any more; a focus that moved elsewhere meanwhile is
// left where it is. Done before the unmap, the focus never falls to the root window, which a
// window manager would answer late with a focus of its own choosing.
void GiveNativeFocusBack(NativeWindow from, const NativeFocus& before, NativeWindow fallback);
// Whether a viewable top-level window above the window's own (in the stacking order) overlaps
// it, so that the user cannot see all of it.
bool IsNativeWindowCovered(NativeWindow window);
// The outermost ancestor below the root window (the window itself when it is top-level; under a
// window manager its frame); 0 when it cannot be asked.
NativeWindow GetTopLevelAncestor(NativeWindow window);
// The top-level client window that holds the window: under a window manager the outermost
// ancestor the manager marked as its client (WM_STATE), not the manager's frame around it;
// without one the outermost ancestor below the root. 0 when it cannot be asked.
NativeWindow GetTopLevelClient(NativeWindow window);

// Pointer grab (capture) for the window, and its release.
bool GrabNativePointer(NativeWindow window);
void UngrabNativePointer();
// The pointer on the screen, and in the window's coordinates; the button and modifier state mask
// (X state bits) in mask when given. False when it cannot be asked.
bool QueryNativePointer(NativeWindow window, int32_t& rootX, int32_t& rootY, int32_t& windowX, int32_t& windowY,
                        uint32_t* mask = nullptr);
// Moves the pointer to a point of the window (0: of the screen).
void WarpNativePointer(NativeWindow window, int32_t x, int32_t y);
// Translates a point of the window to the screen.
bool WindowPointToScreen(NativeWindow window, int32_t x, int32_t y, int32_t& screenX, int32_t& screenY);

// Cursors: the cursor font's shapes (made once per shape and kept with the connection), a blank
// cursor, and cursors made from 32-bit premultiplied ARGB pixels. An id of 0 means the parent's
// cursor.
using NativeCursor = unsigned long;
enum class NativeCursorShape : int32_t
{
    Arrow,
    Wait,
    Cross,
    IBeam,
    Hand,
    No,
    SizeAll,
    SizeNWSE,
    SizeNS,
    SizeWE,
    Pin,
};
NativeCursor GetShapeCursor(NativeCursorShape shape);
NativeCursor GetBlankCursor();
// Answers 0 when the cursor could not be made.
NativeCursor CreateImageCursor(const uint32_t* premultipliedPixels, int32_t width, int32_t height, int32_t hotX,
                               int32_t hotY);
void DestroyImageCursor(NativeCursor cursor) noexcept;
void SetNativeWindowCursor(NativeWindow window, NativeCursor cursor);

// Asks the server for XInput 2.2 touch events of the window; false when the server has no
// XInput 2.2 (touch contacts then never arrive).
bool SelectTouchEvents(NativeWindow window);

} // namespace corvale::platform
