#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// The blend mode of every drawing operation: 1 AlphaBlend to 26 DarkenByContrast draw, 0 None and
// every other value draw nothing. The list below is the one place that names the modes; the
// per-mode workers of the software rasterizer (raster/) are declared from it.
#define CORVALE_BLEND_MODES(X)                                                                               \
    X(1, AlphaBlend)                                                                                         \
    X(2, Combine)                                                                                            \
    X(3, Modulate)                                                                                           \
    X(4, Screen)                                                                                             \
    X(5, ModulateScreen)                                                                                     \
    X(6, ScreenModulate)                                                                                     \
    X(7, Color)                                                                                              \
    X(8, ColorWithSaturation)                                                                                \
    X(9, ColorMulSaturation)                                                                                 \
    X(10, CopyS)                                                                                             \
    X(11, CopyV)                                                                                             \
    X(12, Copy)                                                                                              \
    X(13, Overlay)                                                                                           \
    X(14, Invert)                                                                                            \
    X(15, Add)                                                                                               \
    X(16, Subtract)                                                                                          \
    X(17, Average)                                                                                           \
    X(18, Min)                                                                                               \
    X(19, Max)                                                                                               \
    X(20, Lighten)                                                                                           \
    X(21, Darken)                                                                                            \
    X(22, Difference)                                                                                        \
    X(23, IncContrast)                                                                                       \
    X(24, DecContrast)                                                                                       \
    X(25, LightenByContrast)                                                                                 \
    X(26, DarkenByContrast)

enum YBlendMode : int32_t
{
    kBlendNone = 0,
#define CORVALE_BLEND_MODE_ENUM(value, name) kBlend##name = value,
    CORVALE_BLEND_MODES(CORVALE_BLEND_MODE_ENUM)
#undef CORVALE_BLEND_MODE_ENUM
};

constexpr int32_t kBlendModeCount = 27; // None and the 26 drawing modes

// The names in value order, "None" first.
extern const char* const kBlendModeNames[kBlendModeCount];

// Whether the mode draws (1 to 26).
constexpr bool IsDrawingBlendMode(int32_t mode) noexcept
{
    return mode >= 1 && mode <= 26;
}

// The mode of a name, compared without regard to case: an empty name answers fallback, a name that
// is not in the table answers AlphaBlend, "None" answers 0.
int32_t BlendModeFromName(const YString& name, int32_t fallback);

} // namespace corvale
