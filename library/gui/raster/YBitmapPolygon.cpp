#include "gui/YBitmap.h"
#include "gui/YPolygonEdge.h"
#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"

#include <algorithm>
#include <cmath>

// FillSpans_<mode>: the inside of a closed outline, given as its non-horizontal edges, filled row
// by row by the non-zero winding rule and blended at full coverage. An edge weighs 2 x direction
// on the rows strictly between its ends and 1 x direction on its two end rows, so vertices and
// horizontal sides fall out of the same sums. Each row's x is formed afresh from the edge's ends
// (no accumulated step) and held one column outside the clip rectangle, so columns far beyond the
// 16.16 range fill the same spans inside it. FillTriangle_<mode>, FillPolygon_<mode> and
// FillPolygonF_<mode> build the edge list and hand it to the span filler of their mode.
namespace corvale
{
namespace
{

int PolygonEdgeOrder(const YPolygonEdge& a, const YPolygonEdge& b) noexcept
{
    if (a.yTop != b.yTop)
        return a.yTop < b.yTop ? -1 : 1;
    if (a.x != b.x)
        return a.x < b.x ? -1 : 1;
    if (a.xBottom != b.xBottom)
        return a.xBottom < b.xBottom ? -1 : 1;
    if (a.xTop != b.xTop)
        return a.xTop < b.xTop ? -1 : 1;
    return 0;
}

// The edge's 16.16 column on row y, held within low .. high.
int32_t PolygonEdgeX(const YPolygonEdge& edge, int64_t y, int64_t low, int64_t high) noexcept
{
    const int64_t dx = int64_t(edge.xBottom) - edge.xTop;
    const int64_t dy = int64_t(edge.yBottom) - edge.yTop;
    const int64_t step = y - edge.yTop;
    int64_t product;
    __int128 x;
    if (!__builtin_mul_overflow(dx, step * 65536, &product))
        x = __int128(edge.xTop) * 65536 + product / dy;
    else
        x = __int128(edge.xTop) * 65536 + (__int128(dx) * step * 65536) / dy;
    return int32_t(x < low ? low : (x > high ? high : x));
}

void PolygonFillSpans(YBitmap& target, YPolygonEdgeList& edges, uint32_t color, blend::BlendRowFunction blendRow)
{
    const int32_t edgeCount = edges.Count();
    uint32_t* pixels = target.GetPixels();
    const YRect clip = target.GetClipRect();
    if (edgeCount == 0 || pixels == nullptr || clip.left > clip.right || clip.top > clip.bottom)
        return;
    edges.Sort(PolygonEdgeOrder);
    const int32_t width = target.GetWidth();
    const uint32_t m = blend::Weight(color >> 24, 255);
    const int64_t low = std::max<int64_t>(INT32_MIN, (int64_t(clip.left) - 1) * 65536);
    const int64_t high = std::min<int64_t>(INT32_MAX, (int64_t(clip.right) + 1) * 65536);

    YArray<YPolygonEdge, 32> active;
    int32_t cursor = 0;
    // Rows above the clip rectangle draw nothing and every row's x stands on its own, so the scan
    // starts at the first row that can draw.
    int64_t y = std::max<int64_t>(edges[0].yTop, clip.top);
    while (y <= clip.bottom)
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < active.Count(); ++i)
            if (active[i].yBottom >= y)
                active[kept++] = active[i];
        active.SetCountWithinCapacity(kept);
        for (; cursor < edgeCount && edges[cursor].yTop <= y; ++cursor)
            if (edges[cursor].yBottom >= y)
                active.Add(edges[cursor]);
        if (active.IsEmpty())
        {
            if (cursor >= edgeCount)
                break;
            y = edges[cursor].yTop;
            continue;
        }

        // The row's columns, then a stable insertion sort (the order changes little between rows).
        const int32_t count = active.Count();
        for (int32_t i = 0; i < count; ++i)
        {
            active[i].x = PolygonEdgeX(active[i], y, low, high);
            const YPolygonEdge moving = active[i];
            int32_t j = i;
            for (; j > 0 && active[j - 1].x > moving.x; --j)
                active[j] = active[j - 1];
            active[j] = moving;
        }

        auto weight = [&](const YPolygonEdge& edge)
        { return (y == edge.yTop || y == edge.yBottom) ? edge.direction : 2 * edge.direction; };
        uint32_t* row = pixels + y * width;
        int64_t column = clip.left;
        for (int32_t k = 0; k < count;)
        {
            const int64_t start = std::max<int64_t>((int64_t(active[k].x) + 65535) >> 16, column);
            if (start > clip.right)
                break;
            int32_t sum = weight(active[k]);
            int32_t closing = k;
            while (sum != 0 && ++closing < count)
                sum += weight(active[closing]);
            // Weights that never return to zero (no closed outline) end the row.
            if (closing >= count)
                break;
            int64_t end = int64_t(active[closing].x) >> 16;
            if (end < clip.left)
            {
                column = start;
            }
            else
            {
                end = std::max<int64_t>(std::min<int64_t>(end, clip.right), start);
                blendRow(row + start, int32_t(end - start + 1), color, m);
                column = end + 1;
            }
            k = closing + 1;
        }
        ++y;
    }
}

int32_t PolygonCornerF(double value, int32_t offset) noexcept
{
    const double sum = value + double(offset);
    return int32_t(std::clamp(sum, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

void BuildTriangleEdges(YPolygonEdgeList& edges, const YPoint& a, const YPoint& b, const YPoint& c)
{
    AppendPolygonSide(edges, c.x, c.y, a.x, a.y);
    AppendPolygonSide(edges, a.x, a.y, b.x, b.y);
    AppendPolygonSide(edges, b.x, b.y, c.x, c.y);
}

void BuildPolygonEdges(YPolygonEdgeList& edges, const YPoint* corners, int32_t count, const YPoint& offset)
{
    if (count <= 0)
        return;
    // Sums in 32-bit arithmetic, wrapping as the integer corners do.
    auto cornerX = [&](int32_t i) { return int32_t(uint32_t(corners[i].x) + uint32_t(offset.x)); };
    auto cornerY = [&](int32_t i) { return int32_t(uint32_t(corners[i].y) + uint32_t(offset.y)); };
    int32_t previousX = cornerX(count - 1);
    int32_t previousY = cornerY(count - 1);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t x = cornerX(i);
        const int32_t y = cornerY(i);
        AppendPolygonSide(edges, previousX, previousY, x, y);
        previousX = x;
        previousY = y;
    }
}

bool BuildPolygonEdgesF(YPolygonEdgeList& edges, const YPointF* corners, int32_t count, const YPoint& offset)
{
    for (int32_t i = 0; i < count; ++i)
        if (std::isnan(corners[i].x) || std::isnan(corners[i].y))
            return false;
    if (count <= 0)
        return true;
    int32_t previousX = PolygonCornerF(corners[count - 1].x, offset.x);
    int32_t previousY = PolygonCornerF(corners[count - 1].y, offset.y);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t x = PolygonCornerF(corners[i].x, offset.x);
        const int32_t y = PolygonCornerF(corners[i].y, offset.y);
        AppendPolygonSide(edges, previousX, previousY, x, y);
        previousX = x;
        previousY = y;
    }
    return true;
}

#define CORVALE_DEFINE_POLYGON(value, name)                                                                  \
    void YBitmap::FillSpans_##name(YPolygonEdgeList& edges, const uint32_t& color)                           \
    {                                                                                                        \
        PolygonFillSpans(*this, edges, color, &blend::BlendRowSolid<blend::name>);                           \
    }                                                                                                        \
    void YBitmap::FillTriangle_##name(const YPoint (&points)[3], const uint32_t& color)                      \
    {                                                                                                        \
        YPolygonEdgeList edges;                                                                              \
        BuildTriangleEdges(edges, points[0], points[1], points[2]);                                          \
        FillSpans_##name(edges, color);                                                                      \
    }                                                                                                        \
    void YBitmap::FillPolygon_##name(std::span<const YPoint> points, const YPoint& offset,                   \
                                     const uint32_t& color)                                                  \
    {                                                                                                        \
        YPolygonEdgeList edges;                                                                              \
        BuildPolygonEdges(edges, points.data(), int32_t(points.size()), offset);                             \
        FillSpans_##name(edges, color);                                                                      \
    }                                                                                                        \
    void YBitmap::FillPolygonF_##name(std::span<const YPointF> points, const YPoint& offset,                 \
                                      const uint32_t& color)                                                 \
    {                                                                                                        \
        YPolygonEdgeList edges;                                                                              \
        if (BuildPolygonEdgesF(edges, points.data(), int32_t(points.size()), offset))                        \
            FillSpans_##name(edges, color);                                                                  \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_POLYGON)
#undef CORVALE_DEFINE_POLYGON

} // namespace corvale
