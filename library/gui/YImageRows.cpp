#include "gui/YImageRows.h"

#include <algorithm>
#include <cstring>

namespace corvale
{

namespace
{

// The first step of growth: small images take their storage in one go.
constexpr int64_t kFirstStepBytes = 64 * 1024;

} // namespace

YImageRows::YImageRows(int32_t imageWidth, int32_t imageHeight, bool paletteImage) noexcept
    : width(imageWidth), height(imageHeight), palette(paletteImage)
{
}

YImageRows::~YImageRows()
{
    Release();
}

int64_t YImageRows::HeaderBytes() const noexcept
{
    return palette ? YBitmap::kPaletteHeaderBytes : 0;
}

void YImageRows::Release() noexcept
{
    if (palette)
        delete[] block;
    else
        delete[] reinterpret_cast<uint32_t*>(block);
    block = nullptr;
    capacity = 0;
}

uint8_t* YImageRows::Reserve(int64_t count)
{
    const int64_t pixelBytes = palette ? 1 : 4;
    if (count > capacity)
    {
        const int64_t total = GetPixelCount();
        const int64_t wanted = std::min(total, std::max({count, capacity * 2, kFirstStepBytes / pixelBytes}));
        uint8_t* grown;
        if (palette)
        {
            grown = new uint8_t[size_t(HeaderBytes() + wanted)];
            std::memset(grown, 0xFF, size_t(YBitmap::kPaletteEntries) * sizeof(uint32_t));
            std::memset(grown + HeaderBytes() + capacity, 0, size_t(wanted - capacity));
        }
        else
        {
            grown = reinterpret_cast<uint8_t*>(new uint32_t[size_t(wanted)]);
            std::memset(grown + capacity * 4, 0xFF, size_t(wanted - capacity) * 4);
        }
        if (block != nullptr)
            std::memcpy(grown + HeaderBytes(), block + HeaderBytes(), size_t(capacity * pixelBytes));
        Release();
        block = grown;
        capacity = wanted;
    }
    return block + HeaderBytes();
}

uint8_t* YImageRows::Row(int32_t y)
{
    const int64_t rowBytes = int64_t(width) * (palette ? 1 : 4);
    return Reserve(int64_t(y + 1) * width) + int64_t(y) * rowBytes;
}

void YImageRows::MoveTo(YBitmap& bitmap, const uint32_t* colours)
{
    Reserve(GetPixelCount());
    if (palette && colours != nullptr)
        std::memcpy(block, colours, size_t(YBitmap::kPaletteEntries) * sizeof(uint32_t));
    bitmap.AdoptStorage(block, palette, width, height);
    block = nullptr;
    capacity = 0;
}

} // namespace corvale
