/*
 * Paints one vertical marker line, with optional fading neighbours, at a position given in view
 * units. Each paint runs the event first, then reads the colour and position, maps the position to
 * a pixel column and draws on whole or fractional pixels. Nothing is kept between paints except
 * the item's own fields.
 */
#include "gui/graphs/YMarkerGraph.h"

#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphEditor.h"

#include <cmath>

namespace corvale
{

YMarkerGraph::YMarkerGraph()
{
    color = 0x00FFFFFFu;
    alphaFactor = 1.0f;
}

void YMarkerGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    // Comes before any field is read and before the early returns, so a handler can still move,
    // recolour or switch on a marker whose count is 0.
    paintEvent.ExecuteImmediately(YMarkerGraphPayload{nullptr, nullptr, this});
    uint32_t lineColor = 0;
    GetColor(lineColor, owner, drawer);
    const YRect plot = owner.plotRect;
    const double viewMin = owner.GetViewMinX();
    const double viewMax = owner.GetViewMaxX();
    // Without a plot or a visible window there is no pixel for a position.
    if (count < 1 || plot.IsEmpty() || !(viewMax > viewMin) || !std::isfinite(viewMax - viewMin))
        return;
    const double p = boundValue != nullptr ? *boundValue : value;
    // Written as a negated range test so that a NaN position is rejected too.
    if (!(p >= viewMin && p <= viewMax))
        return;
    // For a view of 0.25 to 0.75 and a plot from 100 to 500, position 0.5 gives 0.25 * 400 * 2 +
    // 100 = 300.
    const double x = (p - viewMin) * double(plot.right - plot.left) * (1.0 / (viewMax - viewMin)) + plot.left;
    const YPen pen{lineColor, thick ? drawer.ScaleValue(3) : 1, 1};
    // Keeps the colour and divides only the alpha: 0x80 becomes 0x40 for k = 2. The loops start at
    // 2, so k is never zero.
    const auto faded = [lineColor](int32_t k) {
        return YPen{(lineColor & 0x00FFFFFFu) | (((lineColor >> 24) / uint32_t(k)) << 24), 1, 1};
    };
    if (wholePixels)
    {
        // Rounded once, so the side lines stay exactly one pixel apart.
        const int32_t at = int32_t(std::lround(x));
        drawer.Line({at, plot.top}, {at, plot.bottom}, pen);
        for (int32_t k = 2; k <= leftWidth; ++k)
            drawer.Line({at - (k - 1), plot.top}, {at - (k - 1), plot.bottom}, faded(k));
        for (int32_t k = 2; k <= rightWidth; ++k)
            drawer.Line({at + (k - 1), plot.top}, {at + (k - 1), plot.bottom}, faded(k));
        return;
    }
    const double top = plot.top;
    const double bottom = plot.bottom;
    drawer.LineToF(YPointF{x, top}, YPointF{x, bottom}, pen);
    for (int32_t k = 2; k <= leftWidth; ++k)
        drawer.LineToF(YPointF{x - (k - 1), top}, YPointF{x - (k - 1), bottom}, faded(k));
    for (int32_t k = 2; k <= rightWidth; ++k)
        drawer.LineToF(YPointF{x + (k - 1), top}, YPointF{x + (k - 1), bottom}, faded(k));
}

} // namespace corvale
