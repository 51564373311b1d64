#include "gui/raster/YBitmapCircle.h"

#include "gui/raster/YBlendOps.h"
#include "gui/raster/YBlendRows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// FillCircle_<mode>, Circle_<mode> and FillRoundRectangle_<mode>: anti-aliased discs, circle
// outlines and filled rounded rectangles. The geometry of each shape is compiled once; a shape
// reaches its pixels either one at a time with a coverage (weight ((alpha + 1) x coverage) >> 8)
// or as solid runs at the colour's alpha, through the mode's pixel and row functions chosen once
// per call. Squares, products and centre sums are formed in 64 bits, so radii beyond 46,340 and
// centres near the 32-bit limits keep their shape; every pixel is tested against the clip
// rectangle, and loops are narrowed to the rows and columns that can reach it.
namespace corvale
{
namespace
{

struct ShapeCanvas
{
    ShapeCanvas(YBitmap& target, uint32_t colour, blend::BlendFunction pixelFunction,
                blend::BlendRowFunction rowFunction) noexcept
        : pixels(target.GetPixels()), width(target.GetWidth()), clip(target.GetClipRect()), color(colour),
          alpha(colour >> 24), blendPixel(pixelFunction), blendRow(rowFunction)
    {
    }

    bool Drawable() const noexcept
    {
        return pixels != nullptr && clip.left <= clip.right && clip.top <= clip.bottom;
    }

    bool RowInside(int64_t y) const noexcept { return y >= clip.top && y <= clip.bottom; }

    // One edge pixel at its coverage, when inside the clip rectangle.
    void Plot(int64_t x, int64_t y, uint32_t coverage) const noexcept
    {
        if (x < clip.left || x > clip.right || !RowInside(y))
            return;
        blendPixel(pixels[x + y * width], color, blend::Weight(alpha, coverage));
    }

    // Run pixels first .. last of row y at the colour's alpha, cut to the clip rectangle.
    void Run(int64_t y, int64_t first, int64_t last) const noexcept
    {
        first = std::max<int64_t>(first, clip.left);
        last = std::min<int64_t>(last, clip.right);
        if (first > last || !RowInside(y))
            return;
        blendRow(pixels + y * width + first, int32_t(last - first + 1), color, alpha);
    }

    uint32_t* pixels;
    int64_t width;
    YRect clip;
    uint32_t color;
    uint32_t alpha;
    blend::BlendFunction blendPixel;
    blend::BlendRowFunction blendRow;
};

// The coverage of a pixel at offsets (dx, dy) from a centre, radius r: 255 within r, falling to 0
// one pixel beyond, rounded to nearest (ties to even). Single precision.
uint32_t ShapeCoverage(int64_t r, int64_t dx, int64_t dy) noexcept
{
    const float d = std::sqrt(float(double(dx) * double(dx) + double(dy) * double(dy)));
    float v = (float(r) - d) + 1.0f;
    if (v > 1.0f)
        v = 1.0f;
    if (v < 0.0f)
        return 0;
    return uint32_t(std::nearbyint(v * 255.0f));
}

void FillCircleGeometry(const ShapeCanvas& canvas, int64_t x, int64_t y, int64_t r)
{
    const YRect& clip = canvas.clip;
    if (r <= 0 || !canvas.Drawable() || x - r > clip.right || x + r < clip.left || y - r > clip.bottom ||
        y + r < clip.top)
        return;
    const int64_t first = std::max<int64_t>(-r, clip.top - y);
    const int64_t last = std::min<int64_t>(r, clip.bottom - y);
    const double square = double(r * r);
    for (int64_t i = first; i <= last; ++i)
    {
        const double a = double(std::llabs(i)) - 0.5;
        const float s = std::sqrt(float(square - a * a));
        const int64_t h = int64_t(s + 0.5f);
        const int64_t jmin = std::max<int64_t>(-h, clip.left - x);
        const int64_t jmax = std::min<int64_t>(h, clip.right - x);
        if (jmin > jmax)
            continue;
        if ((i == first && i < 0) || i == last)
        {
            for (int64_t j = jmin; j <= jmax; ++j)
                canvas.Plot(x + j, y + i, ShapeCoverage(r, j, i));
            continue;
        }
        canvas.Plot(x + jmin, y + i, ShapeCoverage(r, jmin, i));
        canvas.Run(y + i, x + jmin + 1, x + jmax - 1);
        if (jmax > jmin)
            canvas.Plot(x + jmax, y + i, ShapeCoverage(r, jmax, i));
    }
}

// One column of the circle outline's octant pass: the row offset u of the outer pixel and its
// coverage c (the inner pixel, at u - 1, gets 255 - c).
struct CircleColumn
{
    int64_t u = 0;
    uint32_t c = 0;
};

CircleColumn CircleColumnAt(int64_t r, int64_t v) noexcept
{
    const int64_t n = (r - v) * (r + v);
    const float s = std::sqrt(float(n));
    CircleColumn column;
    column.u = int64_t(s + 1.0f);
    const float e = std::fabs(float(column.u) - s);
    const float product = e * 255.0f;
    column.c = uint32_t(int32_t(255.0f - product));
    return column;
}

void CircleGeometry(const ShapeCanvas& canvas, int64_t x, int64_t y, int64_t r)
{
    const YRect& clip = canvas.clip;
    if (!canvas.Drawable() || x - r > clip.right || x + r < clip.left || y - r > clip.bottom || y + r < clip.top)
        return;
    canvas.Plot(x, y + r, 255);
    canvas.Plot(x, y - r, 255);
    canvas.Plot(x + r, y, 255);
    canvas.Plot(x - r, y, 255);
    if (r == 0)
        return;
    auto outer = [&](int64_t v, int64_t u, uint32_t c, bool mirrored)
    {
        canvas.Plot(x + v, y + u, c);
        canvas.Plot(x + v, y - u, c);
        canvas.Plot(x - v, y + u, c);
        canvas.Plot(x - v, y - u, c);
        if (!mirrored)
            return;
        canvas.Plot(x + u, y + v, c);
        canvas.Plot(x + u, y - v, c);
        canvas.Plot(x - u, y + v, c);
        canvas.Plot(x - u, y - v, c);
    };
    // The pass stops at the first column v with v + 1 >= u; u never grows with v, so that column
    // is found by bisection and the pass visits only the columns that can reach the clip.
    int64_t low = 1;
    int64_t high = std::llabs(r);
    while (low < high)
    {
        const int64_t middle = low + (high - low) / 2;
        if (middle + 1 >= CircleColumnAt(r, middle).u)
            high = middle;
        else
            low = middle + 1;
    }
    const int64_t stop = low;
    // Column v has pixels in columns x +- v and rows y +- v (besides those at offset u).
    auto reaches = [&](int64_t v)
    {
        return (x + v >= clip.left && x + v <= clip.right) || (x - v >= clip.left && x - v <= clip.right) ||
               (y + v >= clip.top && y + v <= clip.bottom) || (y - v >= clip.top && y - v <= clip.bottom);
    };
    const int64_t ranges[4][2] = {{clip.left - x, clip.right - x},
                                  {x - clip.right, x - clip.left},
                                  {clip.top - y, clip.bottom - y},
                                  {y - clip.bottom, y - clip.top}};
    for (int64_t v = 1; v < stop;)
    {
        if (!reaches(v))
        {
            // Skip to the start of the next range that lies ahead.
            int64_t next = stop;
            for (const auto& range : ranges)
                if (range[0] > v)
                    next = std::min(next, range[0]);
            v = next;
            continue;
        }
        const CircleColumn column = CircleColumnAt(r, v);
        outer(v, column.u, column.c, true);
        if (column.c != 255)
            outer(v, column.u - 1, 255 - column.c, true);
        ++v;
    }
    const CircleColumn column = CircleColumnAt(r, stop);
    if (stop < column.u)
    {
        outer(stop, column.u, column.c, true);
        if (column.c != 255)
            outer(stop, stop, 255 - column.c, false);
    }
    else
    {
        outer(stop, column.u, column.c, false);
    }
}

void FillRoundRectangleGeometry(const ShapeCanvas& canvas, const YRect& rect, int32_t radius)
{
    if (!canvas.Drawable())
        return;
    const YRect& clip = canvas.clip;
    const int64_t left = rect.left;
    const int64_t top = rect.top;
    const int64_t right = rect.right;
    const int64_t bottom = rect.bottom;
    const int64_t r = std::min<int64_t>({radius, (right - left) / 2, (bottom - top) / 2});
    if (r <= 0)
    {
        for (int64_t y = std::max<int64_t>(top, clip.top); y <= std::min<int64_t>(bottom, clip.bottom); ++y)
            canvas.Run(y, left, right);
        return;
    }
    const int64_t lc = left + r;
    const int64_t rc = right - r;
    const int64_t tc = top + r;
    const int64_t bc = bottom - r;
    auto band = [&](int64_t firstRow, int64_t lastRow, int64_t firstColumn, int64_t lastColumn)
    {
        for (int64_t y = std::max<int64_t>(firstRow, clip.top); y <= std::min<int64_t>(lastRow, clip.bottom); ++y)
            canvas.Run(y, firstColumn, lastColumn);
    };
    band(top, top + r - 1, lc, rc - 1);
    band(bc, bottom, lc, rc - 1);
    band(tc, bc - 1, left, right);

    const float square = float(r * r);
    auto cornerWidth = [&](int64_t dy)
    {
        const float a = float(std::llabs(dy)) - 0.5f;
        return int64_t(std::sqrt(square - a * a) + 0.99f);
    };
    auto edgeRow = [&](int64_t y)
    {
        if (!canvas.RowInside(y))
            return;
        const int64_t n = cornerWidth(r);
        for (int64_t x = std::max<int64_t>(lc - n, clip.left); x <= std::min<int64_t>(lc - 1, clip.right); ++x)
            canvas.Plot(x, y, ShapeCoverage(r, x - lc, r));
        for (int64_t x = std::max<int64_t>(rc, clip.left); x <= std::min<int64_t>(rc + n, clip.right); ++x)
            canvas.Plot(x, y, ShapeCoverage(r, x - rc, r));
    };
    auto cornerRows = [&](int64_t centreRow, int64_t firstOffset, int64_t lastOffset)
    {
        firstOffset = std::max<int64_t>(firstOffset, clip.top - centreRow);
        lastOffset = std::min<int64_t>(lastOffset, clip.bottom - centreRow);
        for (int64_t dy = firstOffset; dy <= lastOffset; ++dy)
        {
            const int64_t y = centreRow + dy;
            const int64_t u = cornerWidth(dy);
            const uint32_t c = ShapeCoverage(r, u, dy);
            canvas.Plot(lc - u, y, c);
            canvas.Run(y, lc - u + 1, lc - 1);
            canvas.Run(y, rc, rc + u - 1);
            canvas.Plot(rc + u, y, c);
        }
    };
    edgeRow(top);
    cornerRows(tc, -(r - 1), -1);
    cornerRows(bc, 0, r - 1);
    edgeRow(bottom);
}

} // namespace

#define CORVALE_DEFINE_CIRCLES(value, name)                                                                  \
    void FillCircle_##name(YBitmap& target, const YPoint* centre, int32_t radius, const uint32_t* color)     \
    {                                                                                                        \
        const ShapeCanvas canvas(target, *color, &blend::BlendOutOfLine<blend::name>,                        \
                                 &blend::BlendRowSolid<blend::name>);                                        \
        FillCircleGeometry(canvas, centre->x, centre->y, radius);                                            \
    }                                                                                                        \
    void Circle_##name(YBitmap& target, const YPoint* centre, int32_t radius, const uint32_t* color)         \
    {                                                                                                        \
        const ShapeCanvas canvas(target, *color, &blend::BlendOutOfLine<blend::name>,                        \
                                 &blend::BlendRowSolid<blend::name>);                                        \
        CircleGeometry(canvas, centre->x, centre->y, radius);                                                \
    }                                                                                                        \
    void FillRoundRectangle_##name(YBitmap& target, const YRect* rect, int32_t radius,                       \
                                   const uint32_t* color)                                                    \
    {                                                                                                        \
        const ShapeCanvas canvas(target, *color, &blend::BlendOutOfLine<blend::name>,                        \
                                 &blend::BlendRowSolid<blend::name>);                                        \
        FillRoundRectangleGeometry(canvas, *rect, radius);                                                   \
    }
CORVALE_BLEND_MODES(CORVALE_DEFINE_CIRCLES)
#undef CORVALE_DEFINE_CIRCLES

} // namespace corvale
