/*
 * Scales source areas into a clipped destination and blends them row by row through a function
 * pointer, so the geometry exists once for all blend modes. The two-axis path lets
 * StretchSampleRows produce the samples and receives them back in StretchBlitEmitRow. The one-axis
 * path samples into a small buffer of its own and calls the row blend directly. Both rely on
 * YStretchSetup::Prepare, which has to run before any pixel is addressed because it cuts the
 * destination to the clip rectangle and yields the start and step of the source positions.
 */
#include "gui/raster/YBitmapStretchBlt.h"

#include "gui/YBilinearSample.h"
#include "gui/bitmaps/YStretchSetup.h"
#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"
#include "gui/raster/YStretchBlit.h"

#include <algorithm>
#include <cmath>

// StretchBlt_<mode>, StretchBltH_<mode>, StretchBltV_<mode>: a source rectangle scaled into the
// destination (end-point aligned: the first and last destination pixels sample the source
// rectangle's first and last positions), blended in the image form of the mode with the colour's
// alpha as global alpha. StretchBltH scales across and repeats the source rows down from the
// destination top as passed; StretchBltV the transpose. The geometry is shared by all modes; each
// mode brings only its row blend.
namespace corvale
{
namespace
{

// What the row callback needs, passed through StretchSampleRows as an untyped pointer. It lives on
// the stack of StretchBlendGeometry, so the pointer is good only during that call.
struct StretchBlitRows
{
    uint32_t* pixels = nullptr;
    int64_t width = 0;
    uint32_t globalAlpha = 0;
    blend::BlendImageRowFunction blendRow = nullptr;
};

// Blends one run of samples at column x of row y. It tests no bounds and depends on the
// destination having been clipped. With a width of 100, row 2 and column 5 give pixel offset 205;
// the product is taken in 64 bits.
void StretchBlitEmitRow(void* context, int32_t y, int32_t x, const uint32_t* samples, int32_t count)
{
    const auto& rows = *static_cast<const StretchBlitRows*>(context);
    rows.blendRow(rows.pixels + int64_t(y) * rows.width + x, samples, count, rows.globalAlpha);
}

// The rows (or columns) a one-axis stretch repeats: from max(first, 0) to min(last, extent - 1).
struct StretchBlitPeriod
{
    int64_t first = 0;
    int64_t count = 0;
};

// For an extent of 8, rows -2 to 10 give first 0 and count 8. An area wholly outside, such as 9 to
// 12, gives count -1, so callers must test the count before dividing by it.
StretchBlitPeriod StretchBlitRepeat(int32_t first, int32_t last, int32_t extent) noexcept
{
    StretchBlitPeriod period;
    period.first = std::max(first, 0);
    period.count = int64_t(std::min(last, extent - 1)) - period.first + 1;
    return period;
}

// One-axis stretch: across (StretchBltH) or down (StretchBltV) scaled, the other axis repeating
// whole source rows or columns counted from the destination edge as passed.
void StretchBlitOneAxis(YBitmap& target, YRect& d, const YBitmap& source, bool across, float scaledFirst,
                        float scaledLast, int32_t repeatFirst, int32_t repeatLast, uint32_t globalAlpha,
                        blend::BlendImageRowFunction blendRow)
{
    uint32_t* pixels = target.GetPixels();
    const uint32_t* sourcePixels = BlitSourcePixels(source);
    const int32_t sourceWidth = source.GetWidth();
    const int32_t sourceHeight = source.GetHeight();
    if (pixels == nullptr || sourcePixels == nullptr)
        return;
    // The negated comparison also turns away scaled positions that are not numbers.
    if (d.right < d.left || d.bottom < d.top || !(scaledFirst <= scaledLast) || repeatLast < repeatFirst)
        return;
    const StretchBlitPeriod period = StretchBlitRepeat(repeatFirst, repeatLast, across ? sourceHeight : sourceWidth);
    if (period.count <= 0)
        return;
    // Taken before Prepare moves the edges of d, so that clipping does not shift the repeat
    // pattern.
    const int64_t anchor = across ? d.top : d.left;
    YStretchSetup setup;
    // The repeating axis gets the dummy range 0 to 0, as its positions come from the period and
    // not from the setup.
    const bool inside = across ? setup.Prepare(d, target.GetClipRect(), sourceWidth, sourceHeight, scaledFirst, 0.0f,
                                               scaledLast, 0.0f)
                               : setup.Prepare(d, target.GetClipRect(), sourceWidth, sourceHeight, 0.0f, scaledFirst,
                                               0.0f, scaledLast);
    if (!inside)
        return;
    // A source only one pixel wide or high is read directly at the rounded position instead of
    // through BilinearSampleAt.
    const bool nearest = sourceWidth < 2 || sourceHeight < 2;
    const float lastColumn = float(sourceWidth - 1);
    const float lastRow = float(sourceHeight - 1);
    const int64_t width = target.GetWidth();
    // Rows are handled in runs that fit a fixed stack buffer: 600 pixels go out as 256, 256 and
    // 88.
    constexpr int32_t kRun = 256;
    uint32_t samples[kRun];
    for (int64_t y = d.top; y <= d.bottom; ++y)
    {
        // Scaled positions count from the clipped edge, to which the setup's start belongs. The
        // clamp keeps rounding in the float arithmetic from reaching past the last source row.
        const float rowPosition = std::clamp(float(y - d.top) * setup.stepY + setup.startY, 0.0f, lastRow);
        // With a passed top of 10, a clipped top of 13 and a count of 4, the first visible row
        // takes repeat row 3, just as it would unclipped. Clipping only moves the edge inward, so
        // the remainder is not negative.
        const int64_t repeatedRow = period.first + (y - anchor) % period.count;
        for (int64_t first = d.left; first <= d.right; first += kRun)
        {
            const int32_t count = int32_t(std::min<int64_t>(d.right - first + 1, kRun));
            for (int32_t i = 0; i < count; ++i)
            {
                const int64_t x = first + i;
                float sx;
                float sy;
                if (across)
                {
                    sx = std::clamp(float(x - d.left) * setup.stepX + setup.startX, 0.0f, lastColumn);
                    sy = float(repeatedRow);
                }
                else
                {
                    sx = float(period.first + (x - anchor) % period.count);
                    sy = rowPosition;
                }
                samples[i] = nearest ? sourcePixels[int64_t(std::nearbyint(sy)) * sourceWidth +
                                                    int64_t(std::nearbyint(sx))]
                                     : BilinearSampleAt(sourcePixels, sourceWidth, sourceHeight, sx, sy);
            }
            blendRow(pixels + y * width + first, samples, count, globalAlpha);
        }
    }
}

} // namespace

// Blends the stretched area for any mode; StretchCopy uses it as well. The destination is cut in
// place by Prepare before the filter code is tested, so an unknown filter draws nothing but can
// still leave the rectangle changed.
void StretchBlendGeometry(YBitmap& target, YRect& destination, const YBitmap& source, float x0, float y0, float x1,
                          float y1, uint32_t globalAlpha, int32_t filter, blend::BlendImageRowFunction blendRow)
{
    StretchBlitRows rows{target.GetPixels(), target.GetWidth(), globalAlpha & 0xFFu, blendRow};
    if (rows.pixels == nullptr || BlitSourcePixels(source) == nullptr)
        return;
    YStretchSetup setup;
    if (!setup.Prepare(destination, target.GetClipRect(), source.GetWidth(), source.GetHeight(), x0, y0, x1, y1))
        return;
    if (filter < 0 || filter > 2)
        return;
    // With separate bitmaps, writing cannot alter what is still to be read, so the whole area is
    // sampled in one call.
    if (&source != &target)
    {
        StretchSampleRows(source, destination, setup, filter, &StretchBlitEmitRow, &rows);
        return;
    }
    // A bitmap stretched onto itself is read and written pixel by pixel, row after row, each read
    // seeing the writes before it: every pixel sampled alone at its own position.
    for (int64_t y = destination.top; y <= destination.bottom; ++y)
        for (int64_t x = destination.left; x <= destination.right; ++x)
        {
            // The start is moved to this pixel's own position: with startX 2 and stepX 0.5, the
            // fourth column samples at 3.5. The rectangle holds a single pixel, as its edges are
            // inclusive.
            YStretchSetup pixel;
            pixel.startX = float(x - destination.left) * setup.stepX + setup.startX;
            pixel.startY = float(y - destination.top) * setup.stepY + setup.startY;
            const YRect one{int32_t(x), int32_t(y), int32_t(x), int32_t(y)};
            StretchSampleRows(source, one, pixel, filter, &StretchBlitEmitRow, &rows);
        }
}

// Each mode differs only in the BlendImageRow instance it passes. The one-axis workers hand over
// the scaled pair first and the repeated pair second, so StretchBltV passes top and bottom ahead
// of left and right.
#define CORVALE_DEFINE_STRETCH_BLT(value, name)                                                              \
    void StretchBlt_##name(YBitmap& target, YRect& destination, const YBitmap& source, float x0, float y0,   \
                           float x1, float y1, const uint32_t& color, int32_t filter)                        \
    {                                                                                                        \
        StretchBlendGeometry(target, destination, source, x0, y0, x1, y1, color >> 24, filter,               \
                             &blend::BlendImageRow<blend::name>);                                            \
    }                                                                                                        \
    void StretchBltH_##name(YBitmap& target, YRect& destination, const YBitmap& source, float left,          \
                            int32_t top, float right, int32_t bottom, const uint32_t& color)                 \
    {                                                                                                        \
        StretchBlitOneAxis(target, destination, source, true, left, right, top, bottom, color >> 24,         \
                           &blend::BlendImageRow<blend::name>);                                              \
    }                                                                                                        \
    void StretchBltV_##name(YBitmap& target, YRect& destination, const YBitmap& source, int32_t left,        \
                            float top, int32_t right, float bottom, const uint32_t& color)                   \
    {                                                                                                        \
        StretchBlitOneAxis(target, destination, source, false, top, bottom, left, right, color >> 24,        \
                           &blend::BlendImageRow<blend::name>);                                              \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_STRETCH_BLT)
#undef CORVALE_DEFINE_STRETCH_BLT

} // namespace corvale
