#include "gui/YBitmap.h"

#include "core/numbers/YByteOrder.h"
#include "core/YException.h"
#include "gui/YImageRows.h"
#include "io/files/YResourceLibrary.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <cstring>

namespace corvale
{

namespace
{

constexpr int32_t kTgaHeaderBytes = 18;
constexpr uint8_t kTgaRunLength = 0x08;
constexpr uint8_t kTgaTopDown = 0x20;
constexpr int32_t kTgaChunkBytes = 4096;

[[noreturn]] void RaiseNoHeader()
{
    throw YException(YString::Literal("Invalid file contents. No TGA header present."), kErrorStream);
}

[[noreturn]] void RaiseBadHeader()
{
    throw YException(YString::Literal("Invalid file contents. Invalid TGA header."), kErrorStream);
}

[[noreturn]] void RaiseCorrupt()
{
    throw YException(YString::Literal("TGA image file is corrupt."), kErrorGeneral);
}

// Reads until count bytes have arrived or the stream ends; returns the count read.
int64_t ReadAvailable(YStream& stream, void* buffer, int64_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count)
    {
        const int64_t got = stream.Read(out + done, count - done);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

uint8_t ReadByte(YStream& stream)
{
    uint8_t byte;
    ReadExactly(stream, &byte, 1);
    return byte;
}

// One stored pixel of 1 to 4 bytes as 0xAARRGGBB.
uint32_t ConvertPixel(const uint8_t* p, int32_t bytesPerPixel) noexcept
{
    switch (bytesPerPixel)
    {
    case 4:
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    case 3:
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0xFF000000u;
    case 2:
    {
        // 5-5-5 with the top bit as a half-opaque attribute.
        const uint32_t c = ReadLittleEndian<uint16_t>(p);
        const uint32_t blue = (c & 31) << 3;
        const uint32_t green = ((c >> 5) & 31) << 3;
        const uint32_t red = ((c >> 10) & 31) << 3;
        const uint32_t alpha = (c & 0x8000) != 0 ? 128 : 0;
        return blue | green << 8 | red << 16 | alpha << 24;
    }
    default:
        return uint32_t(p[0]) | uint32_t(p[0]) << 8 | uint32_t(p[0]) << 16 | 0xFF000000u;
    }
}

// Pixels of the image's depth into the rows, which grow as the data arrives: plain, or
// run-length encoded. bytesPerPixel is 0 for the index bytes of a colour-mapped image. Packets
// that run past the last pixel are cut at it.
void ReadPixels(YStream& stream, YImageRows& rows, int32_t bytesPerPixel, bool runLength)
{
    const bool indices = bytesPerPixel == 0;
    const int32_t storedBytes = indices ? 1 : bytesPerPixel;
    const int64_t count = rows.GetPixelCount();
    uint8_t chunk[kTgaChunkBytes];
    auto store = [&](int64_t at, const uint8_t* stored, int64_t n) {
        uint8_t* base = rows.Reserve(at + n);
        if (indices)
        {
            std::memcpy(base + at, stored, size_t(n));
            return;
        }
        auto* pixels = reinterpret_cast<uint32_t*>(base);
        for (int64_t k = 0; k < n; ++k)
            pixels[at + k] = ConvertPixel(stored + k * bytesPerPixel, bytesPerPixel);
    };
    if (!runLength)
    {
        // Index bytes and 32-bit pixels are corrupt when cut short, the other depths raise the
        // stream's short read.
        const bool wholeReads = indices || bytesPerPixel == 4;
        const int64_t perChunk = kTgaChunkBytes / storedBytes;
        for (int64_t done = 0; done < count;)
        {
            const int64_t n = std::min(perChunk, count - done);
            if (wholeReads)
            {
                if (ReadAvailable(stream, chunk, n * storedBytes) < n * storedBytes)
                    RaiseCorrupt();
            }
            else
            {
                ReadExactly(stream, chunk, n * storedBytes);
            }
            store(done, chunk, n);
            done += n;
        }
        return;
    }
    for (int64_t done = 0; done < count;)
    {
        const uint8_t head = ReadByte(stream);
        const int32_t length = (head & 0x7F) + 1;
        const int64_t fits = std::min<int64_t>(length, count - done);
        if ((head & 0x80) != 0)
        {
            ReadExactly(stream, chunk, storedBytes);
            uint8_t* base = rows.Reserve(done + fits);
            if (indices)
                std::memset(base + done, chunk[0], size_t(fits));
            else
                std::fill_n(reinterpret_cast<uint32_t*>(base) + done, fits, ConvertPixel(chunk, bytesPerPixel));
        }
        else if (indices)
        {
            if (ReadAvailable(stream, chunk, length) < length)
                RaiseCorrupt();
            store(done, chunk, fits);
        }
        else
        {
            ReadExactly(stream, chunk, int64_t(length) * bytesPerPixel);
            store(done, chunk, fits);
        }
        done += fits;
    }
}

} // namespace

void YBitmap::LoadTGA(YStream& source)
{
    Free();
    uint8_t header[kTgaHeaderBytes];
    if (ReadAvailable(source, header, kTgaHeaderBytes) < kTgaHeaderBytes)
        RaiseNoHeader();
    const int32_t idLength = header[0];
    const bool colourMapped = header[1] != 0;
    const bool runLength = (header[2] & kTgaRunLength) != 0;
    const int32_t mapLength = ReadLittleEndian<uint16_t>(header + 5);
    const int32_t mapEntryBits = header[7];
    const int32_t imageWidth = ReadLittleEndian<uint16_t>(header + 12);
    const int32_t imageHeight = ReadLittleEndian<uint16_t>(header + 14);
    const int32_t depth = header[16];
    const bool topDown = (header[17] & kTgaTopDown) != 0;

    // The image ID is skipped by reading, so that streams that cannot seek work as well.
    uint8_t skipped[256];
    ReadExactly(source, skipped, idLength);

    if (colourMapped && (mapLength > kPaletteEntries || mapEntryBits < 24 || mapEntryBits > 127))
        RaiseBadHeader();
    if (imageWidth == 0 || imageHeight == 0)
        return;
    const int64_t pixelCount = int64_t(imageWidth) * imageHeight;
    if (pixelCount > kMaxImagePixels)
        RaiseBadHeader();
    const bool knownDepth = depth == 8 || depth == 16 || depth == 24 || depth == 32;
    // A colour image of a depth not understood would be a blank image of any claimed size made
    // from a header alone.
    if (!colourMapped && !knownDepth)
        RaiseCorrupt();
    // Entries of sizes other than 24 and 32 bits are not understood; they are skipped so that the
    // index bytes are read from their right place, and leave their colours white.
    const int32_t entryBytes = (mapEntryBits + 7) / 8;
    if (!runLength)
    {
        // Plain pixels that cannot be in what is left of the stream make the file corrupt before
        // anything is allocated for them.
        const int64_t needed = colourMapped ? int64_t(mapLength) * entryBytes + pixelCount : pixelCount * (depth / 8);
        const int64_t available = GetAvailableBytes(source);
        if (available >= 0 && needed > available)
            RaiseCorrupt();
    }

    uint32_t colours[kPaletteEntries];
    if (colourMapped)
    {
        std::fill_n(colours, kPaletteEntries, 0xFFFFFFFFu);
        uint8_t entry[16];
        for (int32_t i = 0; i < mapLength; ++i)
        {
            ReadExactly(source, entry, entryBytes);
            if (mapEntryBits == 32)
                colours[i] = ConvertPixel(entry, 4);
            else if (mapEntryBits == 24)
                colours[i] = ConvertPixel(entry, 3);
        }
    }
    YImageRows rows(imageWidth, imageHeight, colourMapped);
    ReadPixels(source, rows, colourMapped ? 0 : depth / 8, runLength);
    rows.MoveTo(*this, colourMapped ? colours : nullptr);
    if (!topDown)
        FlipVertical();
    ResetClipRect();
    SetChanged(true);
}

void YBitmap::LoadTGAResource(YResourceEntry& resource)
{
    LoadTGA(resource.OpenStream());
}

} // namespace corvale
