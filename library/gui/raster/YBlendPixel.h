#pragma once

#include <cstdint>

namespace corvale::blend
{

// The pixel forms of CopyS and CopyV: value holds the source's blue, green and red and, in its
// alpha byte, the effective weight; its blue, green and red are overwritten with the rebuilt
// colour, so callers pass a temporary. A weight of 0 leaves both as they are. The painting thread.
void BlendPixel_CopyS(uint32_t* pixel, uint32_t* value);
void BlendPixel_CopyV(uint32_t* pixel, uint32_t* value);

} // namespace corvale::blend
