#pragma once

#include "plugin/parameters/YTapPoint.h"

#include <cstdint>

namespace corvale
{

// The point records of an early generator's taps graph: record c x 64 + t is tap t of set c. The
// parameter definitions bind the records once; the plug-in decides which are enabled (shown and
// hit) from the generator's complexity and monophonic switch. Editor side only.
struct YTapRecords
{
    static constexpr int32_t kPoints = 128;
    static constexpr uint32_t kSetColours[2] = {0xFF000080, 0xFF008000};

    YTapPoint points[kPoints];
    // The radius of a point's dot before the style scales it, and the scaled radius.
    int32_t radiusSetting = 8;
    int32_t scaledRadius = 8;
    uint8_t firstOptions = 0x3F;
    uint8_t secondOptions = 0x7B;
};

} // namespace corvale
