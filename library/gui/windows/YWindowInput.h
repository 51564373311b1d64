#pragma once

#include "core/YString.h"
#include "core/YStringArray.h"

#include <cstdint>
#include <string_view>

namespace corvale
{

class YControl;

// The input event types a native window produces, as the control base's dispatcher takes them.
namespace window_input
{
inline constexpr int32_t kLeftDown = 0;
inline constexpr int32_t kRightDown = 1;
inline constexpr int32_t kMiddleDown = 2;
inline constexpr int32_t kLeftUp = 3;
inline constexpr int32_t kRightUp = 4;
inline constexpr int32_t kMiddleUp = 5;
inline constexpr int32_t kLeftDoubleClick = 6;
inline constexpr int32_t kRightDoubleClick = 7;
inline constexpr int32_t kMiddleDoubleClick = 8;
inline constexpr int32_t kMove = 9;
inline constexpr int32_t kWheel = 10;
inline constexpr int32_t kKeyDown = 13;
inline constexpr int32_t kKeyUp = 14;
inline constexpr int32_t kCharacter = 15;
inline constexpr int32_t kFocus = 18;

// The modifier byte.
inline constexpr uint8_t kLeftButton = 0x01;
inline constexpr uint8_t kMiddleButton = 0x02;
inline constexpr uint8_t kRightButton = 0x04;
inline constexpr uint8_t kCtrl = 0x10;
inline constexpr uint8_t kAlt = 0x20;
inline constexpr uint8_t kShift = 0x40;

// One notch of the wheel.
inline constexpr int32_t kWheelNotch = 120;
} // namespace window_input

// One input event of a native window as a plain record: what the window service hands to the
// control base. Fields an event does not use are zero.
struct YWindowInputEvent
{
    // The window's control.
    YControl* control = nullptr;
    int32_t type = 0;
    // Client coordinates of the window.
    int32_t x = 0;
    int32_t y = 0;
    uint8_t modifiers = 0;
    // The virtual-key number of a key event.
    int32_t keyCode = 0;
    // The UTF-16 unit of a character event.
    char16_t character = 0;
    // The wheel delta: a multiple of 120 per notch, positive away from the user.
    int32_t value = 0;
    // Touch events: the touch slot plus 1 (1 to 15).
    int32_t touchNumber = 0;
    bool focusGained = false;
    // The window that gains the focus when this one loses it, when it is one of ours.
    YControl* otherWindow = nullptr;
};

// The modifier byte of an X state mask: Shift (1), Control (4), Mod1 = Alt (8) and buttons 1 to 3
// (0x100, 0x200, 0x400: left, middle, right).
uint8_t ModifiersOfState(uint32_t state) noexcept;

// Tells a second press of the same button within 500 ms and 4 pixels (each axis) from a first
// one; the press after a double click starts a new pair.
class YDoubleClickDetector
{
public:
    static constexpr uint32_t kIntervalMilliseconds = 500;
    static constexpr int32_t kDistance = 4;

    // Notes a press and answers whether it completes a double click.
    bool Press(int32_t button, int32_t x, int32_t y, uint32_t milliseconds) noexcept;
    void Reset() noexcept { lastButton = 0; }

private:
    int32_t lastButton = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    uint32_t lastMilliseconds = 0;
};

// The absolute paths of the "file:" entries of a "text/uri-list" (lines ending in CR LF or LF,
// '#' lines are comments): "file:///path", "file://localhost/path" and "file:/path", percent
// escapes decoded and the result read as UTF-8. Entries of other schemes or hosts, relative
// paths and paths that decode to a zero byte are left out. The paths stay as given otherwise.
YStringArray DecodeDroppedUriList(std::string_view list);

} // namespace corvale
