#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace corvale
{

// Rounding of doubles to whole numbers for texts and stored values: halves go to the even
// neighbour whatever floating-point rounding mode the host has set, and conversions to integers
// saturate so none is undefined. Pure functions, callable from any thread.

// The nearest whole number, halves to the even one; NaN and infinities come back unchanged.
inline double RoundHalfToEven(double value) noexcept
{
    double rounded = std::floor(value);
    const double fraction = value - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0))
        rounded += 1.0;
    return rounded;
}

// RoundHalfToEven as an int64_t; beyond the range the nearest end of it, NaN 0.
inline int64_t RoundToInt64(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    // Doubles at or above 2^52 are whole already, so rounding up never reaches 2^63.
    return static_cast<int64_t>(RoundHalfToEven(value));
}

// RoundHalfToEven as an int32_t; beyond the range the nearest end of it, NaN 0.
inline int32_t RoundToInt32(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    const double rounded = RoundHalfToEven(value);
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

// An int64_t held to the int32_t range.
inline int32_t SaturateToInt32(int64_t value) noexcept
{
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

} // namespace corvale
