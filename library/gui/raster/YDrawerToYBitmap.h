#pragma once

#include "gui/drawing/YDrawer.h"

#include <cstdint>

namespace corvale
{

// The software back end of YDrawer: draws into a target YBitmap (the inherited target field, not
// owned) with no graphics hardware. Each drawing operation is a dispatcher: it returns at once for
// input that draws nothing (a blend mode outside 1 to 26, an empty source, no target), picks the
// worker of the mode, a member of the target bitmap, and calls it under a guard that keeps every
// exception inside the call. The workers clip copies of the caller's rectangles, so a caller's
// rectangle never changes. A drawer without a target answers size 0 and an empty clip rectangle.
// The style queries are YDrawer's (the delegate's, or the paint context's). The text operation
// answers 1 when the text was handed to a worker, 0 when nothing could be drawn. Line runs: the
// first LineTo or LineToF of a run only stores its point; each later one draws from the current
// point of its kind (held by the target bitmap) and moves it. Every call counts; EndLineTo ends
// the run. Thread of the painter; no locks, no allocation.
class YDrawerToYBitmap : public YDrawer
{
public:
    YDrawerToYBitmap() noexcept = default;
    explicit YDrawerToYBitmap(YBitmap* bitmap) noexcept { target = bitmap; }
    ~YDrawerToYBitmap() override;

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    YRect& GetClipRect(YRect& rect) override;
    // Replaces the target's clip rectangle with the rectangle clamped to the bitmap; the corners
    // are not ordered, so an inverted rectangle gives an empty clip.
    void SetClipRect(const YRect& rect) override;

    using YDrawer::AlignedTextOut;
    using YDrawer::AlphaMask;
    using YDrawer::BitBlt;
    using YDrawer::StretchBlt;
#include "gui/drawing/YDrawerOperations.inl"

    // Calls of LineTo and the one-point LineToF since the run was last ended.
    int32_t GetLineRunCount() const noexcept { return lineRunCount; }

private:
    // Whether a stretch of the source rectangle to the destination keeps its size (and reads
    // another bitmap than the target, inside its bounds).
    bool IsUnscaledBlit(const YRect& destination, const YBitmap& bitmap, const YRect& source) const noexcept;

    int32_t lineRunCount = 0;
};

} // namespace corvale
