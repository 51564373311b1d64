#include "gui/YBitmap.h"
#include "gui/YWaveformRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace corvale
{

namespace
{

// Outcode bits of a point against an inclusive rectangle.
int32_t WaveformLineOutcode(const YRect& r, const YPoint& p)
{
    return (p.x < r.left ? 1 : 0) | (p.x > r.right ? 2 : 0) | (p.y < r.top ? 4 : 0) | (p.y > r.bottom ? 8 : 0);
}

// Cuts the integer segment to the inclusive rectangle (one pass per axis, integer arithmetic)
// and orders its ends so that the first has the smaller x; false when nothing is left.
bool WaveformClipLine(const YRect& r, YPoint& a, YPoint& b)
{
    if (r.right < r.left || r.bottom < r.top)
        return false;
    if (b.x < a.x)
        std::swap(a, b);
    if ((WaveformLineOutcode(r, a) & WaveformLineOutcode(r, b)) != 0)
        return false;
    if (a.x < r.left)
    {
        a.y += (b.y - a.y) * (r.left - a.x) / (b.x - a.x);
        a.x = r.left;
    }
    if (b.x > r.right)
    {
        b.y -= (b.y - a.y) * (b.x - r.right) / (b.x - a.x);
        b.x = r.right;
    }
    if ((WaveformLineOutcode(r, a) & WaveformLineOutcode(r, b)) != 0)
        return false;
    const auto toRow = [](YPoint& p, const YPoint& other, int32_t row) {
        p.x += (other.x - p.x) * (row - p.y) / (other.y - p.y);
        p.y = row;
    };
    if (a.y < r.top)
        toRow(a, b, r.top);
    else if (b.y < r.top)
        toRow(b, a, r.top);
    if (a.y > r.bottom)
        toRow(a, b, r.bottom);
    else if (b.y > r.bottom)
        toRow(b, a, r.bottom);
    return true;
}

} // namespace

void BlendWaveformPixel(uint32_t& pixel, uint32_t colour, int32_t weight, int32_t level) noexcept
{
    const uint32_t colourAlpha = colour >> 24;
    const uint32_t m = ((colourAlpha + 1) * static_cast<uint32_t>(weight)) >> 8;
    uint32_t alpha = pixel >> 24;
    uint32_t rgb;
    if (alpha == 0)
    {
        rgb = colour & 0xFFFFFF;
        alpha = m;
    }
    else
    {
        rgb = 0;
        for (int32_t shift = 0; shift < 24; shift += 8)
        {
            const uint32_t c = (colour >> shift) & 0xFF;
            const uint32_t p = (pixel >> shift) & 0xFF;
            uint32_t value = p;
            if (m >= 255)
                value = (c + p) >> 1;
            else if (m > 0)
                value = ((255 - m) * p + m * ((c + p) >> 1)) >> 8;
            rgb |= value << shift;
        }
    }
    const uint32_t raised = ((static_cast<uint32_t>(level) + 1) * static_cast<uint32_t>(weight)) >> 8;
    pixel = rgb | (std::max(alpha, raised) << 24);
}

void YBitmap::DrawWaveformLine(YPoint from, YPoint to, uint32_t colour, int32_t level)
{
    uint32_t* pixels = GetPixels();
    if (pixels == nullptr || !WaveformClipLine(clip, from, to))
        return;
    const auto blend = [&](int32_t x, int32_t y, int32_t weight) {
        if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom)
            BlendWaveformPixel(pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)],
                               colour, weight, level);
    };
    const int32_t dx = to.x - from.x;
    const int32_t dy = to.y - from.y;
    const int32_t adx = std::abs(dx);
    const int32_t ady = std::abs(dy);
    if (adx > ady)
    {
        const int32_t sy = dy >= 0 ? 1 : -1;
        int32_t err = -adx;
        int32_t y = from.y;
        for (int32_t x = from.x; x != to.x; ++x)
        {
            const int32_t q = static_cast<int32_t>(256LL * (err + adx) / (2LL * adx));
            blend(x, y, 255 - std::abs(q));
            if (q > 0)
                blend(x, y + sy, q);
            else if (q < 0)
                blend(x, y - sy, -q);
            err += 2 * ady;
            if (err >= 0)
            {
                err -= 2 * adx;
                y += sy;
            }
        }
        blend(to.x, y, 255);
        return;
    }
    const int32_t sx = dx >= 0 ? 1 : -1;
    const int32_t stepY = dy >= 0 ? 1 : -1;
    int32_t err = -ady;
    int32_t x = from.x;
    for (int32_t y = from.y; y != to.y; y += stepY)
    {
        const int32_t q = static_cast<int32_t>(256LL * (err + ady) / (2LL * ady));
        blend(x, y, 255 - std::abs(q));
        if (q > 0)
            blend(x + sx, y, q);
        else if (q < 0)
            blend(x - sx, y, -q);
        err += 2 * adx;
        if (err >= 0)
        {
            err -= 2 * ady;
            x += sx;
        }
    }
    blend(x, to.y, 255);
}

} // namespace corvale
