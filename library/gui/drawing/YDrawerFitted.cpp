#include "gui/bitmaps/YAlphaMask.h"
#include "gui/drawing/YDrawer.h"

namespace corvale
{
namespace
{

// The start of an extent on one axis of the target (stretching it to the whole axis), as the
// placement flags say: otherwise centred with the odd pixel on the start's side.
int32_t PlaceOnAxis(int32_t start, int32_t end, int32_t& extent, int32_t flags, int32_t stretch, int32_t atStart,
                    int32_t atEnd) noexcept
{
    if ((flags & stretch) != 0)
    {
        extent = end - start;
        return start;
    }
    if ((flags & atStart) != 0)
        return start;
    if ((flags & atEnd) != 0)
        return end - extent;
    return start + (end - start - extent + 1) / 2;
}

// Places an image of extent (w, h) into the target as the placement flags say, shrinking it to
// the target keeping its aspect ratio. False when the image or the target is empty.
bool FitImageExtent(const YRect& target, int32_t w, int32_t h, int32_t flags, YRect& placed) noexcept
{
    const int32_t targetW = target.right - target.left;
    const int32_t targetH = target.bottom - target.top;
    if (w <= 0 || h <= 0 || targetW <= 0 || targetH <= 0)
        return false;
    if (targetW < w || targetH < h)
    {
        if (int64_t(targetH) * w < int64_t(h) * targetW)
        {
            w = static_cast<int32_t>(int64_t(targetH) * w / h);
            h = targetH;
        }
        else
        {
            h = static_cast<int32_t>(int64_t(h) * targetW / w);
            w = targetW;
        }
    }
    // Flags 0x04 and 0x20 stretch, 0x01 and 0x08 align to the start, 0x02 and 0x10 to the end.
    const int32_t left = PlaceOnAxis(target.left, target.right, w, flags, 0x04, 0x01, 0x02);
    const int32_t top = PlaceOnAxis(target.top, target.bottom, h, flags, 0x20, 0x08, 0x10);
    placed = YRect{left, top, left + w, top + h};
    return true;
}

// Where a fitted image goes: its extent is the display size less one, or the source's extent for
// a negative display width. False when nothing is drawn; unscaled tells whether the placed
// extent is the source's own.
bool PlaceFittedImage(const YRect& target, const YRect& source, YPoint displaySize, int32_t flags, YRect& placed,
                      bool& unscaled) noexcept
{
    const bool fromSource = displaySize.x < 0;
    const int32_t w = fromSource ? source.right - source.left : displaySize.x - 1;
    const int32_t h = fromSource ? source.bottom - source.top : displaySize.y - 1;
    if (!FitImageExtent(target, w, h, flags, placed))
        return false;
    unscaled = placed.right - placed.left == source.right - source.left &&
               placed.bottom - placed.top == source.bottom - source.top;
    return true;
}

constexpr YRect kNothingDrawn{0, 0, -1, -1};

} // namespace

YRect YDrawer::DrawBitmapFitted(const YRect& area, YBitmap& bitmap, const YRect& source, int32_t flags,
                                uint8_t alpha, int32_t blendMode, YPoint displaySize)
{
    YRect placed;
    bool unscaled = false;
    if (!PlaceFittedImage(area, source, displaySize, flags, placed, unscaled))
        return kNothingDrawn;
    if (unscaled)
        BitBlt(YRect(placed), bitmap, YPoint{source.left, source.top}, alpha, blendMode);
    else
        StretchBlt(placed, bitmap, source, alpha, blendMode);
    return placed;
}

YRect YDrawer::PaintIcon(const YRect& area, YAlphaMask& icon, const YRect& source, int32_t flags,
                         const uint32_t& color, int32_t blendMode, YPoint displaySize)
{
    YRect placed;
    bool unscaled = false;
    if (!PlaceFittedImage(area, source, displaySize, flags, placed, unscaled))
        return kNothingDrawn;
    if (unscaled)
        AlphaMask(YRect(placed), icon, YPoint{source.left, source.top}, color, blendMode);
    else if (YBitmap* colored = icon.GetColoredBitmap(color); colored != nullptr)
        StretchBlt(placed, *colored, source, 255, blendMode);
    return placed;
}

} // namespace corvale
