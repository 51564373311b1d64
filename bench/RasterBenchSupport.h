#pragma once

// The picture the software drawer's benchmarks draw into and from: colours that differ in every
// channel, opaque or with alpha varying across the picture.
#include "gui/YBitmap.h"

#include <cstdint>

namespace corvale::bench
{

inline YBitmap MakeRasterPicture(int32_t width, int32_t height, bool translucent)
{
    YBitmap bitmap(width, height);
    uint32_t* pixels = bitmap.GetPixels();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t alpha = translucent ? uint32_t((x * 3 + y * 5) & 0xFF) : 255u;
            pixels[int64_t(y) * width + x] = (alpha << 24) | (uint32_t(x) & 0xFF) << 16 |
                                             (uint32_t(y) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
        }
    return bitmap;
}

} // namespace corvale::bench
