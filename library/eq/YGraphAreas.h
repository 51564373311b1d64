#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "plugin/parameters/YNumberProperty.h"

#include <cstdint>

namespace corvale
{

class YStoreContext;

// One named frequency area of an equalizer graph: its start and end frequency (properties over
// 20 .. 20000 Hz with a logarithmic law), colour (0xAARRGGBB), row and height in rows.
class YGraphArea
{
public:
    static constexpr uint32_t kDefaultColor = 0x64FF0000u;

    // "Undefined", enabled, colour 0x64FF0000, row 0, height 1, 20 Hz to 20 kHz.
    YGraphArea();

    // Stores or loads the area on an "Item" element: "Min" and "Max" children, then "Color"
    // (RRGGBBAA), "Enabled", "Row", "Height" and "Name", always written. Loading keeps Row and
    // Height when missing and reads a missing "Enabled" as on.
    void Store(YStoreContext& context);

    YString Name{"Undefined"};
    bool Enabled = true;
    YLogNumberProperty Min;
    YLogNumberProperty Max;
    uint32_t Color = kDefaultColor;
    int32_t Row = 0;
    int32_t Height = 1;
    // The row the last paint placed the area on.
    int32_t computedRow = 0;
};

// The areas of an equalizer graph and how they are drawn: rows of RowHeight pixels counted from
// the bottom (or from the top), optionally inverted or stretched over the plot's height, filled at
// Alpha and outlined at BorderAlpha. The lock keeps a paint apart from a store or load.
class YGraphAreas
{
public:
    YGraphAreas() = default;
    YGraphAreas(const YGraphAreas&) = delete;
    YGraphAreas& operator=(const YGraphAreas&) = delete;

    // Stores or loads the set on the "Areas" element under the lock: the "Item" list (a load
    // replaces the areas), then "RowHeight" (20), "FromTop", "InvertRows", "MaximizeRows" (off),
    // "Alpha" (0.5) and "BorderAlpha" (1.0), each written only when not at its default.
    void Store(YStoreContext& context);
    // The "Item" list: every area as one child, or (replace) the areas made anew from them.
    void StoreItems(YStoreContext& context, const char* elementName, bool replace);
    // Appends a new area with the creation defaults.
    YGraphArea& AddArea();
    int32_t Count() const noexcept { return areas.Count(); }
    YGraphArea& operator[](int32_t index) const noexcept { return *areas[index]; }

    YObjectArray<YGraphArea> areas;
    YCriticalSection lock;
    int32_t RowHeight = 20;
    bool FromTop = false;
    bool InvertRows = false;
    bool MaximizeRows = false;
    double Alpha = 0.5;
    double BorderAlpha = 1.0;
};

} // namespace corvale
