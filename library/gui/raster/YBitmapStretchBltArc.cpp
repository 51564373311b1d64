#include "gui/raster/YBitmapStretchBltArc.h"

#include "gui/bitmaps/YStretchSetup.h"
#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"
#include "gui/raster/YStretchBlit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// StretchBltArc_<mode>: a nearest-pixel (truncating) stretched blit drawn only inside an angular
// window about the centre of the destination rectangle as passed, like a pie slice. Directions run
// clockwise from straight down: above 0 to 2 pi, straight down itself being 2 pi; a pixel is drawn
// when its direction lies between the two angles, both included. One two-argument arctangent per
// pixel, in double precision. Columns and rows that map past the source's last column or row are
// left out. Runs of drawn pixels go to the mode's row blend together.
namespace corvale
{
namespace
{

void StretchArcGeometry(YBitmap& target, YRect& d, const YBitmap& source, float x0, float y0, float x1, float y1,
                        double angle1, double angle2, uint32_t globalAlpha, blend::BlendImageRowFunction blendRow)
{
    uint32_t* pixels = target.GetPixels();
    const uint32_t* sourcePixels = BlitSourcePixels(source);
    const int32_t sourceWidth = source.GetWidth();
    const int32_t sourceHeight = source.GetHeight();
    if (pixels == nullptr || sourcePixels == nullptr)
        return;
    if (d.right < d.left || d.bottom < d.top || !(x0 <= x1) || !(y0 <= y1))
        return;
    const double cx = (double(d.left) + double(d.right)) * 0.5;
    const double cy = (double(d.top) + double(d.bottom)) * 0.5;
    YStretchSetup setup;
    if (!setup.Prepare(d, target.GetClipRect(), sourceWidth, sourceHeight, x0, y0, x1, y1))
        return;
    const double low = std::min(angle1, angle2);
    const double high = std::max(angle1, angle2);
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    constexpr double kThreeHalvesPi = 1.5 * std::numbers::pi;
    constexpr double kHalfPi = 0.5 * std::numbers::pi;
    // Truncated positions below these are columns and rows of the source.
    const float columnEnd = float(sourceWidth);
    const float rowEnd = float(sourceHeight);
    const int64_t width = target.GetWidth();
    for (int64_t r = d.top; r <= d.bottom; ++r)
    {
        const float rowPosition = float(r - d.top) * setup.stepY + setup.startY;
        if (!(rowPosition >= 0.0f && rowPosition < rowEnd))
            continue;
        const uint32_t* sourceRow = sourcePixels + int64_t(rowPosition) * sourceWidth;
        YBlendRuns runs(pixels + r * width, globalAlpha, blendRow);
        const double dy = double(r) - cy;
        for (int64_t c = d.left; c <= d.right; ++c)
        {
            const double dx = double(c) - cx;
            const double t = (std::abs(dx) < 1e-10 && std::abs(dy) < 1e-10) ? 0.0 : std::atan2(dy, dx);
            double theta = t + kThreeHalvesPi;
            if (theta > kTwoPi)
                theta = t - kHalfPi;
            const float columnPosition = float(c - d.left) * setup.stepX + setup.startX;
            if (!(theta >= low && theta <= high && columnPosition >= 0.0f && columnPosition < columnEnd))
            {
                runs.Flush();
                continue;
            }
            runs.Add(c, sourceRow[int64_t(columnPosition)]);
        }
    }
}

} // namespace

#define CORVALE_DEFINE_STRETCH_BLT_ARC(value, name)                                                          \
    void StretchBltArc_##name(YBitmap& target, YRect& destination, const YBitmap& source, float x0,          \
                              float y0, float x1, float y1, double angle1, double angle2,                    \
                              const uint32_t* color)                                                         \
    {                                                                                                        \
        StretchArcGeometry(target, destination, source, x0, y0, x1, y1, angle1, angle2,                      \
                           color != nullptr ? (*color >> 24) : 255u, &blend::BlendImageRow<blend::name>);    \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_STRETCH_BLT_ARC)
#undef CORVALE_DEFINE_STRETCH_BLT_ARC

} // namespace corvale
