#pragma once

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

} // namespace corvale
