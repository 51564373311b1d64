#include "gui/YPolygonEdge.h"

#include "gui/YBitmap.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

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

} // namespace corvale
