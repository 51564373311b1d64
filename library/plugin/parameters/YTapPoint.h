#pragma once

#include <cstdint>

namespace corvale
{

class YParameterOwner;
class YPropertyParameter;

// One point of an early generator's taps graph: a tap bound to its time (x) and level (y)
// parameters, drawn in its own colour (0x01000000 and up; below that the graph's colour) while
// enabled. The generator owns the records; the editor's graph item reads and edits them.
struct YTapPoint
{
    uint8_t selected = 0;
    YParameterOwner* owner = nullptr;
    YPropertyParameter* x = nullptr;
    YPropertyParameter* y = nullptr;
    uint32_t colour = 0xFFFFFFFF;
    uint8_t enabled = 1;
};

} // namespace corvale
