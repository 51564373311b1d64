#include "gui/raster/YBitmapRotatedBlt.h"

#include "gui/YBilinearSample.h"
#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"
#include "gui/raster/YStretchBlit.h"

#include <algorithm>
#include <cmath>

// RotatedBlt_<mode>: the source rectangle stretched onto the destination rectangle as passed and
// turned about its centre by the angle (positive turns counter-clockwise on the screen); the
// destination is the window it is seen through. Pixels that map outside the source rectangle or
// the source bitmap are left alone; the others take the bilinear sample blended in the image form
// of the mode. Runs of drawn pixels go to the mode's row blend together.
namespace corvale
{

namespace
{
constexpr float kRotateEdgeSlack = 1.0f / 1024.0f;
} // namespace

void RotateBlendGeometry(YBitmap& target, YRect& d, const YBitmap& source, float x0, float y0, float x1, float y1,
                         float angle, uint32_t globalAlpha, blend::BlendImageRowFunction blendRow)
{
    uint32_t* pixels = target.GetPixels();
    const uint32_t* sourcePixels = BlitSourcePixels(source);
    const int32_t sourceWidth = source.GetWidth();
    const int32_t sourceHeight = source.GetHeight();
    if (pixels == nullptr || sourcePixels == nullptr)
        return;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const YRect passed = d;
    // The scale divides by the rectangle's size: a rectangle without width or height draws nothing.
    const int64_t spanX = int64_t(passed.right) - passed.left;
    const int64_t spanY = int64_t(passed.bottom) - passed.top;
    if (spanX == 0 || spanY == 0 || target.ClipRect(d))
        return;
    const float cx = (x1 + x0) * 0.5f;
    const float cy = (y1 + y0) * 0.5f;
    const float rx = 1.0f / float(spanX);
    const float ry = 1.0f / float(spanY);
    const float lastColumn = float(sourceWidth - 1);
    const float lastRow = float(sourceHeight - 1);
    const bool nearest = sourceWidth < 2 || sourceHeight < 2;
    // The source rectangle within the bitmap: where samples may lie.
    const float left = std::max(x0, 0.0f), right = std::min(x1, lastColumn);
    const float top = std::max(y0, 0.0f), bottom = std::min(y1, lastRow);
    if (!(left <= right && top <= bottom))
        return;
    const int64_t width = target.GetWidth();
    for (int64_t y = d.top; y <= d.bottom; ++y)
    {
        YBlendRuns runs(pixels + y * width, globalAlpha, blendRow);
        const float v = float(y - passed.top) * (y1 - y0) * ry + (y0 - cy);
        for (int64_t x = d.left; x <= d.right; ++x)
        {
            const float u = float(x - passed.left) * (x1 - x0) * rx + (x0 - cx);
            float sx = (u * c + cx) - v * s;
            float sy = v * c + (u * s + cy);
            // Written so that a position that is not a number fails every test. A position off the
            // source by no more than the rounding of the sine and cosine (a quarter turn's edge
            // column lands a few millionths outside) counts as on its edge.
            if (!(sx >= left - kRotateEdgeSlack && sx <= right + kRotateEdgeSlack &&
                  sy >= top - kRotateEdgeSlack && sy <= bottom + kRotateEdgeSlack))
            {
                runs.Flush();
                continue;
            }
            sx = std::clamp(sx, left, right);
            sy = std::clamp(sy, top, bottom);
            runs.Add(x, nearest ? sourcePixels[int64_t(std::nearbyint(sy)) * sourceWidth + int64_t(std::nearbyint(sx))]
                                : BilinearSampleAt(sourcePixels, sourceWidth, sourceHeight, sx, sy));
        }
    }
}

#define CORVALE_DEFINE_ROTATED_BLT(value, name)                                                              \
    void RotatedBlt_##name(YBitmap& target, YRect& destination, const YBitmap& source, float x0, float y0,   \
                           float x1, float y1, float angle, const uint32_t* color)                           \
    {                                                                                                        \
        RotateBlendGeometry(target, destination, source, x0, y0, x1, y1, angle,                              \
                            color != nullptr ? (*color >> 24) : 255u, &blend::BlendImageRow<blend::name>);   \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_ROTATED_BLT)
#undef CORVALE_DEFINE_ROTATED_BLT

} // namespace corvale
