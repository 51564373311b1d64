#include "gui/graphs/YGraphMapping.h"

#include "gui/graphs/YGraphEditor.h"

#include <cmath>

namespace corvale
{

namespace
{

// One axis: the first visible value and the span shown over the pixels (negative pixels for y).
// False when the range or the shown span is empty or not finite.
bool MapGraphAxis(double low, double high, bool followView, double viewStart, double viewEnd, double pixels,
                  double& offset, double& scale, double& inverseScale, double& reciprocal) noexcept
{
    const double d = high - low;
    const double first = followView ? low + d * viewStart : low;
    const double factor = followView ? viewEnd : 1.0;
    const double span = factor * d + (low - first);
    if (!std::isfinite(d) || d == 0.0 || !std::isfinite(first) || !std::isfinite(span) || span == 0.0)
        return false;
    offset = -first;
    scale = pixels / span;
    inverseScale = span / pixels;
    reciprocal = 1.0 / d;
    return std::isfinite(scale) && scale != 0.0 && std::isfinite(inverseScale) && std::isfinite(reciprocal);
}

} // namespace

bool ComputeGraphMapping(YGraphMapping& mapping, const YGraphView& view, uint8_t itemFlags, double x0, double x1,
                         double y0, double y1) noexcept
{
    mapping = YGraphMapping{};
    mapping.minX = x0;
    mapping.maxX = x1;
    mapping.minY = y0;
    mapping.maxY = y1;
    mapping.originX = double(view.plot.left);
    mapping.originY = double(view.plot.bottom);
    // A plot of one pixel (or none) has no extent to map onto: the scales would be 0 or infinite.
    const double w = double(view.plot.right) - double(view.plot.left);
    const double h = double(view.plot.top) - double(view.plot.bottom);
    YGraphMapping made = mapping;
    const bool valid =
        w >= 1.0 && h <= -1.0 &&
        MapGraphAxis(x0, x1, (itemFlags & 0x20) != 0, view.minX, view.maxX, w, made.offsetX, made.scaleX,
                     made.inverseScaleX, made.reciprocalX) &&
        MapGraphAxis(y0, y1, (itemFlags & 0x40) != 0, view.minY, view.maxY, h, made.offsetY, made.scaleY,
                     made.inverseScaleY, made.reciprocalY);
    if (valid)
    {
        mapping = made;
        mapping.valid = true;
    }
    return valid;
}

bool ComputeGraphMapping(YGraphMapping& mapping, const YGraphEditor& editor, uint8_t itemFlags, double x0, double x1,
                         double y0, double y1) noexcept
{
    YGraphView view;
    view.minX = editor.GetViewMinX();
    view.maxX = editor.GetViewMaxX();
    view.minY = editor.GetViewMinY();
    view.maxY = editor.GetViewMaxY();
    view.plot = editor.plotRect;
    return ComputeGraphMapping(mapping, view, itemFlags, x0, x1, y0, y1);
}

} // namespace corvale
