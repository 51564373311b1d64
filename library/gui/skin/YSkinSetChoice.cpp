/*
 * Picks a bitmap variant and converts skin-pixel corners into its own pixels before laying it out.
 */
#include "gui/skin/YSkinSetChoice.h"

#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"

namespace corvale
{

double YSkinSetChoice::PaintNinePart(YDrawer& drawer, const YRect& target, YSize skinSize, YPoint skinCorner,
                                     int32_t controlWidth, double scale, uint8_t alpha) const
{
    YBitmap* bitmap = skinCorner.x != 0 ? set->SelectForSize(ScaleSkinValue(skinSize.width, scale), false)
                                        : set->SelectForSize(controlWidth, true);
    if (bitmap == nullptr)
        return 1.0;
    const int32_t w = bitmap->GetWidth();
    const int32_t h = bitmap->GetHeight();
    // With a skin width of 100 and a variant 200 wide the share is 0.5: a corner of 10 becomes 20
    // bitmap pixels, and halving the scale brings it back to 10 on screen.
    const double share = double(skinSize.width < 2 ? 1 : skinSize.width) / double(w < 2 ? 1 : w);
    const int32_t cornerX = skinSize.width != 0 ? int32_t(int64_t(w) * skinCorner.x / skinSize.width) : 0;
    const int32_t cornerY = skinSize.height != 0 ? int32_t(int64_t(skinCorner.y) * h / skinSize.height) : 0;
    const YRect source{0, 0, w - 1, h - 1};
    return drawer.PaintBitmapLayout(target, *bitmap, source, cornerX, cornerY, 0, 0, 0, alpha, 1, scale * share) /
           share;
}

} // namespace corvale
