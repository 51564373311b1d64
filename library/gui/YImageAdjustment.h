#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YStoreContext;

// How a skin image is recoloured: colourised through HSV by a colour whose alpha is the strength,
// then changed in brightness, contrast, saturation and hue. Read from GUI definitions or built by
// the style; bitmap sets keep one adjusted copy per key. A plain value.
struct YImageAdjustment
{
    // The colourise brightness algorithms, stored by name.
    enum : int32_t
    {
        kFullBrightness = 0,
        kLinearBrightness = 1,
        kBrightnessOnlySaturated = 2,
    };

    bool enabled = false;
    uint32_t color = 0xFF800000u;
    double brightness = 0.0; // 1.0 adds 255
    double contrast = 1.0; // factor around 127
    double saturation = 0.0; // 1.0 about doubles, -1.0 removes
    double hue = 0.0; // fraction of the full circle
    bool colorizeSaturation = false;
    bool colorizeBrightness = false;
    int32_t algorithm = kFullBrightness;

    // Whether brightness, contrast, saturation and hue are all neutral (within 1e-10).
    bool HasNeutralValues() const noexcept;
    // Enabled with a colour of non-zero alpha or a value that is not neutral.
    bool IsActive() const noexcept;
    // Stores the set attributes ("ColorizeEnable", "Colorize", ...) or loads them (defaults for
    // absent ones).
    void Store(YStoreContext& context);
    // The text that names this adjustment's image variant.
    YString GetKey() const;
};

} // namespace corvale
