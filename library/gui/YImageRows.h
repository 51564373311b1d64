#pragma once

#include "gui/YBitmap.h"

#include <cstdint>

namespace corvale
{

// The pixels of an image while a reader decodes it. Storage grows (at least doubling) as the
// data delivers pixels, so a header that claims a huge size costs memory only in proportion to
// what really arrives. On success the storage passes to the bitmap in one step; a reader that
// fails lets it go with this object, and the bitmap never sees any of it. Pixels are 32-bit
// (new ones 0xFF bytes) or, for a palette image, one index byte each (new ones 0). One thread.
class YImageRows
{
public:
    // Allocates nothing. The size must be positive and within YBitmap::kMaxImagePixels.
    YImageRows(int32_t width, int32_t height, bool palette) noexcept;
    YImageRows(const YImageRows&) = delete;
    YImageRows& operator=(const YImageRows&) = delete;
    ~YImageRows();

    int32_t GetWidth() const noexcept { return width; }
    int32_t GetHeight() const noexcept { return height; }
    int64_t GetPixelCount() const noexcept { return int64_t(width) * height; }

    // Makes sure the first count pixels exist and returns the start of the pixel (or index)
    // bytes. The start moves when the storage grows: use it only until the next call.
    uint8_t* Reserve(int64_t count);
    // The bytes of row y, with every row up to y present (same validity as Reserve).
    uint8_t* Row(int32_t y);

    // Completes the storage to the whole image and hands it to the bitmap, which releases what
    // it held before (its texture too) and keeps its attached data and display divisor. A
    // palette image takes the 256 colours.
    void MoveTo(YBitmap& bitmap, const uint32_t* colours = nullptr);

private:
    int64_t HeaderBytes() const noexcept;
    void Release() noexcept;

    int32_t width;
    int32_t height;
    bool palette;
    int64_t capacity = 0; // pixels present
    uint8_t* block = nullptr; // palette images: the palette header, then the index bytes
};

} // namespace corvale
