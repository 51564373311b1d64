#pragma once

#include "gui/YBitmap.h"
#include "gui/controls/YCaption.h"

#include <cstdint>

namespace corvale
{

// One tick of a value scale: its place on the scale (0 at the low end, 1 at the high end), its
// label (an empty text gives a tick without label) and its importance, 0 for major ticks up to 3
// for the finest (a few scales give far-off ticks higher levels, which are never labelled). The
// layout writes the pixel, view position, extent and label rectangle. GUI thread.
class YScaleItem
{
public:
    YScaleItem(double position, const YSharedCaption& caption, uint8_t level)
        : caption(caption), position(position), level(level)
    {
    }

    YSharedCaption caption;
    double pixel = 0.0;
    double position = 0.0;
    // The place within the shown part of the scale.
    double viewPosition = 0.0;
    // The label's length along the axis in pixels.
    int32_t extent = 0;
    YRect labelRect;
    uint8_t level = 0;
};

} // namespace corvale
