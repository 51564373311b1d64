#pragma once

#include "gui/windows/YControlEvent.h"

#include <cstdint>

namespace corvale
{

// The notches of a wheel delta (120 per notch): the truncated quotient, and a delta smaller than
// one notch counts as one notch in its direction (0 for 0).
constexpr int32_t WheelNotches(int32_t delta) noexcept
{
    const int32_t notches = delta / 120;
    return notches != 0 ? notches : (delta > 0) - (delta < 0);
}

// Home, End and the four arrows: the keys that set or step a value control's value, whose
// releases the control keeps.
constexpr bool IsValuePositionKey(int32_t key) noexcept
{
    return key == virtual_keys::kHome || key == virtual_keys::kEnd || key == virtual_keys::kLeft ||
           key == virtual_keys::kUp || key == virtual_keys::kRight || key == virtual_keys::kDown;
}

// Esc and Backspace: during a drag they put the value back where the drag found it.
constexpr bool IsValueRestoreKey(int32_t key) noexcept
{
    return key == virtual_keys::kEscape || key == virtual_keys::kBackspace;
}

} // namespace corvale
