#pragma once

// Small image encoders for the image reader tests: PNG files of any colour type through libpng,
// JPEG streams through libjpeg, zlib blocks, and YIMG containers around them.

#include "gui/YBitmap.h"
#include "io/streams/YMemoryStream.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

namespace corvale
{

// Readable rectangles and points in test failures.
inline void PrintTo(const YRect& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

inline void PrintTo(const YPoint& p, std::ostream* out)
{
    *out << "(" << p.x << ", " << p.y << ")";
}

} // namespace corvale

namespace corvale::test
{

using ByteVector = std::vector<uint8_t>;

inline void AppendInt32(ByteVector& bytes, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

inline ByteVector Deflate(const void* data, size_t size)
{
    uLongf length = compressBound(static_cast<uLong>(size));
    ByteVector out(length);
    compress2(out.data(), &length, static_cast<const Bytef*>(data), static_cast<uLong>(size), 9);
    out.resize(length);
    return out;
}

inline ByteVector YimgHeader(int32_t width, int32_t height, int32_t frameRows, int32_t type, int32_t colourSize,
                             int32_t alphaSize)
{
    ByteVector bytes = {'Y', 'I', 'M', 'G'};
    for (int32_t value : {width, height, frameRows, type, colourSize, alphaSize, -1, -1})
        AppendInt32(bytes, value);
    return bytes;
}

inline void Append(ByteVector& bytes, const ByteVector& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// A JPEG stream of width x height pixels; colour(x, y) gives 0x00RRGGBB. Grey images use the
// low byte. Huffman-coded unless arithmetic.
inline ByteVector EncodeJpeg(int width, int height, const std::function<uint32_t(int, int)>& colour,
                             bool grey = false, int quality = 100, bool progressive = false,
                             bool arithmetic = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // No chroma subsampling, so that colours stay close to the input.
    for (int c = 0; c < info.num_components; ++c)
    {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    if (progressive)
        jpeg_simple_progression(&info);
    info.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    while (info.next_scanline < info.image_height)
    {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x)
        {
            const uint32_t c = colour(x, y);
            if (grey)
                row[x] = static_cast<JSAMPLE>(c);
            else
            {
                row[x * 3] = static_cast<JSAMPLE>(c >> 16);
                row[x * 3 + 1] = static_cast<JSAMPLE>(c >> 8);
                row[x * 3 + 2] = static_cast<JSAMPLE>(c);
            }
        }
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    ByteVector out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

// Rewrites the frame size of a baseline or progressive JPEG stream, Huffman or arithmetic coded
// (SOF0, SOF2, SOF9 or SOF10: FF Cx, length, precision, height, width).
inline void PatchJpegSize(ByteVector& jpeg, uint16_t width, uint16_t height)
{
    for (size_t at = 2; at + 9 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF &&
            (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2 || jpeg[at + 1] == 0xC9 || jpeg[at + 1] == 0xCA))
        {
            jpeg[at + 5] = uint8_t(height >> 8);
            jpeg[at + 6] = uint8_t(height);
            jpeg[at + 7] = uint8_t(width >> 8);
            jpeg[at + 8] = uint8_t(width);
            return;
        }
}

// What a PNG file in a test holds: raw rows as libpng expects them for the colour type and
// depth, with optional palette, transparency and interlacing.
struct PngFixture
{
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    std::vector<ByteVector> rows;
};

inline void PngAppend(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<ByteVector*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline ByteVector EncodePng(const PngFixture& fixture)
{
    ByteVector out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngAppend, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(fixture.width), static_cast<png_uint_32>(fixture.height),
                 fixture.bitDepth, fixture.colourType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty())
        png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
    if (!fixture.paletteAlpha.empty())
        png_set_tRNS(png, info, fixture.paletteAlpha.data(), static_cast<int>(fixture.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> rowPointers;
    for (const ByteVector& row : fixture.rows)
        rowPointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Rewrites the size in a PNG file's header chunk and its checksum.
inline void PatchPngSize(ByteVector& png, uint32_t width, uint32_t height)
{
    const size_t ihdr = 16; // signature 8, length 4, type 4
    for (int i = 0; i < 4; ++i)
    {
        png[ihdr + size_t(i)] = uint8_t(width >> (24 - 8 * i));
        png[ihdr + 4 + size_t(i)] = uint8_t(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
}

// A memory stream over bytes that the caller keeps alive.
class BorrowedStream : public YMemoryStream
{
public:
    explicit BorrowedStream(const ByteVector& bytes) { AttachBuffer(static_cast<const void*>(bytes.data()), int64_t(bytes.size())); }
};

} // namespace corvale::test
