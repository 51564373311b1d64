#include "gui/YBitmap.h"

#include "core/numbers/YByteOrder.h"
#include "core/YException.h"
#include "gui/YImageRows.h"
#include "io/streams/YSizeStream.h"
#include "io/streams/YStream.h"
#include "io/streams/YZlibStream.h"

#include <algorithm>
#include <cstring>

namespace corvale
{

namespace
{

// The YIMG container: a 36-byte little-endian header, then zlib pixels (type 0), a JPEG stream
// (type 1), or a JPEG stream followed by a zlib alpha plane (type 2).
constexpr int32_t kHeaderBytes = 36;
constexpr int32_t kMaxSide = 262144;
constexpr int32_t kTypeZlib = 0;
constexpr int32_t kTypeJpeg = 1;
constexpr int32_t kTypeJpegAlpha = 2;
constexpr int32_t kAlphaChunkBytes = 4096;
constexpr int64_t kPixelChunkBytes = 64 * 1024;

struct YIMGHeader
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRows = 0;
    int32_t type = 0;
    int32_t colourSize = 0;
    int32_t alphaSize = 0;
};

[[noreturn]] void RaiseCorrupt()
{
    throw YException(YString::Literal("YIMG file is corrupt."), kErrorGeneral);
}

// Reads and checks the header. Sizes outside 0 .. 262144, or more pixels than any reader
// accepts, are corrupt.
YIMGHeader ReadHeader(YStream& source)
{
    uint8_t bytes[kHeaderBytes];
    ReadExactly(source, bytes, kHeaderBytes);
    if (std::memcmp(bytes, "YIMG", 4) != 0)
        RaiseCorrupt();
    YIMGHeader header;
    header.width = ReadLittleEndian<int32_t>(bytes + 4);
    header.height = ReadLittleEndian<int32_t>(bytes + 8);
    header.frameRows = ReadLittleEndian<int32_t>(bytes + 12);
    header.type = ReadLittleEndian<int32_t>(bytes + 16);
    header.colourSize = ReadLittleEndian<int32_t>(bytes + 20);
    header.alphaSize = ReadLittleEndian<int32_t>(bytes + 24);
    if (header.width < 0 || header.height < 0 || header.width > kMaxSide || header.height > kMaxSide)
        RaiseCorrupt();
    if (int64_t(header.width) * header.height > YBitmap::kMaxImagePixels)
        RaiseCorrupt();
    return header;
}

// Adds to every pixel's alpha from the second frame on the alpha of the same place in the first
// frame, minus 128 (modulo 256).
void DecodeAlphaFrames(uint32_t* pixels, int64_t pixelCount, int64_t frameRows, int64_t width) noexcept
{
    if (frameRows <= 0)
        return;
    const int64_t framePixels = frameRows * width;
    if (framePixels >= pixelCount)
        return;
    for (int64_t i = framePixels; i < pixelCount; ++i)
    {
        const uint32_t stored = pixels[i] >> 24;
        const uint32_t reference = pixels[i % framePixels] >> 24;
        const uint32_t alpha = (stored + reference + 128) & 0xFF;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | alpha << 24;
    }
}

} // namespace

void ReadYIMGHeader(YBitmap& bitmap, YStream& source)
{
    const YIMGHeader header = ReadHeader(source);
    if (bitmap.storage != nullptr && (bitmap.width != header.width || bitmap.height != header.height))
    {
        bitmap.DeleteTexture();
        bitmap.FreeStorage();
    }
    bitmap.width = header.width;
    bitmap.height = header.height;
    if (bitmap.storage == nullptr)
        bitmap.clip = YRect{};
}

// Each form decodes apart from the bitmap, which takes the image only once it is complete: a
// failure leaves the bitmap as it was.
void YBitmap::LoadYIMG(YStream& source)
{
    const YIMGHeader header = ReadHeader(source);
    switch (header.type)
    {
    case kTypeZlib:
    {
        const int64_t byteCount = int64_t(header.width) * header.height * 4;
        if (byteCount == 0)
        {
            Free();
            return;
        }
        YImageRows rows(header.width, header.height, false);
        YZlibStream inflater;
        inflater.Init(&source, false, 100);
        for (int64_t done = 0; done < byteCount;)
        {
            const int64_t count = std::min(kPixelChunkBytes, byteCount - done);
            uint8_t* bytes = rows.Reserve((done + count) / 4);
            ReadExactly(inflater, bytes + done, count);
            done += count;
        }
        inflater.Terminate();
        rows.MoveTo(*this);
        return;
    }
    case kTypeJpeg:
        // The header's size is the picture's: one that differs is refused before anything is
        // decoded, so a header cannot make a small size known for a huge picture.
        if (!LoadJPEGOfSize(source, header.width, header.height))
            RaiseCorrupt();
        return;
    case kTypeJpegAlpha:
    {
        if (header.colourSize < 0 || header.alphaSize < 0)
            RaiseCorrupt();
        YBitmap decoded;
        YSizeStream colour;
        colour.Attach(&source, header.colourSize, false, false);
        if (!decoded.LoadJPEGOfSize(colour, header.width, header.height))
            RaiseCorrupt();
        // The alpha plane starts right after the colour part, also when the JPEG data ended
        // before the part did.
        uint8_t skipped[kAlphaChunkBytes];
        while (colour.Read(skipped, kAlphaChunkBytes) > 0)
        {
        }
        YSizeStream alphaPart;
        alphaPart.Attach(&source, header.alphaSize, false, false);
        YZlibStream inflater;
        inflater.Init(&alphaPart, false, 100);
        decoded.ReadAlphaPlane(header.frameRows, inflater);
        inflater.Terminate();
        TakeStorageOf(decoded);
        return;
    }
    default:
        throw YException(YString::Literal("Unknown YIMG file type. Please update the software."), kErrorGeneral);
    }
}

void YBitmap::ReadAlphaPlane(int32_t frameRows, YStream& source)
{
    if (palette)
        ExpandPalette();
    if (storage == nullptr)
        return;
    auto* pixels = static_cast<uint32_t*>(storage);
    const int64_t pixelCount = int64_t(width) * height;
    uint8_t chunk[kAlphaChunkBytes];
    for (int64_t done = 0; done < pixelCount;)
    {
        const int64_t count = std::min<int64_t>(kAlphaChunkBytes, pixelCount - done);
        ReadExactly(source, chunk, count);
        for (int64_t k = 0; k < count; ++k)
            pixels[done + k] = (pixels[done + k] & 0x00FFFFFFu) | static_cast<uint32_t>(chunk[k]) << 24;
        done += count;
    }
    DecodeAlphaFrames(pixels, pixelCount, frameRows, width);
    SetChanged(true);
}

void YBitmap::DecodeRowDeltas(int32_t frameRows)
{
    if (palette)
        ExpandPalette();
    if (storage == nullptr || frameRows <= 0)
        return;
    const int64_t pixelCount = int64_t(width) * height;
    const int64_t distance = int64_t(frameRows) * width;
    if (distance >= pixelCount)
        return;
    auto* pixels = static_cast<uint32_t*>(storage);
    for (int64_t k = distance; k < pixelCount; ++k)
    {
        // Four byte-wise additions modulo 256 in one word: add the low seven bits of each byte,
        // then put back the top bits without carrying into the next byte.
        const uint32_t a = pixels[k];
        const uint32_t b = pixels[k - distance];
        const uint32_t sum = ((a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu)) ^ ((a ^ b) & 0x80808080u);
        pixels[k] = sum ^ 0x80808080u;
    }
    SetChanged(true);
}

} // namespace corvale
