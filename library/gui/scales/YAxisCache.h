#pragma once

#include "core/containers/YArray.h"
#include "gui/scales/YScaleItem.h"

#include <cstdint>

namespace corvale
{

// A tick of an axis drawn without a label: its pixel coordinate on the axis and its place on
// the scale.
struct YAxisTick
{
    double pixel = 0.0;
    double position = 0.0;
};

// The laid-out labels and bare ticks of one axis, filled by YScale::LayoutLabels and drawn by the
// axis painter that owns it (one per axis). Labels are copies of the scale's items in increasing
// pixel order; ticks come in the order the layout turned them down for a label. GUI thread.
class YAxisCache
{
public:
    YObjectArray<YScaleItem> labels;
    YArray<YAxisTick, 0, YHeapKind::Aligned32> ticks;
};

// Empties the cache and frees its storage; the painter calls it before every layout.
void ClearAxisCache(YAxisCache& cache);

// How a layout spaces its labels.
struct YScaleLabelOptions
{
    // Pixels that must separate a label from its neighbours.
    int32_t gap = 4;
    // Whether labels are measured; without, every label has extent 0 and only the gap spaces them.
    bool showLabels = true;
};

} // namespace corvale
