#include "gui/bitmaps/YAlphaMask.h"
#include "gui/drawing/YDrawer.h"

namespace corvale
{
namespace
{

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
    int32_t left = 0;
    if ((flags & 0x04) != 0)
    {
        w = targetW;
        left = target.left;
    }
    else if ((flags & 0x01) != 0)
        left = target.left;
    else if ((flags & 0x02) != 0)
        left = target.right - w;
    else
        left = target.left + (targetW - w + 1) / 2;
    int32_t top = 0;
    if ((flags & 0x20) != 0)
    {
        h = targetH;
        top = target.top;
    }
    else if ((flags & 0x08) != 0)
        top = target.top;
    else if ((flags & 0x10) != 0)
        top = target.bottom - h;
    else
        top = target.top + (targetH - h + 1) / 2;
    placed = YRect{left, top, left + w, top + h};
    return true;
}

void ImageExtent(const YRect& source, YPoint displaySize, int32_t& w, int32_t& h) noexcept
{
    if (displaySize.x < 0)
    {
        w = source.right - source.left;
        h = source.bottom - source.top;
    }
    else
    {
        w = displaySize.x - 1;
        h = displaySize.y - 1;
    }
}

constexpr YRect kNothingDrawn{0, 0, -1, -1};

} // namespace

YRect YDrawer::DrawBitmapFitted(const YRect& target, YBitmap& bitmap, const YRect& source, int32_t flags,
                                uint8_t alpha, int32_t blendMode, YPoint displaySize)
{
    int32_t w = 0;
    int32_t h = 0;
    ImageExtent(source, displaySize, w, h);
    YRect placed;
    if (!FitImageExtent(target, w, h, flags, placed))
        return kNothingDrawn;
    if (placed.right - placed.left == source.right - source.left &&
        placed.bottom - placed.top == source.bottom - source.top)
        BitBlt(YRect(placed), bitmap, YPoint{source.left, source.top}, alpha, blendMode);
    else
        StretchBlt(placed, bitmap, source, alpha, blendMode);
    return placed;
}

YRect YDrawer::PaintIcon(const YRect& target, YAlphaMask& icon, const YRect& source, int32_t flags,
                         const uint32_t& color, int32_t blendMode, YPoint displaySize)
{
    int32_t w = 0;
    int32_t h = 0;
    ImageExtent(source, displaySize, w, h);
    YRect placed;
    if (!FitImageExtent(target, w, h, flags, placed))
        return kNothingDrawn;
    if (placed.right - placed.left == source.right - source.left &&
        placed.bottom - placed.top == source.bottom - source.top)
    {
        AlphaMask(YRect(placed), icon, YPoint{source.left, source.top}, color, blendMode);
    }
    else if (YBitmap* colored = icon.GetColoredBitmap(color); colored != nullptr)
    {
        StretchBlt(placed, *colored, source, 255, blendMode);
    }
    return placed;
}

} // namespace corvale
