#pragma once

#include <cstdint>

namespace corvale
{

class YStoreContext;

// The display record of one analyzer curve (the four analysis curves and the comparison curve):
// fill and line opacities, line width, three display flags and two colours with the values that
// count as their defaults. Plain data of the analyzer; the display side paints with it.
struct YAnalyzerCurveDisplay
{
    float Fill = 1.0f;
    float Line = 1.0f;
    int32_t LineWidth = 1;
    bool Peaks = false;
    bool ShowColorValues = false;
    bool ShowColorValuesFill = false;
    uint32_t Color0 = 0;
    uint32_t Color1 = 0;
    uint32_t DefaultColor0 = 0;
    uint32_t DefaultColor1 = 0;

    // Sets both colours and makes them the defaults.
    void SetColors(uint32_t first, uint32_t second) noexcept
    {
        Color0 = DefaultColor0 = first;
        Color1 = DefaultColor1 = second;
    }

    // Stores or loads "Fill", "Line", "LineWidth", "Peaks", "ShowColorValues",
    // "ShowColorValuesFill", "Color0" and "Color1" on the context's element, each written only
    // when it differs from its default; an absent key loads the default.
    void Store(YStoreContext& context);
};

// The sonogram's colour map: "Color0" to "Color4", always written; an absent key keeps its colour.
void StoreSonogramColors(uint32_t* colors, YStoreContext& context);

// Stores or loads a float attribute: written when its distance from the default (taken in single
// precision) is at least 1e-10; an absent or non-finite value loads the default.
void StoreSparseFloat(YStoreContext& context, const char* key, float& field, float defaultValue);

} // namespace corvale
