#pragma once

#include "gui/bitmaps/YBitmapSet.h"

#include <cstdint>

namespace corvale
{

class YDrawer;

// The image set a skin control draws for its enabled state and the opacity it draws it at:
// enabled, the set at 255; disabled, its disabled set at 255 when that has images, else the set
// at the disabled opacity. A plain value for one paint.
struct YSkinSetChoice
{
    YBitmapSet* set = nullptr;
    uint8_t opacity = 255;

    static YSkinSetChoice For(YBitmapSet& normal, YBitmapSet& disabled, bool enabled, uint8_t disabledOpacity) noexcept
    {
        if (enabled)
            return {&normal, 255};
        if (!disabled.GetVariants().empty())
            return {&disabled, 255};
        return {&normal, disabledOpacity};
    }

    // Lays a variant of the set out in nine parts over the target (blend mode 1, no layout flags).
    // With skin corners the variant is chosen by the skin width times the scale, without a
    // half-size variant; else by the control's width. The corners (skin pixels) and the scale
    // follow the variant's share of the skin size. Answers the layout's corner scale over that
    // share, 1.0 when nothing was drawn.
    double PaintNinePart(YDrawer& drawer, const YRect& target, YSize skinSize, YPoint skinCorner, int32_t controlWidth,
                         double scale, uint8_t alpha) const;
};

} // namespace corvale
