#include "gui/YBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvale
{
namespace
{

uint32_t TransformByte(uint32_t pixel, int shift) noexcept
{
    return (pixel >> shift) & 0xFFu;
}

} // namespace

void YBitmap::HalveFrom(const YBitmap& source)
{
    const int32_t w = source.width / 2;
    const int32_t h = source.height / 2;
    if (source.IsPalette())
    {
        YBitmap half;
        half.SetSizePalette(w, h);
        if (!half.IsEmpty())
        {
            std::memcpy(half.GetPalette(), source.GetPalette(), kPaletteEntries * sizeof(uint32_t));
            const uint8_t* in = source.GetPaletteIndices();
            uint8_t* out = half.GetPaletteIndices();
            for (int32_t j = 0; j < h; ++j)
                for (int32_t i = 0; i < w; ++i)
                    out[int64_t(j) * w + i] = in[int64_t(2 * j) * source.width + 2 * i];
        }
        TakeStorageOf(half);
        SetChanged(true);
        return;
    }
    YBitmap half(w, h);
    if (!half.IsEmpty() && source.GetPixels() != nullptr)
    {
        const uint32_t* in = source.GetPixels();
        uint32_t* out = half.GetPixels();
        for (int32_t j = 0; j < h; ++j)
        {
            for (int32_t i = 0; i < w; ++i)
            {
                const uint32_t* top = in + int64_t(2 * j) * source.width + 2 * i;
                const uint32_t block[4] = {top[0], top[1], top[source.width], top[source.width + 1]};
                uint32_t alphaSum = 0;
                bool opaque = true;
                for (uint32_t p : block)
                {
                    alphaSum += p >> 24;
                    opaque = opaque && (p >> 24) == 255;
                }
                uint32_t result;
                if (opaque)
                {
                    result = 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8)
                        result |= ((TransformByte(block[0], shift) + TransformByte(block[1], shift) +
                                    TransformByte(block[2], shift) + TransformByte(block[3], shift)) >> 2)
                                  << shift;
                }
                else if (alphaSum > 0)
                {
                    result = (alphaSum >> 2) << 24;
                    for (int shift = 0; shift < 24; shift += 8)
                    {
                        uint32_t weighted = 0;
                        for (uint32_t p : block)
                            weighted += TransformByte(p, shift) * (p >> 24);
                        result |= (weighted / alphaSum) << shift;
                    }
                }
                else
                {
                    result = block[0] & 0x00FFFFFFu;
                }
                out[int64_t(j) * w + i] = result;
            }
        }
    }
    TakeStorageOf(half);
    SetChanged(true);
}

void YBitmap::Rotate90()
{
    if (IsEmpty())
    {
        SetChanged(true);
        return;
    }
    YBitmap turned;
    if (IsPalette())
    {
        turned.SetSizePalette(height, width);
        std::memcpy(turned.GetPalette(), GetPalette(), kPaletteEntries * sizeof(uint32_t));
        const uint8_t* in = GetPaletteIndices();
        uint8_t* out = turned.GetPaletteIndices();
        for (int32_t y = 0; y < width; ++y)
            for (int32_t x = 0; x < height; ++x)
                out[int64_t(y) * height + x] = in[int64_t(height - 1 - x) * width + y];
    }
    else
    {
        turned.SetSize(height, width);
        const uint32_t* in = GetPixels();
        uint32_t* out = turned.GetPixels();
        for (int32_t y = 0; y < width; ++y)
            for (int32_t x = 0; x < height; ++x)
                out[int64_t(y) * height + x] = in[int64_t(height - 1 - x) * width + y];
    }
    TakeStorageOf(turned);
    SetChanged(true);
}

void YBitmap::FillTransparentColors()
{
    uint32_t* pixels = GetPixels();
    if (pixels == nullptr)
        return;
    constexpr uint32_t kMarker = 0x00FF0000u;
    const int64_t count = int64_t(width) * height;
    for (int64_t k = 0; k < count; ++k)
        if ((pixels[k] >> 24) == 0)
            pixels[k] = kMarker;
    const auto at = [&](int32_t x, int32_t y) -> uint32_t& { return pixels[int64_t(y) * width + x]; };
    const auto inside = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < width && y < height; };
    static constexpr int32_t kNeighbours[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    std::vector<int64_t> work;
    for (int32_t x = 0; x < width; ++x)
    {
        for (int32_t y = 0; y < height; ++y)
        {
            if ((at(x, y) >> 24) != 0)
                continue;
            uint32_t best = 0;
            uint32_t bestAlpha = 0;
            for (const auto& n : kNeighbours)
            {
                const int32_t nx = x + n[0];
                const int32_t ny = y + n[1];
                if (!inside(nx, ny))
                    continue;
                const uint32_t alpha = at(nx, ny) >> 24;
                if (alpha > bestAlpha)
                {
                    bestAlpha = alpha;
                    best = at(nx, ny);
                }
            }
            if (bestAlpha == 0)
                continue;
            uint32_t colour = best & 0x00FFFFFFu;
            if (colour == kMarker)
                colour = 0x00FE0000u; // a seeded pixel never equals the marker
            at(x, y) = colour;
            work.push_back(int64_t(y) * width + x);
        }
    }
    static constexpr int32_t kDiagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (size_t i = 0; i < work.size() && int64_t(i) < count; ++i)
    {
        const int32_t x = int32_t(work[i] % width);
        const int32_t y = int32_t(work[i] / width);
        const uint32_t value = at(x, y);
        for (const auto& n : kDiagonals)
        {
            const int32_t nx = x + n[0];
            const int32_t ny = y + n[1];
            if (inside(nx, ny) && at(nx, ny) == kMarker)
            {
                at(nx, ny) = value;
                work.push_back(int64_t(ny) * width + nx);
            }
        }
    }
}

} // namespace corvale
