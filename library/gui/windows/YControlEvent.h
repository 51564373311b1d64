#pragma once

#include "gui/YBitmap.h"
#include "module/YEvent.h"
#include "module/YKeyEvent.h"

#include <cstdint>

namespace corvale
{

class YControl;

// The record that carries input and notifications to controls. Positions are in the client
// coordinates of the top-level window the event is addressed to (for keys: where the pointer
// was when the key was pressed).
struct YControlEvent
{
    // The kinds.
    static constexpr int32_t kLeftDown = 0;
    static constexpr int32_t kRightDown = 1;
    static constexpr int32_t kMiddleDown = 2;
    static constexpr int32_t kLeftUp = 3;
    static constexpr int32_t kRightUp = 4;
    static constexpr int32_t kMiddleUp = 5;
    static constexpr int32_t kLeftDoubleClick = 6;
    static constexpr int32_t kRightDoubleClick = 7;
    static constexpr int32_t kMiddleDoubleClick = 8;
    static constexpr int32_t kMouseMove = 9;
    static constexpr int32_t kWheel = 10;
    static constexpr int32_t kMouseEnter = 11;
    static constexpr int32_t kMouseLeave = 12;
    static constexpr int32_t kKeyDown = 13;
    static constexpr int32_t kKeyUp = 14;
    static constexpr int32_t kCharacter = 15;
    static constexpr int32_t kFocusGained = 16;
    static constexpr int32_t kFocusLost = 17;
    static constexpr int32_t kWindowFocus = 18;
    static constexpr int32_t kHidden = 19;
    static constexpr int32_t kWindowNotification = 21;
    // A pre-dispatch subscriber sets the kind to this to stop the dispatch.
    static constexpr int32_t kStopped = -1;

    // Modifier bits.
    static constexpr uint8_t kLeftButton = 0x01;
    static constexpr uint8_t kMiddleButton = 0x02;
    static constexpr uint8_t kRightButton = 0x04;
    static constexpr uint8_t kButtons = 0x07;
    static constexpr uint8_t kControlKey = 0x10;
    static constexpr uint8_t kAltKey = 0x20;
    static constexpr uint8_t kShiftKey = 0x40;

    YControl* target = nullptr;
    int32_t kind = 0;
    YPoint position;
    uint8_t modifiers = 0;
    int32_t key = 0;
    uint16_t character = 0;
    int32_t wheel = 0;
    // 1-based touch contact; 0 for the mouse.
    int32_t touch = 0;
    // Kind 18: non-zero when the window gained the system focus; kind 21: the sending window.
    uint64_t sender = 0;
    // Kind 18: the other window of the focus change; kind 21: the code (1 chosen, 2 cancelled).
    uint64_t other = 0;

    bool IsMouse() const noexcept { return kind >= kLeftDown && kind <= kMouseLeave; }
    bool IsKey() const noexcept { return kind >= kKeyDown && kind <= kCharacter; }
};

// The virtual key codes of key events that controls handle themselves.
namespace virtual_keys
{
inline constexpr int32_t kBackspace = 0x08;
inline constexpr int32_t kTab = 0x09;
inline constexpr int32_t kEnter = 0x0D;
inline constexpr int32_t kEscape = 0x1B;
inline constexpr int32_t kSpace = 0x20;
inline constexpr int32_t kPageUp = 0x21;
inline constexpr int32_t kPageDown = 0x22;
inline constexpr int32_t kEnd = 0x23;
inline constexpr int32_t kHome = 0x24;
inline constexpr int32_t kLeft = 0x25;
inline constexpr int32_t kUp = 0x26;
inline constexpr int32_t kRight = 0x27;
inline constexpr int32_t kDown = 0x28;
inline constexpr int32_t kDelete = 0x2E;
inline constexpr int32_t kA = 0x41;
inline constexpr int32_t kC = 0x43;
inline constexpr int32_t kH = 0x48;
inline constexpr int32_t kV = 0x56;
inline constexpr int32_t kX = 0x58;
inline constexpr int32_t kF1 = 0x70;

// The keys that move the keyboard focus from control to control: Tab and the arrows.
constexpr bool MovesFocus(int32_t key) noexcept { return key == kTab || (key >= kLeft && key <= kDown); }
} // namespace virtual_keys

// A control's shortcut event is the key event: its payload carries the control, the key, the
// modifiers, the pointer position (x in the low, y in the high 32 bits of the extra data) and the
// kind (1: before the focused controls see the key, 0: after they left it unhandled).
using YControlShortcutPayload = YKeyEventPayload;
using YControlShortcut = YKeyEventFilter;
using YControlShortcutEvent = YKeyEvent;

// The pointer position packed into a key payload's extra data.
inline uint64_t PackKeyPosition(YPoint position) noexcept
{
    return uint64_t(uint32_t(position.x)) | (uint64_t(uint32_t(position.y)) << 32);
}

} // namespace corvale
