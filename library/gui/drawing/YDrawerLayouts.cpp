/*
 * Builds larger pictures out of the drawer's basic blits and fills: bitmaps cut into nine parts,
 * centred or width-fitted bitmaps, two-colour gradients and styled frames. Rectangles here include
 * their right and bottom edges, so right - left is one less than the pixel width, and the many +1
 * and -1 terms keep neighbouring parts from overlapping or leaving gaps. Nine-part painting sends
 * its edges and centre through one flag-driven helper and draws corners directly. Frames paint
 * their fill before their outline, and reach the gradient code when the two fill colours differ.
 * Colours carry alpha in the top byte.
 */
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "gui/drawing/YDrawer.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

// The tolerance absorbs rounding in a computed scale, so that 0.99999999999 still counts as
// unscaled and the corners are copied instead of stretched.
bool LayoutScaleNearOne(double value) noexcept
{
    return std::abs(value - 1.0) <= 1e-10;
}

// Blends each 8-bit channel, alpha included, with weights t and 255 - t; t must lie in 0..255.
uint32_t MixGradientColor(uint32_t first, uint32_t second, uint32_t t) noexcept
{
    // The two ends need their own returns because the blend divides by 256 although the weights
    // add up to 255. A channel of 255 at t = 255 would come out as 255 * 255 >> 8 = 254, so the
    // last step would miss the exact colour.
    if (t == 255)
        return second;
    if (t == 0)
        return first;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((((second >> shift) & 0xFFu) * t + ((first >> shift) & 0xFFu) * (255 - t)) >> 8) << shift;
    return result;
}

} // namespace

// Only the low byte of the flags counts. Bit 4 suppresses the part whatever the other bits are,
// and it is tested before the switch: 12 returns quietly while 8 throws. An empty bitmap also
// returns first, so bad flags go unreported for it.
void YDrawer::PaintBitmapPart(const YRect& destination, YBitmap& bitmap, const YRect& source, int32_t layoutFlags,
                              uint8_t alpha, int32_t blendMode)
{
    const int32_t flags = layoutFlags & 0xFF;
    if (bitmap.GetWidth() == 0 || bitmap.GetHeight() == 0 || (flags & 4) != 0)
        return;
    switch (flags)
    {
    case 0:
        StretchBlt(destination, bitmap, source, alpha, blendMode);
        break;
    case 1:
        StretchBltV(destination, bitmap, source, alpha, blendMode);
        break;
    case 2:
        StretchBltH(destination, bitmap, source, alpha, blendMode);
        break;
    case 3:
        PatBlt(destination, bitmap, source, alpha, blendMode);
        break;
    default:
        throw YException(YString::Literal("Invalid bitmap layout flags specified for processing."), kErrorGeneral);
    }
}

// Keeps the corners at their own size, or at one common scale, while the edges and centre take up
// the rest of the target. Returns the corner scale used, which can be smaller than the one passed
// in; paths that paint without separate corners return 1.0.
double YDrawer::PaintBitmapLayout(const YRect& d, YBitmap& bitmap, const YRect& s, int32_t cornerWidth,
                                  int32_t cornerHeight, int32_t centreFlags, int32_t topBottomFlags,
                                  int32_t leftRightFlags, uint8_t alpha, int32_t blendMode, double scale)
{
    if (bitmap.GetWidth() == 0 || bitmap.GetHeight() == 0)
        return 1.0;
    const int32_t dWidth = d.right - d.left;
    const int32_t dHeight = d.bottom - d.top;
    // With equal extents and corners that keep their size, one copy covers the whole target. A
    // scale other than one rules this out when there are corners, since they must then change
    // size. The layout flags are not consulted on this path.
    if (dWidth == s.right - s.left && dHeight == s.bottom - s.top &&
        ((cornerWidth == 0 && cornerHeight == 0) || LayoutScaleNearOne(scale)))
    {
        BitBlt(d, bitmap, YPoint{s.left, s.top}, alpha, blendMode);
        return 1.0;
    }
    // The limit leaves at least one bitmap column between the two corners: a width of 9 or 10
    // allows at most 4. The row limit works the same way. A bitmap one or two pixels wide gets 0,
    // meaning no corner columns.
    const int32_t h = std::min(cornerWidth, (bitmap.GetWidth() - 1) / 2);
    const int32_t l = std::min(cornerHeight, (bitmap.GetHeight() - 1) / 2);
    if (h <= 0 && l <= 0)
    {
        PaintBitmapPart(d, bitmap, s, centreFlags, alpha, blendMode);
        return 1.0;
    }
    int32_t m = h;
    int32_t n = l;
    bool scaled = false;
    // Corners are rescaled when two of them do not fit the target or the caller asks for another
    // scale. The smaller of the two axis limits applies to both axes, so corners keep their
    // proportions. For h = 8 and a target of 13 columns, dWidth is 12, the scale drops to 12 / 16
    // = 0.75 and m becomes 6, which leaves one column between the corners.
    if (dWidth + 1 < 2 * h || dHeight + 1 < 2 * l || !LayoutScaleNearOne(scale))
    {
        // The check also keeps 2 * h from being a zero divisor when only the other axis has
        // corners.
        if (h >= 1)
            scale = std::min(scale, double(dWidth) / double(2 * h));
        if (l > 0)
            scale = std::min(scale, double(dHeight) / double(2 * l));
        // Truncation rounds the corners down so that they stay within the limit. It can yield 0,
        // in which case the matching strips and the corners below are skipped and the remaining
        // parts extend to the target's edge.
        m = int32_t(h * scale);
        n = int32_t(l * scale);
        scaled = true;
    }
    // An unscaled copy takes only the top-left point of the source, so the target rectangle alone
    // sets how much is copied.
    const auto corner = [&](const YRect& target, const YRect& from) {
        if (scaled)
            StretchBlt(target, bitmap, from, alpha, blendMode);
        else
            BitBlt(target, bitmap, YPoint{from.left, from.top}, alpha, blendMode);
    };
    if (n >= 1)
    {
        // Top strip, then bottom strip, between the corner columns. Target offsets use the scaled
        // m and n, source offsets the original h and l; mixing them up would shift the seams once
        // corners are scaled. For a target of columns 0..99 and m = 8 the strip covers 8..91, and
        // the corners 0..7 and 92..99.
        PaintBitmapPart(YRect{d.left + m, d.top, d.right - m, d.top + n - 1}, bitmap,
                        YRect{s.left + h, s.top, s.right - h, s.top + l - 1}, topBottomFlags, alpha, blendMode);
        PaintBitmapPart(YRect{d.left + m, d.bottom - n + 1, d.right - m, d.bottom}, bitmap,
                        YRect{s.left + h, s.bottom - l + 1, s.right - h, s.bottom}, topBottomFlags, alpha, blendMode);
        if (m >= 1)
        {
            // Unscaled corners copy an M x N block from the matching corner point of the source;
            // scaled ones stretch the h x l corner.
            const int32_t cw = scaled ? h : m;
            const int32_t ch = scaled ? l : n;
            corner(YRect{d.left, d.top, d.left + m - 1, d.top + n - 1},
                   YRect{s.left, s.top, s.left + cw - 1, s.top + ch - 1});
            corner(YRect{d.left, d.bottom - n + 1, d.left + m - 1, d.bottom},
                   YRect{s.left, s.bottom - ch + 1, s.left + cw - 1, s.bottom});
            corner(YRect{d.right - m + 1, d.top, d.right, d.top + n - 1},
                   YRect{s.right - cw + 1, s.top, s.right, s.top + ch - 1});
            corner(YRect{d.right - m + 1, d.bottom - n + 1, d.right, d.bottom},
                   YRect{s.right - cw + 1, s.bottom - ch + 1, s.right, s.bottom});
        }
    }
    if (m >= 1)
    {
        // The side columns start n rows down and stop n rows short, so they meet the corners
        // without painting any pixel twice, which would show with a translucent alpha.
        PaintBitmapPart(YRect{d.left, d.top + n, d.left + m - 1, d.bottom - n}, bitmap,
                        YRect{s.left, s.top + l, s.left + h - 1, s.bottom - l}, leftRightFlags, alpha, blendMode);
        PaintBitmapPart(YRect{d.right - m + 1, d.top + n, d.right, d.bottom - n}, bitmap,
                        YRect{s.right - h + 1, s.top + l, s.right, s.bottom - l}, leftRightFlags, alpha, blendMode);
    }
    PaintBitmapPart(YRect{d.left + m, d.top + n, d.right - m, d.bottom - n}, bitmap,
                    YRect{s.left + h, s.top + l, s.right - h, s.bottom - l}, centreFlags, alpha, blendMode);
    return scale;
}

// Stretches the whole bitmap to width x height pixels around the centre. With centre.x = 10, a
// width of 5 covers columns 8..12 and a width of 4 covers 8..11, so an even size puts the extra
// pixel before the centre.
void YDrawer::StretchBitmapCentered(YPoint centre, YBitmap& bitmap, int32_t width, int32_t height, uint8_t alpha,
                                    int32_t blendMode)
{
    const int32_t left = centre.x - width / 2;
    const int32_t top = centre.y - height / 2;
    StretchBlt(YRect{left, top, centre.x + width - width / 2 - 1, top + height - 1}, bitmap,
               YRect{0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1}, alpha, blendMode);
}

// Scales the bitmap to the target's width, keeping its aspect ratio, and then covers the rows left
// below it. With fillRows above 0, that many last bitmap rows are held back and stretched over the
// remainder; otherwise fillColor is used, unless its alpha is 0.
void YDrawer::PaintBitmapFitWidth(const YRect& d, YBitmap& bitmap, int32_t fillRows, uint32_t fillColor,
                                  uint8_t alpha, int32_t blendMode)
{
    const int32_t bitmapWidth = bitmap.GetWidth();
    const int32_t bitmapHeight = bitmap.GetHeight();
    if (bitmapWidth <= 0 || bitmapHeight <= 0)
        return;
    // Rows the bitmap takes at full width. A 100 x 50 bitmap on a 200-pixel target gives m = 100.
    // The products are formed in 64 bits because height times width can exceed 32.
    const int32_t m = int32_t(int64_t(bitmapHeight) * (d.right - d.left + 1) / bitmapWidth);
    int32_t bottom = d.top + m - 1;
    int32_t lastRow = bitmapHeight - 1;
    if (fillRows > 0)
    {
        // Takes the held-back rows off at their scaled height. In the 100 x 50 case with fillRows
        // = 10, bottom moves up by 10 * 100 / 50 = 20 rows and bitmap rows 0..39 fill the upper
        // 80.
        bottom -= int32_t(int64_t(fillRows) * m / bitmapHeight);
        lastRow -= fillRows;
    }
    StretchBlt(YRect{d.left, d.top, d.right, bottom}, bitmap, YRect{0, 0, bitmapWidth - 1, lastRow}, alpha, blendMode);
    // The picture may reach or pass the target's bottom, as it is not cut to d here. Nothing
    // remains to cover then, and the held-back rows are not drawn.
    if (d.IsEmpty() || bottom >= d.bottom)
        return;
    if (fillRows > 0)
    {
        StretchBlt(YRect{d.left, bottom + 1, d.right, d.bottom}, bitmap,
                   YRect{0, lastRow + 1, bitmapWidth - 1, bitmapHeight - 1}, alpha, blendMode);
    }
    else if ((fillColor >> 24) != 0)
    {
        // Adding 1 before the shift lets an opaque fill colour keep the caller's alpha exactly:
        // 256 * alpha >> 8 is alpha.
        const uint32_t fillAlpha = (((fillColor >> 24) + 1) * alpha) >> 8;
        const uint32_t color = (fillColor & 0x00FFFFFFu) | (fillAlpha << 24);
        FillRectangle(YRect{d.left, bottom + 1, d.right, d.bottom}, color, blendMode);
    }
}

// Draws one single-pixel fill per column for direction 1, and one per row for any other value.
void YDrawer::FillGradient(const YRect& r, const uint32_t& first, const uint32_t& second, int32_t direction,
                           int32_t blendMode)
{
    if (r.IsEmpty())
        return;
    // Copies keep both colours fixed through the loop even if the references name something that
    // drawing changes.
    const uint32_t a = first;
    const uint32_t b = second;
    YRect clip;
    GetClipRect(clip);
    if (direction == 1)
    {
        // 64-bit spans: a rectangle across the whole 32-bit range must not wrap.
        const int64_t span = std::max<int64_t>(int64_t(r.right) - r.left, 1);
        // Only lines inside the clip are visited, yet t is measured from r, so a partial repaint
        // yields the same colours as a full one.
        for (int32_t x = std::max(r.left, clip.left); x <= std::min(r.right, clip.right); ++x)
        {
            // For columns 0..100, x = 50 gives 50 * 255 / 100 = 127 and x = 100 gives 255. A
            // single column has a span raised to 1, which avoids dividing by zero and gives t = 0,
            // the first colour.
            const uint32_t t = uint32_t((int64_t(x) - r.left) * 255 / span) & 0xFFu;
            FillRectangle(YRect{x, r.top, x, r.bottom}, MixGradientColor(a, b, t), blendMode);
        }
        return;
    }
    const int64_t span = std::max<int64_t>(int64_t(r.bottom) - r.top, 1);
    for (int32_t y = std::max(r.top, clip.top); y <= std::min(r.bottom, clip.bottom); ++y)
    {
        const uint32_t t = uint32_t((int64_t(y) - r.top) * 255 / span) & 0xFFu;
        FillRectangle(YRect{r.left, y, r.right, y}, MixGradientColor(a, b, t), blendMode);
    }
}

// Types 0 to 3 use direction 2 and types 4 to 7 repeat the same pattern with direction 1; odd
// types swap the colours. An unknown type paints nothing.
void YDrawer::FillGradientByType(const YRect& r, uint32_t first, uint32_t second, int32_t gradientType,
                                 int32_t blendMode)
{
    const int32_t middleRow = (r.top + r.bottom) / 2;
    const int32_t middleColumn = (r.left + r.right) / 2;
    switch (gradientType)
    {
    case 0:
        FillRectangleGradient(r, first, second, 2, blendMode);
        break;
    case 1:
        FillRectangleGradient(r, second, first, 2, blendMode);
        break;
    case 2:
    case 3:
    {
        const uint32_t a = gradientType == 2 ? first : second;
        const uint32_t b = gradientType == 2 ? second : first;
        // The second half receives the colours in reverse so that it mirrors the first. It starts
        // at middleRow + 1 to keep the shared row from being blended twice: rows 0..10 split into
        // 0..5 and 6..10.
        FillRectangleGradient(YRect{r.left, r.top, r.right, middleRow}, a, b, 2, blendMode);
        FillRectangleGradient(YRect{r.left, middleRow + 1, r.right, r.bottom}, b, a, 2, blendMode);
        break;
    }
    case 4:
        FillRectangleGradient(r, first, second, 1, blendMode);
        break;
    case 5:
        FillRectangleGradient(r, second, first, 1, blendMode);
        break;
    case 6:
    case 7:
    {
        const uint32_t a = gradientType == 6 ? first : second;
        const uint32_t b = gradientType == 6 ? second : first;
        FillRectangleGradient(YRect{r.left, r.top, middleColumn, r.bottom}, a, b, 1, blendMode);
        FillRectangleGradient(YRect{middleColumn + 1, r.top, r.right, r.bottom}, b, a, 1, blendMode);
        break;
    }
    default:
        break;
    }
}

// Direction 2 splits by rows, every other value by columns. Direction 1 makes the same two calls
// as gradient type 6.
void YDrawer::FillMirroredGradient(const YRect& r, uint32_t first, uint32_t second, int32_t direction,
                                   int32_t blendMode)
{
    if (direction == 2)
    {
        FillGradientByType(r, first, second, 2, blendMode);
        return;
    }
    const int32_t middleColumn = (r.left + r.right) / 2;
    FillRectangleGradient(YRect{r.left, r.top, middleColumn, r.bottom}, first, second, direction, blendMode);
    FillRectangleGradient(YRect{middleColumn + 1, r.top, r.right, r.bottom}, second, first, direction, blendMode);
}

// Paints the left strip for first and the right strip for second, each borderWidth columns wide.
// The inset shortens both ends, leaving room for corners or for the horizontal strips.
void YDrawer::PaintFrameSidesV(const YStyleFrame& f, int32_t inset, bool first, bool second)
{
    const int32_t w = f.borderWidth;
    if (first)
        FillRectangle(YRect{f.rect.left, f.rect.top + inset, f.rect.left + w - 1, f.rect.bottom - inset},
                      f.outlineColor, f.outlineBlendMode);
    if (second)
        FillRectangle(YRect{f.rect.right - w + 1, f.rect.top + inset, f.rect.right, f.rect.bottom - inset},
                      f.outlineColor, f.outlineBlendMode);
}

void YDrawer::PaintFrameSidesH(const YStyleFrame& f, int32_t inset, bool first, bool second)
{
    const int32_t w = f.borderWidth;
    if (first)
        FillRectangle(YRect{f.rect.left + inset, f.rect.top, f.rect.right - inset, f.rect.top + w - 1},
                      f.outlineColor, f.outlineBlendMode);
    if (second)
        FillRectangle(YRect{f.rect.left + inset, f.rect.bottom - w + 1, f.rect.right - inset, f.rect.bottom},
                      f.outlineColor, f.outlineBlendMode);
}

// Sorts frames into a plain path and a detailed one. Shapes 1 and 9 need a corner size above 0 to
// count as detailed, other non-zero shapes a border wider than 1, and shape 0 is plain at any
// width.
void YDrawer::PaintStyleFrame(const YStyleFrame& f)
{
    const bool outline = (f.outlineColor >> 24) != 0;
    const bool fill = (f.fillColor >> 24) != 0;
    if (!outline && !fill)
        return;
    const int32_t w = f.borderWidth;
    const int32_t c = f.cornerSize;
    const YRect& r = f.rect;
    const bool detailed = ((f.shape == 1 || f.shape == 9) && c > 0) || (f.shape != 0 && f.shape != 1 && f.shape != 9 && w > 1);

    const auto plainFill = [&] {
        if (!fill)
            return;
        // The fill stays clear of the border when there is one, so a translucent outline does not
        // blend with the fill beneath it.
        YRect inner = r;
        if (outline)
            inner = YRect{r.left + w, r.top + w, r.right - w, r.bottom - w};
        if (f.secondFillColor == f.fillColor)
            FillRectangle(inner, f.fillColor, f.fillBlendMode);
        else
            FillGradientByType(inner, f.fillColor, f.secondFillColor, f.gradientType, f.fillBlendMode);
    };
    // Shapes 3 to 8: single sides of width w with inset w.
    const auto singleSides = [&] {
        switch (f.shape)
        {
        case 3: PaintFrameSidesV(f, w, true, false); break;
        case 4: PaintFrameSidesV(f, w, false, true); break;
        case 5: PaintFrameSidesV(f, w, true, true); break;
        case 6: PaintFrameSidesH(f, w, true, false); break;
        case 7: PaintFrameSidesH(f, w, false, true); break;
        case 8: PaintFrameSidesH(f, w, true, true); break;
        default: break;
        }
    };

    if (!detailed)
    {
        plainFill();
        if (!outline)
            return;
        // On this path shapes 3 to 8 have a border of at most 1, as wider ones count as detailed.
        // For the full frame the vertical strips run the whole height and the horizontal ones are
        // inset by w, so each corner pixel is painted once.
        if (f.shape >= 3 && f.shape <= 8)
            singleSides();
        else if (w > 1)
        {
            PaintFrameSidesV(f, 0, true, true);
            PaintFrameSidesH(f, w, true, true);
        }
        else
            Rectangle(r, f.outlineColor, f.outlineBlendMode);
        return;
    }

    // The border must be thinner than the corner cut, because the inner outline is built from
    // points at both w and c and would fold over otherwise.
    if (f.shape == 9 && w < c)
    {
        if (w <= 1)
        {
            // The ninth point repeats the first to close the outline. The fill takes only the
            // first eight.
            const YPoint octagon[9] = {{r.left, r.top + c},      {r.left, r.bottom - c}, {r.left + c, r.bottom},
                                       {r.right - c, r.bottom},  {r.right, r.bottom - c}, {r.right, r.top + c},
                                       {r.right - c, r.top},     {r.left + c, r.top},    {r.left, r.top + c}};
            if (fill)
                FillPolygon(std::span<const YPoint>(octagon, 8), f.fillColor, f.fillBlendMode, YPoint{0, 0});
            if (outline)
                PolyLine(std::span<const YPoint>(octagon, 9), YPen{f.outlineColor, 1, f.outlineBlendMode},
                         YPoint{0, 0});
            return;
        }
        if (fill)
        {
            const YPoint inner[8] = {{r.left + w, r.top + c},          {r.left + w, r.bottom - c},
                                     {r.left + c, r.bottom - w},       {r.right - c, r.bottom - w},
                                     {r.right - w + 1, r.bottom - c},  {r.right - w + 1, r.top + c},
                                     {r.right - c, r.top + w - 1},     {r.left + c, r.top + w - 1}};
            FillPolygon(std::span<const YPoint>(inner), f.fillColor, f.fillBlendMode, YPoint{0, 0});
        }
        if (outline)
        {
            // Four slanted pieces, one across each cut corner. They end where the straight strips
            // begin: with r spanning 0..99 on both axes and c = 10, the strips cover 11..88, hence
            // the inset of c + 1 below.
            const YPoint pieces[4][4] = {
                {{r.left, r.top + c}, {r.left + w, r.top + c}, {r.left + c + 1, r.top + w}, {r.left + c + 1, r.top}},
                {{r.left, r.bottom - c - 1}, {r.left + w, r.bottom - c - 1}, {r.left + c + 1, r.bottom - w},
                 {r.left + c + 1, r.bottom}},
                {{r.right, r.bottom - c - 1}, {r.right - w, r.bottom - c - 1}, {r.right - c, r.bottom - w},
                 {r.right - c, r.bottom}},
                {{r.right, r.top + c}, {r.right - w, r.top + c}, {r.right - c, r.top + w}, {r.right - c, r.top}},
            };
            for (const auto& piece : pieces)
                FillPolygon(std::span<const YPoint>(piece), f.outlineColor, f.outlineBlendMode, YPoint{0, 0});
            PaintFrameSidesV(f, c + 1, true, true);
            PaintFrameSidesH(f, c + 1, true, true);
        }
        return;
    }
    // This shape fills with fillColor alone and takes its outline from the rectangle and corner
    // size; borderWidth plays no part.
    if (f.shape == 1)
    {
        if (fill)
        {
            YRect rounded = r;
            FillRoundRectangle(rounded, c, f.fillColor, f.fillBlendMode);
        }
        if (outline)
            RoundRectangle(r, c, f.outlineColor, f.outlineBlendMode);
        return;
    }
    plainFill();
    if (!outline)
        return;
    if (f.shape == 2)
    {
        {
            // Each corner is a quarter disc: a circle of radius w around the inner corner point,
            // clipped to a w x w square. For a corner at (0, 0) and w = 4 the square covers 0..3
            // and the centre is (4, 4). The guard has its own block because the side strips lie
            // outside these squares and must not be drawn under a corner's clip.
            YDrawerClipGuard guard(*this);
            const struct
            {
                YRect square;
                YPoint centre;
            } corners[4] = {
                {{r.left, r.top, r.left + w - 1, r.top + w - 1}, {r.left + w, r.top + w}},
                {{r.left, r.bottom - w + 1, r.left + w - 1, r.bottom}, {r.left + w, r.bottom - w}},
                {{r.right - w + 1, r.bottom - w + 1, r.right, r.bottom}, {r.right - w, r.bottom - w}},
                {{r.right - w + 1, r.top, r.right, r.top + w - 1}, {r.right - w, r.top + w}},
            };
            for (const auto& corner : corners)
            {
                guard.Set(corner.square, true);
                if (!guard.IsEmpty())
                    FillCircle(corner.centre, w, f.outlineColor, f.outlineBlendMode);
            }
        }
        PaintFrameSidesV(f, w, true, true);
        PaintFrameSidesH(f, w, true, true);
    }
    else if (f.shape >= 3 && f.shape <= 8)
    {
        singleSides();
    }
    else if (f.shape == 10)
    {
        // Builds the top and bottom borders row by row, each row reaching one pixel further at
        // both ends than the previous one. With columns 0..19 and w = 4, row 0 covers 3..15 and
        // row 3 covers 0..18.
        for (int32_t k = 0; k < w; ++k)
        {
            const int32_t a = r.left + w - 1 - k;
            const int32_t b = r.right - w + k;
            // In a frame narrower than about twice the border, a lies to the right of b; for
            // columns 0..5 and w = 4 the first row has a = 3 and b = 1. Ordering them keeps the
            // rectangle from being inverted.
            FillRectangle(YRect{std::min(a, b), r.top + k, std::max(a, b), r.top + k}, f.outlineColor,
                          f.outlineBlendMode);
            FillRectangle(YRect{std::min(a, b), r.bottom - k, std::max(a, b), r.bottom - k}, f.outlineColor,
                          f.outlineBlendMode);
        }
        // The inset of w limits the sides to the rows between the two stepped borders.
        PaintFrameSidesV(f, w, true, true);
    }
}

} // namespace corvale
