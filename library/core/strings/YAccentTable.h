#pragma once

#include <cstdint>

namespace corvale
{

// One row of the accent table: an accented character and the base character it folds to.
struct YAccentFoldEntry
{
    uint16_t code;
    uint16_t base;
};

// The accent table behind every accent-insensitive comparison and conversion of the framework:
// the characters of the Basic Multilingual Plane that canonically decompose into a base and
// marks, strictly ascending by code. Constant data, readable from any thread.
constexpr int32_t kAccentFoldTableSize = 988;
extern const YAccentFoldEntry AccentFoldTable[kAccentFoldTableSize];

} // namespace corvale
