#pragma once

#include "gui/YBitmap.h"

#include <cstdint>

namespace corvale
{

class YGraphEditor;

// A graph item's map between its values and the editor's pixels, recomputed by the item's
// UpdateMapping from its x and y ranges, its view flags (graph_flags::kFollowViewX/Y), the
// editor's plot rectangle and its view window. Pixel rows grow downwards and values upwards, so
// both y scales are negative. A mapping is valid only for a non-empty finite value range on each
// axis, a visible window of non-zero width and a plot at least two pixels wide and high; an invalid
// mapping keeps all factors 0 and the item paints nothing and takes no input. Plain data.
struct YGraphMapping
{
    // The ranges the mapping was made from.
    double minX = 0.0;
    double maxX = 1.0;
    double minY = 0.0;
    double maxY = 1.0;
    // Minus the first visible value.
    double offsetX = 0.0;
    // Pixels per unit and units per pixel.
    double scaleX = 0.0;
    double inverseScaleX = 0.0;
    // The plot's left edge.
    double originX = 0.0;
    double offsetY = 0.0;
    // The plot's bottom edge.
    double originY = 0.0;
    double scaleY = 0.0;
    double inverseScaleY = 0.0;
    // 1 / (max - min) of each range.
    double reciprocalX = 0.0;
    double reciprocalY = 0.0;
    bool valid = false;

    double ToPixelX(double x) const noexcept { return (x + offsetX) * scaleX + originX; }
    double ToPixelY(double y) const noexcept { return (y + offsetY) * scaleY + originY; }
    double ToValueX(double pixel) const noexcept { return (pixel - originX) * inverseScaleX - offsetX; }
    double ToValueY(double pixel) const noexcept { return (pixel - originY) * inverseScaleY - offsetY; }
};

// The view window and plot a mapping is computed against: the editor's four view limits (0..1)
// and its plot rectangle.
struct YGraphView
{
    double minX = 0.0;
    double maxX = 1.0;
    double minY = 0.0;
    double maxY = 1.0;
    YRect plot;
};

// The one mapping routine of all graph items: the item's ranges (x0 .. x1, y0 .. y1) against the
// view; with flag 0x20 (0x40) the x (y) axis shows only the view window's part of the range, else
// the whole range. Answers the mapping's validity (see YGraphMapping).
bool ComputeGraphMapping(YGraphMapping& mapping, const YGraphView& view, uint8_t itemFlags, double x0, double x1,
                         double y0, double y1) noexcept;
// The same against an editor's view and plot.
bool ComputeGraphMapping(YGraphMapping& mapping, const YGraphEditor& editor, uint8_t itemFlags, double x0, double x1,
                         double y0, double y1) noexcept;

} // namespace corvale
