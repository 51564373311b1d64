#pragma once

#include "gui/YBitmap.h"

namespace corvale
{

// Clips an integer segment to an inclusive rectangle (Cohen-Sutherland, one pass per axis); false
// when nothing is left. On return the first point has the smaller x. Products are computed in
// 128 bits, so no coordinates overflow; quotients truncate toward zero.
bool ClipLineToRect(const YRect& rect, YPoint& first, YPoint& second) noexcept;
// The same in double precision; false also for a rectangle narrower or lower than 1e-10 (so a
// one-pixel clip column takes no float line) and for a NaN coordinate.
bool ClipLineToRectF(const YRectF& rect, YPointF& first, YPointF& second) noexcept;

} // namespace corvale
