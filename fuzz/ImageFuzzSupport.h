#pragma once

// Shared parts of the image reader targets: the property every decoded image must have, the
// failure rules, and small encoders for the seeds.
#include "core/YException.h"
#include "gui/YBitmap.h"
#include "io/streams/YMemoryStream.h"

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace corvale::fuzz
{

using Bytes = std::vector<uint8_t>;

// Round trips through the PNG writer cost time in proportion to the pixels; larger images are
// only checked for a consistent size.
constexpr int64_t kRoundTripPixels = 1 << 18;

// A decoded image has a size that agrees with its storage, and saves as PNG and reloads at the
// same size with the same pixels (palette images as palette images with the same indices).
inline void CheckDecodedImage(const YBitmap& bitmap)
{
    const bool stored = bitmap.IsPalette() ? bitmap.GetPaletteIndices() != nullptr : bitmap.GetPixels() != nullptr;
    if (bitmap.IsEmpty() != !stored)
        std::abort();
    if (bitmap.IsEmpty() || int64_t(bitmap.GetWidth()) * bitmap.GetHeight() > kRoundTripPixels)
        return;
    YMemoryStream png;
    bitmap.WritePNG(png);
    png.Seek(0, YStream::kSeekFromStart);
    YBitmap reloaded;
    reloaded.ReadPNG(png);
    if (reloaded.GetWidth() != bitmap.GetWidth() || reloaded.GetHeight() != bitmap.GetHeight() ||
        reloaded.IsPalette() != bitmap.IsPalette())
        std::abort();
    const size_t count = size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight());
    const bool same = bitmap.IsPalette()
                          ? std::memcmp(reloaded.GetPaletteIndices(), bitmap.GetPaletteIndices(), count) == 0
                          : std::memcmp(reloaded.GetPixels(), bitmap.GetPixels(), count * 4) == 0;
    if (!same)
        std::abort();
}

// Loads the bytes with the reader. A success must pass CheckDecodedImage; a failure must leave a
// bitmap that held a 2 x 1 picture as it was (keepsPrevious) or empty, and never anything else.
template <typename Reader>
void FuzzImageReader(const uint8_t* data, size_t size, bool keepsPrevious, Reader&& read)
{
    YMemoryStream input;
    input.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    YBitmap bitmap(2, 1);
    bitmap.GetPixels()[1] = 0x12345678u;
    try
    {
        read(bitmap, input);
    }
    catch (const YException&)
    {
        const bool previous = bitmap.GetWidth() == 2 && bitmap.GetHeight() == 1 && bitmap.GetPixels() != nullptr &&
                              bitmap.GetPixels()[1] == 0x12345678u;
        const bool empty = bitmap.IsEmpty() && bitmap.GetPixels() == nullptr && bitmap.GetPaletteIndices() == nullptr;
        if (keepsPrevious ? !previous : !empty)
            std::abort();
        return;
    }
    CheckDecodedImage(bitmap);
}

// A JPEG stream of a small colour pattern, baseline or progressive.
inline Bytes EncodeJpeg(int width, int height, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height)
    {
        for (size_t k = 0; k < row.size(); ++k)
            row[k] = JSAMPLE(k * 7 + info.next_scanline * 13);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + length);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// A small 32-bit picture and its palette twin, for the PNG writer.
inline YBitmap PatternBitmap(int32_t width, int32_t height, bool palette)
{
    YBitmap bitmap;
    if (palette)
    {
        bitmap.SetSizePalette(width, height);
        for (int32_t k = 0; k < width * height; ++k)
            bitmap.GetPaletteIndices()[k] = uint8_t(k * 3);
        for (int32_t i = 0; i < YBitmap::kPaletteEntries; ++i)
            bitmap.GetPalette()[i] = 0x80000000u | uint32_t(i) * 0x010203u;
    }
    else
    {
        bitmap.SetSize(width, height);
        for (int32_t k = 0; k < width * height; ++k)
            bitmap.GetPixels()[k] = uint32_t(k) * 0x01030507u;
    }
    return bitmap;
}

inline Bytes WritePng(const YBitmap& bitmap)
{
    YMemoryStream target;
    bitmap.WritePNG(target);
    return Bytes(target.GetData(), target.GetData() + target.GetSize());
}

} // namespace corvale::fuzz
