/*
 * Draws the meters' data inside a graph editor: curve histories, a sweep cursor and horizontal
 * level markers. A curve is laid out anew on every paint from its value arrays, and the resulting
 * points go to the drawer as a fill, then lines, then markers, so that the later ones lie on top.
 * The colours, factors and base that the layout and painting use are copied from the curve
 * beforehand by the style update, which also decides whether the item shows at all.
 */
#include "gui/meters/YMeterCurveGraph.h"

#include "dsp/meters/YMeters.h"
#include "gui/drawing/YDrawer.h"
#include "gui/drawing/YUniformGraphFill.h"
#include "gui/graphs/YGraphEditor.h"
#include "modulators/YLevelValueGraph.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The style metric of the sweep cursor's width.
constexpr int32_t kMetricCursorWidth = 5;

void ToDrawerPoints(const YArray<YGraphPoint, 32>& points, YArray<YPointF, 32>& out)
{
    out.SetCount(points.Count());
    for (int32_t i = 0; i < points.Count(); ++i)
        out[i] = YPointF{points[i].x, points[i].y};
}

// The strongest of red, green and blue; alpha does not count.
uint32_t MaxComponent(uint32_t color) noexcept
{
    return std::max({(color >> 16) & 0xFFu, (color >> 8) & 0xFFu, color & 0xFFu});
}

} // namespace

YMeterCurveGraph::YMeterCurveGraph(YTimeGraph& timeGraph) : curve(timeGraph)
{
    name = curve.name;
    flags = graph_flags::kVisible;
}

void YMeterCurveGraph::GetRange(double& rangeMinX, double& rangeMaxX, double& rangeMinY, double& rangeMaxY)
{
    YTimeGraphItem::GetRange(rangeMinX, rangeMaxX, rangeMinY, rangeMaxY);
}

void YMeterCurveGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    YDrawerClipGuard clip(drawer, owner.plotRect, true);
    if (clip.IsEmpty() || owner.plotRect.IsEmpty())
        return;
    YRect area;
    drawer.GetClipRect(area);
    if (area.IsEmpty())
        return;
    YTimeGraphItem& graph = curve.graph;
    // Layout gets a single count for both arrays, so a second series shorter than the first is
    // left out rather than read past its end.
    const bool second = curve.hasSecondSeries && curve.secondValues.Count() >= curve.values.Count();
    // The plot rectangle includes its right and bottom edges, hence the + 1 below: left 10 and
    // right 309 give 300 columns.
    const YRect& plot = owner.plotRect;
    const int32_t n = graph.Layout(curve.values.Data(), second ? curve.secondValues.Data() : nullptr,
                                   curve.values.Count(), plot.left, plot.top, plot.right - plot.left + 1,
                                   plot.bottom - plot.top + 1);
    if (n < 1)
        return;
    uint32_t style = 0xFFFFFFFFu;
    drawer.GetColor(style, colorIndex);
    uint32_t fill = 0;
    uint32_t line = 0;
    uint32_t marker = 0;
    graph.GetPaintColors(style, fill, line, marker);
    YArray<YPointF, 32> points;
    YArray<YPointF, 32> secondPoints;
    ToDrawerPoints(graph.points, points);
    ToDrawerPoints(graph.secondPoints, secondPoints);
    const std::span<const YPointF> series(points.Data(), size_t(points.Count()));
    const std::span<const YPointF> upper(secondPoints.Data(), size_t(secondPoints.Count()));
    if (fill != 0)
    {
        if (second)
            drawer.PaintHorizontalIntervalGraph(upper, series, fill, 1, YPoint{0, 0});
        else
        {
            // The base goes through the view's vertical scale and offset to become a pixel row.
            // The clamp keeps it within int32_t, as converting a larger double is undefined.
            const double base = std::round((graph.base + graph.markerLevel) * graph.view.yScale + graph.view.yOffset);
            PaintUniformHorizontalGraph(drawer, series, int32_t(std::clamp(base, -1e9, 1e9)), fill, 1);
        }
    }
    if (line != 0)
    {
        YPen pen;
        pen.color = line;
        // Widths up to 1 stay at one pixel; wider ones are rounded and follow the drawer's
        // scaling.
        pen.width = graph.lineWidth > 1.0 ? drawer.ScaleSize(int32_t(std::lround(graph.lineWidth))) : 1;
        drawer.PaintHorizontalPolyLine(series, pen, YPoint{0, 0});
        if (second)
            drawer.PaintHorizontalPolyLine(upper, pen, YPoint{0, 0});
    }
    if (marker != 0)
    {
        const int32_t radius = drawer.ScaleSize(int32_t(std::lround(graph.markerSize)));
        // A marker packs its x into the low 32 bits and its y into the high 32.
        for (const uint64_t position : graph.markers)
            drawer.FillCircle(YPoint{int32_t(uint32_t(position)), int32_t(uint32_t(position >> 32))}, radius, marker, 1);
    }
}

YMeterCurveGraph* AttachToGraph(YTimeGraph& curve, YGraphEditor& editor)
{
    auto* item = new YMeterCurveGraph(curve);
    editor.AddGraph(item, false);
    return item;
}

void UpdateMeterCurveStyle(YMeters& meters, YTimeGraph& curve, YMeterCurveGraph& item, YGraphEditor* editor)
{
    // With the meters off just the visible flag changes; the item's colours and factors keep their
    // last values until an update with the meters on.
    if (!meters.enabled.load(std::memory_order_relaxed))
    {
        item.flags &= uint8_t(~graph_flags::kVisible);
        return;
    }
    uint32_t color = curve.color;
    if (editor != nullptr)
    {
        const uint32_t m = MaxComponent(color);
        const uint32_t b = MaxComponent(editor->GetStyleColor(1));
        // The components are scaled so that the strongest becomes the target, which keeps the hue.
        // With m = 200 and b = 64 the target is min(200, 128) = 128, and a component of 100
        // becomes 100 * 128 / 200 = 64. A black colour has no ratio to keep and would divide by
        // zero, so its components take the target itself.
        const uint32_t target = b >= 128 ? b : std::min(m, 128u);
        auto scale = [m, target](uint32_t component) { return m == 0 ? target : component * target / m; };
        color = (color & 0xFF000000u) | (scale((color >> 16) & 0xFFu) << 16) | (scale((color >> 8) & 0xFFu) << 8) |
                scale(color & 0xFFu);
    }
    const bool shown = curve.firstFlag.load(std::memory_order_relaxed) && curve.visible.load(std::memory_order_relaxed);
    if (shown)
        item.flags |= graph_flags::kVisible;
    else
        item.flags &= uint8_t(~graph_flags::kVisible);
    YTimeGraphItem& graph = curve.graph;
    graph.alphaFactor = curve.alphaFactor;
    graph.ownColor = color;
    graph.ownAlpha = uint8_t(color >> 24);
    graph.fillFactor = curve.displayFactors[0];
    graph.lineFactor = curve.displayFactors[1];
    graph.lineWidth = double(curve.displayCount);
    graph.markerFactor = 0.0;
    graph.base = curve.dataSource != nullptr ? double(curve.dataSource->GetResetValue()) : 0.0;
}

YSweepCursorGraph::YSweepCursorGraph(YMeters& owner) : meters(owner)
{
    flags = graph_flags::kVisible | graph_flags::kOnTop;
}

void YSweepCursorGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    if (!meters.timeGraphStatic.load(std::memory_order_relaxed) || owner.plotRect.IsEmpty())
        return;
    const int32_t width = drawer.GetMetric(kMetricCursorWidth);
    if (width < 1)
        return;
    uint32_t item = 0xFFFFFFFFu;
    GetColor(item, owner, drawer);
    const uint32_t a = std::max(item >> 24, 1u);
    // The right end has somewhat under half of the item's alpha: 255 gives 256 * 120 / 256 = 120.
    // The left end has the same colour with alpha 0.
    const uint32_t end = (item & 0x00FFFFFFu) | (((a + 1) * 120 / 256) << 24);
    const uint32_t start = item & 0x00FFFFFFu;
    const int32_t x = owner.plotRect.left + meters.GetSweepPosition();
    // The band covers the width columns before x; the column at the sweep position itself stays
    // free.
    drawer.FillRectangleGradient(YRect{x - width, owner.plotRect.top, x - 1, owner.plotRect.bottom}, start, end, 1, 1);
}

YLevelValueMarker::YLevelValueMarker(const YLevelValueGraph& levelLine) : line(levelLine)
{
    name = line.caption;
    form = Form::Horizontal;
    // The base class gets the address of this object's own copy, not of the value the level line
    // reads. Paint refreshes the copy before it draws.
    value = &shown;
    flags = uint8_t(flags & ~graph_flags::kInteractive);
}

void YLevelValueMarker::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    if (line.value == nullptr)
        return;
    shown = *line.value;
    YValueGraph::Paint(owner, drawer);
}

double YLevelValueMarker::GetPosition(double decibels)
{
    return YLevelValueGraph::ValueToPosition(decibels);
}

double YLevelValueMarker::GetValue(double position)
{
    return YLevelValueGraph::PositionToValue(position);
}

YString YLevelValueMarker::GetValueText(double decibels)
{
    YString text = YString::FromDouble(decibels, 1);
    text += " dB";
    return text;
}

} // namespace corvale
