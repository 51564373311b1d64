#pragma once

#include "gui/YBitmap.h"

#include <cstdint>

namespace corvale
{

// Scaled and turned copies of bitmaps through the software rasterizer's image rows: the stretched
// and rotated copies of the software drawer, and whole bitmaps resized for the OpenGL textures and
// the style's scaled images. The thread that owns the bitmaps (the GUI thread).

// The source area (x0, y0) .. (x1, y1) in source pixels copied into destination (clipped and
// written back), stretched or turned by the angle about its centre. Filter codes: 0 nearest, 1
// bilinear, 2 cubic; others draw nothing. The opacity colour's alpha scales the alpha of every
// written pixel. Written pixels replace the target's. Neither sets the changed flag.
void StretchCopy(YBitmap& target, YRect& destination, const YBitmap& source, float x0, float y0, float x1,
                 float y1, const uint32_t* opacity, int32_t filter);
void RotateFrom(YBitmap& target, YRect& destination, const YBitmap& source, float x0, float y0, float x1,
                float y1, float angle, const uint32_t* opacity);
// Makes target the source at the new size: a copy at the same size, YBitmap::HalveFrom at half the
// size, otherwise a stretch of the whole source with quality as its filter (bilinear at least when
// it enlarges).
void ScaleFrom(YBitmap& target, const YBitmap& source, int32_t newWidth, int32_t newHeight, int32_t quality);
// The bitmap scaled in place as ScaleFrom does; nothing when it has that size already. Its display
// divisor and pixel-exact flag stay.
void ResizeScaled(YBitmap& bitmap, int32_t newWidth, int32_t newHeight, int32_t quality);

} // namespace corvale
