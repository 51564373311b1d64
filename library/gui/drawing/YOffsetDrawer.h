#pragma once

#include "gui/drawing/YDrawer.h"

namespace corvale
{

// Draws into a part of another drawer as if that part started at (0, 0): adds its origin to the
// coordinates of every operation and passes it on to its delegate, which must outlive it. Built on
// the painter's stack for one painting call; the style questions go to the delegate. BitBlt and
// AlphaMask hand the caller's rectangle back moved by the origin (the delegate cuts a copy); the
// back-end text operation passes its rectangle on unchanged, the non-virtual text entry having
// moved it already; point lists pass unchanged, only the offset argument is moved.
class YOffsetDrawer : public YDrawer
{
public:
    // width and height 0: the size follows the delegate's size less the origin.
    YOffsetDrawer(YDrawer& delegateDrawer, YPoint offset, int32_t width = 0, int32_t height = 0) noexcept;

    using YDrawer::AlignedTextOut;
    using YDrawer::AlphaMask;
    using YDrawer::BitBlt;
    using YDrawer::StretchBlt;

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    YRect& GetClipRect(YRect& rect) override;
    void SetClipRect(const YRect& rect) override;
    void StretchBlt(const YRectF& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                    int32_t blendMode) override;
#include "gui/drawing/YDrawerOperations.inl"

private:
    YRect Moved(const YRect& rect) const noexcept
    {
        return {rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
    }
    YPoint Moved(YPoint point) const noexcept { return {point.x + origin.x, point.y + origin.y}; }
    YPointF Moved(YPointF point) const noexcept { return {point.x + origin.x, point.y + origin.y}; }
};

} // namespace corvale
