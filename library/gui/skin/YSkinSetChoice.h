#pragma once

#include "gui/bitmaps/YBitmapSet.h"

#include <cstdint>

namespace corvale
{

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
};

} // namespace corvale
