#pragma once

#include "gui/graphs/YGraph.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YMarkerGraph;

// The payload of a marker graph's paint event: the item.
struct YMarkerGraphPayload
{
    YEventQueue* queue = nullptr;
    YControl* sender = nullptr;
    YMarkerGraph* item = nullptr;
};

// The graph item that draws a vertical marker line across the plot at a position in the editor's
// normalised x view units (0 the start, 1 the end of the whole x range), optionally with fading
// lines beside it. The paint event runs first at every paint, so that the owner can move the
// marker. GUI thread.
class YMarkerGraph : public YGraph
{
public:
    // Colour 0xFFFFFF (the style colour), alpha factor 1; owners set 0.5.
    YMarkerGraph();

    // Draws the marker when count is at least 1 and the position lies in the visible x window
    // (both ends included). Nothing for an empty plot or a view window without width.
    void Paint(YGraphEditor& owner, YDrawer& drawer) override;

    // The position when not bound.
    double value = 0.0;
    // When set, the position is read from here.
    const double* boundValue = nullptr;
    // 2 or more: width - 1 extra lines on that side, line k (from 1) at alpha / (k + 1).
    int32_t leftWidth = 0;
    int32_t rightWidth = 0;
    // Markers drawn: the fields hold one, so 0 (none) and 1 are the meaningful values.
    int32_t count = 0;
    YEvent<YMarkerGraphPayload> paintEvent;
    // Lines on whole pixels; otherwise at fractional positions.
    bool wholePixels = false;
    // The centre line 3 style pixels wide.
    bool thick = false;
};

} // namespace corvale
