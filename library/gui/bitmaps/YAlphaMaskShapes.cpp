/*
 * Draws rounded rectangles and discs into the coverage bytes, row by row from the distance of each
 * edge pixel to the arc's centre. Coverage is radius + 1 minus that distance, limited to 0 to 1,
 * so pixels up to the radius are solid and the edge fades out over one more pixel. The two fill
 * methods overwrite what is there, even with a lower edge value, while AddCircle adds and
 * saturates. Each drops the cached coloured bitmap after drawing.
 */
#include "gui/bitmaps/YAlphaMask.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The coverage byte of an edge pixel: c of 0 to 1 scaled by the value.
uint8_t MaskShapesEdgeValue(uint8_t value, double coverage)
{
    // Full coverage yields exactly value, the same byte as the solid spans, so edge and interior
    // join without a step. Half coverage at value 127 gives (128 x 128) >> 8 = 64.
    coverage = std::clamp(coverage, 0.0, 1.0);
    return uint8_t(((uint32_t(value) + 1) * uint32_t(std::lround(255.0 * coverage))) >> 8);
}

} // namespace

void YAlphaMask::FillRoundRectangle(const YRect& rect, int32_t radius, uint8_t value)
{
    uint8_t* bytes = coverage.get();
    if (bytes == nullptr || clip.IsEmpty())
        return;
    const int32_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    auto put = [&](int32_t x, int32_t y, uint8_t v) {
        if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom)
            bytes[size_t(y) * size_t(width) + size_t(x)] = v;
    };
    auto span = [&](int32_t y, int32_t x0, int32_t x1, uint8_t v) {
        for (int32_t x = x0; x <= x1; ++x)
            put(x, y, v);
    };
    // Limits the radius to half the shorter side: 0 to 20 in both directions with radius 30 gives
    // 10. Zero or less falls through to the plain rectangle.
    const int32_t rad = std::min({radius, (right - left) / 2, (bottom - top) / 2});
    const uint8_t full = uint8_t((uint32_t(value) * 255 + 255) >> 8);
    if (rad <= 0)
    {
        for (int32_t y = top; y <= bottom; ++y)
            span(y, left, right, full);
        DropCaches();
        return;
    }
    // The span stops one short of right - rad; that column is drawn by cornerRow, for the top and
    // bottom rows alike.
    for (int32_t y = top; y <= top + rad - 1; ++y)
        span(y, left + rad, right - rad - 1, full);
    for (int32_t y = bottom - rad; y <= bottom; ++y)
        span(y, left + rad, right - rad - 1, full);
    for (int32_t y = top + rad; y <= bottom - rad - 1; ++y)
        span(y, left, right, full);
    const int32_t cl = left + rad;
    const int32_t cr = right - rad;
    // Draws the left and right arc pixels of one row, dy rows from the arc centres. With radius 10
    // and dy 6 the half width is 9, the outermost pixel has coverage 11 - sqrt(117), about 0.18,
    // and becomes 47 at value 255; the pixels inside it are solid.
    auto cornerRow = [&](int32_t y, int32_t dy) {
        const int32_t ady = std::abs(dy);
        if (ady < rad)
        {
            const float inner = float(rad) * float(rad) - (float(ady) - 0.5f) * (float(ady) - 0.5f);
            const int32_t hw = int32_t(std::sqrt(inner) + 0.99f);
            const double c = rad + 1 - std::sqrt(double(hw) * hw + double(dy) * dy);
            const uint8_t edge = MaskShapesEdgeValue(value, std::min(c, 1.0));
            put(cl - hw, y, edge);
            put(cr + hw, y, edge);
            span(y, cl - hw + 1, cl - 1, full);
            span(y, cr, cr + hw - 1, full);
        }
        else
        {
            // The outermost row is nearly flat, so each of its pixels gets its own coverage.
            // Radius 10 reaches 4 pixels past the centre column. The left side starts at dx = 1
            // because the middle span already covers column cl.
            const float inner = float(rad) * float(rad) - (float(rad) - 0.5f) * (float(rad) - 0.5f);
            const int32_t n = int32_t(std::sqrt(inner) + 0.99f);
            for (int32_t dx = 0; dx <= n; ++dx)
            {
                const uint8_t v =
                    MaskShapesEdgeValue(value, std::min(rad + 1 - std::sqrt(double(rad) * rad + double(dx) * dx), 1.0));
                if (dx >= 1)
                    put(cl - dx, y, v);
                put(cr + dx, y, v);
            }
        }
    };
    for (int32_t y = top; y <= top + rad - 1; ++y)
        cornerRow(y, y - (top + rad));
    for (int32_t y = bottom - rad; y <= bottom; ++y)
        cornerRow(y, y - (bottom - rad));
    DropCaches();
}

void YAlphaMask::FillCircle(YPoint centre, int32_t radius, uint8_t value)
{
    uint8_t* bytes = coverage.get();
    if (bytes == nullptr || clip.IsEmpty() || radius < 0)
        return;
    const int32_t r = radius;
    if (centre.x + r < clip.left || centre.x - r > clip.right || centre.y + r < clip.top || centre.y - r > clip.bottom)
        return;
    auto put = [&](int32_t x, int32_t y, uint8_t v) {
        if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom)
            bytes[size_t(y) * size_t(width) + size_t(x)] = v;
    };
    const uint8_t full = uint8_t(((uint32_t(value) + 1) * 255) >> 8);
    auto edge = [&](int32_t dx, int32_t dy) {
        return MaskShapesEdgeValue(value, std::min(r + 1 - std::sqrt(double(dx) * dx + double(dy) * dy), 1.0));
    };
    for (int32_t dy = -r; dy <= r; ++dy)
    {
        const int32_t ady = std::abs(dy);
        // The clamp to zero keeps the square root valid for radius 0, where the term is -0.25;
        // that disc is a single pixel of the full value.
        const int32_t hw = int32_t(std::sqrt(std::max(double(r) * r - (ady - 0.5) * (ady - 0.5), 0.0)) + 0.5);
        const int32_t y = centre.y + dy;
        // In the top and bottom rows partial coverage is not confined to the ends: at radius 10
        // the pixel 3 columns out has about 0.56. Other rows compute only their two end pixels.
        if (ady == r)
        {
            for (int32_t dx = -hw; dx <= hw; ++dx)
                put(centre.x + dx, y, edge(dx, dy));
            continue;
        }
        put(centre.x - hw, y, edge(hw, dy));
        put(centre.x + hw, y, edge(hw, dy));
        for (int32_t dx = -hw + 1; dx <= hw - 1; ++dx)
            put(centre.x + dx, y, full);
    }
    DropCaches();
}

void YAlphaMask::AddCircle(YPoint centre, int32_t radius, uint8_t value)
{
    uint8_t* bytes = coverage.get();
    if (bytes == nullptr || clip.IsEmpty() || radius < 0)
        return;
    const int32_t r = radius;
    for (int32_t dy = -r; dy <= r; ++dy)
    {
        const int32_t y = centre.y + dy;
        if (y < clip.top || y > clip.bottom)
            continue;
        const int32_t ady = std::abs(dy);
        const int32_t hw = int32_t(std::sqrt(std::max(double(r) * r - (ady - 0.5) * (ady - 0.5), 0.0)) + 0.5);
        // Visits every pixel of the disc once, which matters because a second visit would add its
        // coverage again. The half width matches FillCircle, so both cover the same pixels.
        for (int32_t dx = -hw; dx <= hw; ++dx)
        {
            const int32_t x = centre.x + dx;
            if (x < clip.left || x > clip.right)
                continue;
            const double c = std::clamp(r - std::sqrt(double(dx) * dx + double(dy) * dy) + 1.0, 0.0, 1.0);
            uint8_t& byte = bytes[size_t(y) * size_t(width) + size_t(x)];
            // A coverage of 0.56 rounds to 143 of 255; at value 127 it adds (143 x 128) >> 8 = 71,
            // and a byte of 200 stops at 255.
            const uint32_t added = (uint32_t(std::lround(255.0 * c)) * (uint32_t(value) + 1)) >> 8;
            byte = uint8_t(std::min<uint32_t>(255, byte + added));
        }
    }
    DropCaches();
}

} // namespace corvale
