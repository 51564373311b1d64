#include "gui/raster/YBitmapPolygon.h"

#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"
#include "gui/raster/YPolygonColumns.h"

#include <algorithm>
#include <vector>

// FillSpans_<mode>: the inside of a closed outline, given as its non-horizontal edges, filled row
// by row by the non-zero winding rule and blended at full coverage. An edge weighs 2 x direction
// on the rows strictly between its ends and 1 x direction on its two end rows, so vertices and
// horizontal sides fall out of the same sums. Each row's x is formed afresh from the edge's ends
// (no accumulated step) and held one column outside the clip rectangle, so columns far beyond the
// 16.16 range fill the same spans inside it. FillTriangle_<mode>, FillPolygon_<mode> and
// FillPolygonF_<mode> build the edge list and hand it to the span filler of their mode;
// FillPolygonColumnsF walks the same rows and fills them in a colour per column.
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

// The weight of an active edge on row y: twice its direction between its end rows, once on them.
int32_t PolygonEdgeWeight(const YPolygonEdge& edge, int64_t y) noexcept
{
    return (y == edge.yTop || y == edge.yBottom) ? edge.direction : 2 * edge.direction;
}

int64_t PolygonCeil(int32_t x) noexcept
{
    return (int64_t(x) + 65535) >> 16;
}

int64_t PolygonFloor(int32_t x) noexcept
{
    return int64_t(x) >> 16;
}

// The rows of the outline inside the clip rectangle, top down: each row that holds edges is
// handed to row(y, active) with every active edge's x on that row (held one column outside the
// clip rectangle) and the active list in ascending x. The list is sorted in place first; the
// caller has checked that it and the clip rectangle are not empty.
template <typename Row> void PolygonWalkRows(YPolygonEdgeList& edges, const YRect& clip, Row&& row)
{
    const int32_t edgeCount = edges.Count();
    edges.Sort(PolygonEdgeOrder);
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
        row(y, active);
        ++y;
    }
}

void PolygonFillSpans(YBitmap& target, YPolygonEdgeList& edges, uint32_t color, blend::BlendRowFunction blendRow)
{
    uint32_t* pixels = target.GetPixels();
    const YRect clip = target.GetClipRect();
    if (edges.Count() == 0 || pixels == nullptr || clip.left > clip.right || clip.top > clip.bottom)
        return;
    const int32_t width = target.GetWidth();
    const uint32_t m = blend::Weight(color >> 24, 255);
    PolygonWalkRows(edges, clip,
                    [&](int64_t y, const YArray<YPolygonEdge, 32>& active)
                    {
                        const int32_t count = active.Count();
                        uint32_t* row = pixels + y * width;
                        int64_t column = clip.left;
                        for (int32_t k = 0; k < count;)
                        {
                            const int64_t start = std::max<int64_t>(PolygonCeil(active[k].x), column);
                            if (start > clip.right)
                                break;
                            int32_t sum = PolygonEdgeWeight(active[k], y);
                            int32_t closing = k;
                            while (sum != 0 && ++closing < count)
                                sum += PolygonEdgeWeight(active[closing], y);
                            // Weights that never return to zero (no closed outline) end the row.
                            if (closing >= count)
                                break;
                            int64_t end = PolygonFloor(active[closing].x);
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
                    });
}

// The fill in a colour per column: for each row, the spans that the polygon filled under a clip
// of each run of one colour would give, found from one walk of the row's edges. Under a run
// L .. R, the edges at or left of L - 1 act as one group: when their weights leave the sum open,
// a span starts at L; an edge past R + 1 ends a span at R. So a run needs only the sum of the
// edges left of it and the edges from there to its right end, and a run that an open span covers
// whole is filled without looking at it. The covered columns of a row are gathered into stretches
// and blended with each column's colour and weight.
class PolygonColumnFill
{
public:
    PolygonColumnFill(YBitmap& target, int64_t firstColumn, std::span<const uint32_t> colors,
                      blend::BlendColorsRowFunction blendColors)
        : pixels(target.GetPixels()), width(target.GetWidth()), first(firstColumn), blendColors(blendColors),
          colors(colors)
    {
        const int32_t columns = int32_t(colors.size());
        weights.resize(size_t(columns));
        runFirst.resize(size_t(columns));
        for (int32_t i = 0; i < columns; ++i)
        {
            weights[size_t(i)] = blend::Weight(colors[size_t(i)] >> 24, 255);
            runFirst[size_t(i)] = i > 0 && colors[size_t(i)] == colors[size_t(i - 1)] ? runFirst[size_t(i - 1)] : i;
        }
        runLast.resize(size_t(columns));
        for (int32_t i = columns - 1; i >= 0; --i)
            runLast[size_t(i)] =
                i + 1 < columns && colors[size_t(i)] == colors[size_t(i + 1)] ? runLast[size_t(i + 1)] : i;
        last = first + columns - 1;
    }

    void Row(int64_t y, const YArray<YPolygonEdge, 32>& active)
    {
        const int32_t count = active.Count();
        rowWeights.resize(size_t(count));
        nextZero.resize(size_t(count) + 1);
        int32_t sum = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            rowWeights[size_t(i)] = PolygonEdgeWeight(active[i], y);
            sum += rowWeights[size_t(i)];
            nextZero[size_t(i)] = sum;
        }
        // nextZero[i]: the first edge at or after i where the running sum returns to zero (count
        // for none), the closing edge of a span open at i.
        nextZero[size_t(count)] = count;
        for (int32_t i = count - 1; i >= 0; --i)
            nextZero[size_t(i)] = nextZero[size_t(i)] == 0 ? i : nextZero[size_t(i) + 1];

        row = pixels + y * width;
        stretchLast = stretchFirst - 1;
        int32_t j = 0;
        int32_t before = 0;
        for (int64_t column = first; column <= last;)
        {
            const int64_t left = first + runFirst[size_t(column - first)];
            const int64_t right = first + runLast[size_t(column - first)];
            for (; j < count && int64_t(active[j].x) <= (left - 1) * 65536; ++j)
                before += rowWeights[size_t(j)];
            int64_t bound = left;
            int32_t k = j;
            if (before == 0)
            {
                if (j >= count)
                    break;
                const int64_t opening = PolygonCeil(active[j].x);
                if (opening > right)
                {
                    column = opening;
                    continue;
                }
            }
            else
            {
                const int32_t e = nextZero[size_t(j)];
                if (e >= count)
                    break;
                const int64_t closing = PolygonFloor(active[e].x);
                if (closing > right)
                {
                    // The span open from the left covers this run and every run up to the one
                    // that holds its closing column.
                    if (closing > last)
                    {
                        Cover(left, last);
                        break;
                    }
                    const int64_t next = first + runFirst[size_t(closing - first)];
                    Cover(left, next - 1);
                    column = next;
                    continue;
                }
                if (closing >= left)
                {
                    Cover(left, closing);
                    bound = closing + 1;
                }
                k = e + 1;
            }
            while (k < count)
            {
                const int64_t start = std::max(std::min(PolygonCeil(active[k].x), right + 1), bound);
                if (start > right)
                    break;
                const int32_t e = nextZero[size_t(k)];
                if (e >= count)
                    break;
                const int64_t end = std::min(PolygonFloor(active[e].x), right + 1);
                if (end < left)
                {
                    bound = start;
                }
                else
                {
                    const int64_t cut = std::max(std::min(end, right), start);
                    Cover(start, cut);
                    bound = cut + 1;
                }
                k = e + 1;
            }
            column = right + 1;
        }
        Flush();
    }

private:
    // Columns a .. b of the row are covered; neighbouring stretches join.
    void Cover(int64_t a, int64_t b)
    {
        if (stretchLast >= stretchFirst && a == stretchLast + 1)
        {
            stretchLast = b;
            return;
        }
        Flush();
        stretchFirst = a;
        stretchLast = b;
    }

    void Flush()
    {
        if (stretchLast < stretchFirst)
            return;
        const size_t at = size_t(stretchFirst - first);
        blendColors(row + stretchFirst, colors.data() + at, weights.data() + at,
                    int32_t(stretchLast - stretchFirst + 1));
        stretchLast = stretchFirst - 1;
    }

    uint32_t* pixels;
    int64_t width;
    int64_t first;
    int64_t last = 0;
    blend::BlendColorsRowFunction blendColors;
    std::span<const uint32_t> colors;
    std::vector<uint32_t> weights;
    // Each column's run, as its first and last column counted from first.
    std::vector<int32_t> runFirst;
    std::vector<int32_t> runLast;
    std::vector<int32_t> rowWeights;
    std::vector<int32_t> nextZero;
    uint32_t* row = nullptr;
    int64_t stretchFirst = 0;
    int64_t stretchLast = -1;
};

} // namespace

#define CORVALE_DEFINE_POLYGON(value, name)                                                                  \
    void FillSpans_##name(YBitmap& target, YPolygonEdgeList& edges, const uint32_t& color)                   \
    {                                                                                                        \
        PolygonFillSpans(target, edges, color, &blend::BlendRowSolid<blend::name>);                          \
    }                                                                                                        \
    void FillTriangle_##name(YBitmap& target, const YPoint (&points)[3], const uint32_t& color)              \
    {                                                                                                        \
        YPolygonEdgeList edges;                                                                              \
        BuildTriangleEdges(edges, points[0], points[1], points[2]);                                          \
        FillSpans_##name(target, edges, color);                                                              \
    }                                                                                                        \
    void FillPolygon_##name(YBitmap& target, std::span<const YPoint> points, const YPoint& offset,           \
                            const uint32_t& color)                                                           \
    {                                                                                                        \
        YPolygonEdgeList edges;                                                                              \
        BuildPolygonEdges(edges, points.data(), int32_t(points.size()), offset);                             \
        FillSpans_##name(target, edges, color);                                                              \
    }                                                                                                        \
    void FillPolygonF_##name(YBitmap& target, std::span<const YPointF> points, const YPoint& offset,         \
                             const uint32_t& color)                                                          \
    {                                                                                                        \
        YPolygonEdgeList edges;                                                                              \
        if (BuildPolygonEdgesF(edges, points.data(), int32_t(points.size()), offset))                        \
            FillSpans_##name(target, edges, color);                                                          \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_POLYGON)
#undef CORVALE_DEFINE_POLYGON

void FillPolygonColumnsF(YBitmap& target, int32_t mode, std::span<const YPointF> corners, const YPoint& offset,
                         int32_t firstColumn, std::span<const uint32_t> columnColors)
{
    blend::BlendColorsRowFunction blendColors = nullptr;
    switch (mode)
    {
#define CORVALE_POLYGON_COLUMNS_CASE(value, name)                                                            \
    case value:                                                                                              \
        blendColors = &blend::BlendColorsRow<blend::name>;                                                   \
        break;
        CORVALE_BLEND_MODES(CORVALE_POLYGON_COLUMNS_CASE)
#undef CORVALE_POLYGON_COLUMNS_CASE
    default:
        return;
    }
    uint32_t* pixels = target.GetPixels();
    const YRect clip = target.GetClipRect();
    if (pixels == nullptr || clip.left > clip.right || clip.top > clip.bottom)
        return;
    // The columns inside the clip rectangle; the runs are formed among them.
    const int64_t first = std::max<int64_t>(firstColumn, clip.left);
    const int64_t last = std::min<int64_t>(int64_t(firstColumn) + int64_t(columnColors.size()) - 1, clip.right);
    if (first > last)
        return;
    YPolygonEdgeList edges;
    if (!BuildPolygonEdgesF(edges, corners.data(), int32_t(corners.size()), offset) || edges.Count() == 0)
        return;
    PolygonColumnFill fill(target, first, columnColors.subspan(size_t(first - firstColumn), size_t(last - first + 1)),
                           blendColors);
    PolygonWalkRows(edges, clip, [&](int64_t y, const YArray<YPolygonEdge, 32>& active) { fill.Row(y, active); });
}

} // namespace corvale
