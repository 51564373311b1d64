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
