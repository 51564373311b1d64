#pragma once

#include "plugin/parameters/YPropertyParameter.h"

#include <cstdint>

namespace corvale
{

class YParameterOwner;

// One point of an early generator's taps graph: a tap bound to its time (x) and level (y)
// parameters, drawn in its own colour (0x01000000 and up; below that the graph's colour) while
// enabled.
struct YTapPoint
{
    uint8_t selected = 0;
    YParameterOwner* owner = nullptr;
    YPropertyParameter* x = nullptr;
    YPropertyParameter* y = nullptr;
    uint32_t colour = 0xFFFFFFFF;
    uint8_t enabled = 1;
};

// The point records of an early generator's taps graph: record c x 64 + t is tap t of set c. The
// parameter definitions bind the records once; the plug-in decides which are enabled (shown and
// hit) from the generator's complexity and monophonic switch. Editor side only.
struct YTapsGraph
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
