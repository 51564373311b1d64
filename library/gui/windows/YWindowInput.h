#pragma once

#include "core/strings/YStringArray.h"

#include <cstdint>
#include <string_view>

namespace corvale
{

// The modifier byte of an X state mask: Shift (1), Control (4), Mod1 = Alt (8) and buttons 1 to 3
// (0x100, 0x200, 0x400: left, middle, right).
uint8_t ModifiersOfState(uint32_t state) noexcept;

// Tells a second press of the same button within 500 ms and 4 pixels (each axis) from a first
// one; the press after a double click starts a new pair. A drag between the two (the pointer went
// more than 4 pixels, in either axis, from the first press before its button went up), another
// button or a wheel notch makes them no pair. The window service feeds it the pointer events of
// one window, on the GUI thread.
class YDoubleClickDetector
{
public:
    static constexpr uint32_t kIntervalMilliseconds = 500;
    static constexpr int32_t kDistance = 4;

    // Notes a press and answers whether it completes a double click.
    bool Press(int32_t button, int32_t x, int32_t y, uint32_t milliseconds) noexcept;
    // Notes a release: of the last press's button it ends the press (away from it, as a drag);
    // of another button it breaks the pair.
    void Release(int32_t button, int32_t x, int32_t y) noexcept;
    // Notes where the pointer moved; only the moves while the last press's button is down count.
    void Move(int32_t x, int32_t y) noexcept;
    // Notes that the program put the pointer at the point (a drag that brings it back to its
    // press point after each move): the moves after it count from there, so that the drag's
    // whole way is measured, not the pointer's distance from the press.
    void Warped(int32_t x, int32_t y) noexcept;
    // Forgets the last press (a wheel notch).
    void Reset() noexcept
    {
        lastButton = 0;
        held = false;
    }

private:
    int32_t lastButton = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    uint32_t lastMilliseconds = 0;
    // While the last press's button is down: where the pointer was last seen, and the way it
    // went since the press, the program's warps left out.
    bool held = false;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    int64_t wayX = 0;
    int64_t wayY = 0;
};

// The absolute paths of the "file:" entries of a "text/uri-list" (lines ending in CR LF or LF,
// '#' lines are comments): "file:///path", "file://localhost/path" and "file:/path", percent
// escapes decoded and the result read as UTF-8. Entries of other schemes or hosts, relative
// paths and paths that decode to a zero byte are left out. The paths stay as given otherwise.
YStringArray DecodeDroppedUriList(std::string_view list);

} // namespace corvale
