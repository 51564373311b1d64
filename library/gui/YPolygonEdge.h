#pragma once

#include "core/containers/YArray.h"
#include "dsp/signals/YSignalBlockArrays.h"

#include <cstdint>

namespace corvale
{

// One non-horizontal side of a filled outline, as the triangle and polygon fills hand it to the
// span filler. x is the side's column on the row being filled in 16.16 fixed point; the builder
// sets it to xTop x 65536 (held at the 32-bit limits for columns beyond -32768 .. 32767, whose
// rows the filler forms in wider arithmetic). yBottom is always greater than yTop; direction is +1
// where the outline runs down this side, -1 where it runs up.
struct YPolygonEdge
{
    int32_t x = 0;
    int32_t xTop = 0;
    int32_t yTop = 0;
    int32_t xBottom = 0;
    int32_t yBottom = 0;
    int32_t direction = 0;

    bool operator==(const YPolygonEdge&) const = default;
};

// The edge list of one fill: 32-byte aligned, no inline elements, grown by powers of two.
using YPolygonEdgeList = YAlignedBuffer<YPolygonEdge, 0>;

// Appends the side from previous to current (points in target coordinates) unless both lie on
// one row.
inline void AppendPolygonSide(YPolygonEdgeList& edges, int32_t previousX, int32_t previousY, int32_t currentX,
                              int32_t currentY)
{
    if (previousY == currentY)
        return;
    YPolygonEdge edge;
    if (previousY < currentY)
    {
        edge = {0, previousX, previousY, currentX, currentY, 1};
    }
    else
    {
        edge = {0, currentX, currentY, previousX, previousY, -1};
    }
    const int64_t fixed = int64_t(edge.xTop) * 65536;
    edge.x = int32_t(fixed < INT32_MIN ? INT32_MIN : (fixed > INT32_MAX ? INT32_MAX : fixed));
    edges.Add(edge);
}

struct YPoint;
struct YPointF;

// The edge lists of the fills: the sides of the triangle a, b, c (third to first, first to
// second, second to third); of the polygon through count corners plus the offset (the closing side
// first, then the sides in corner order). Horizontal sides are left out. The float corners are
// summed with the offset in double precision, held to the 32-bit range and truncated toward zero;
// that form answers false, with the list left empty, when a corner is not a number.
void BuildTriangleEdges(YPolygonEdgeList& edges, const YPoint& a, const YPoint& b, const YPoint& c);
void BuildPolygonEdges(YPolygonEdgeList& edges, const YPoint* corners, int32_t count, const YPoint& offset);
bool BuildPolygonEdgesF(YPolygonEdgeList& edges, const YPointF* corners, int32_t count, const YPoint& offset);

} // namespace corvale
