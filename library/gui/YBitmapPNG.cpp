#include "gui/YBitmap.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "gui/YImageRows.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YStream.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <optional>

// libpng is a C library that leaves its frames through longjmp. The rules that keep this sound:
// C++ exceptions never unwind through libpng (the stream callbacks catch everything and report
// through png_error); the functions that call setjmp hold no objects with destructors; the
// library structures are owned by a guard in the caller, and the framework exception is thrown
// only there, after libpng has returned.

namespace corvale
{

namespace
{

constexpr int32_t kPngCompressionLevel = 9;

// libpng's messages go to the framework's debug log, never to the console. The error handler
// must not return: it jumps back to the setjmp of the running operation.
void PngLogMessage(png_const_charp text) noexcept
{
    try
    {
        LogDebugMessage(YString(text != nullptr ? text : ""));
    }
    catch (...)
    {
        // A lost diagnostic changes nothing about the outcome.
    }
}

[[noreturn]] void PngErrorHandler(png_structp png, png_const_charp text)
{
    PngLogMessage(text);
    png_longjmp(png, 1);
}

void PngWarningHandler(png_structp, png_const_charp text)
{
    PngLogMessage(text);
}

// Creates a read or write structure pair with the version of the headers we are built against,
// and destroys it on every path.
struct PngStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool writing = false;

    explicit PngStructs(bool forWriting) : writing(forWriting)
    {
        png = writing ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorHandler, PngWarningHandler)
                      : png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorHandler, PngWarningHandler);
        if (png == nullptr)
            throw YException(YString::Literal("Could not initialize libpng."), kErrorGeneral);
        info = png_create_info_struct(png);
        if (info == nullptr)
        {
            Destroy(); // the destructor does not run for a constructor that throws
            throw YException(YString::Literal("Could not initialize libpng info structure."), kErrorGeneral);
        }
    }
    PngStructs(const PngStructs&) = delete;
    PngStructs& operator=(const PngStructs&) = delete;
    ~PngStructs() { Destroy(); }

    void Destroy() noexcept
    {
        if (png == nullptr)
            return;
        if (writing)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        else
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        png = nullptr;
        info = nullptr;
    }
};

// Runs one operation on the stream behind libpng's I/O pointer. A failure is reported through
// png_error outside the handler, so nothing with a destructor is alive when libpng long-jumps
// away.
template <class Operation>
void CallStream(png_structp png, const char* failure, Operation&& operation)
{
    bool failed = false;
    try
    {
        operation(*static_cast<YStream*>(png_get_io_ptr(png)));
    }
    catch (...)
    {
        failed = true;
    }
    if (failed)
        png_error(png, failure);
}

void PngReadFromStream(png_structp png, png_bytep data, size_t length)
{
    CallStream(png, "read error", [&](YStream& stream) { ReadExactly(stream, data, static_cast<int64_t>(length)); });
}

void PngWriteToStream(png_structp png, png_bytep data, size_t length)
{
    CallStream(png, "write error", [&](YStream& stream) { stream.Write(data, static_cast<int64_t>(length)); });
}

void PngFlushStream(png_structp png)
{
    CallStream(png, "write error", [](YStream& stream) { stream.Flush(); });
}

enum class PngReadResult
{
    kDone,
    kLibraryError,
    kPaletteError,
};

// Reads the image into the bitmap. The pixels grow in the caller's rows as the image rows
// arrive and pass to the bitmap once every row has been read. Allocation failures leave as C++
// exceptions from this frame, never from inside libpng.
PngReadResult ReadPngImage(png_structp png, png_infop info, YBitmap& bitmap, std::optional<YImageRows>& image)
{
    if (setjmp(png_jmpbuf(png)))
        return PngReadResult::kLibraryError;

    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (uint64_t(width) * height > uint64_t(YBitmap::kMaxImagePixels))
        png_error(png, "image too large");

    if (bitDepth == 16)
        png_set_strip_16(png);
    const bool indexed = colourType == PNG_COLOR_TYPE_PALETTE || colourType == PNG_COLOR_TYPE_GRAY;
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE && bitDepth < 8)
        png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!indexed)
        png_set_bgr(png); // memory order B, G, R, A is 0xAARRGGBB
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * (indexed ? 1 : 4))
        png_error(png, "unexpected row layout");

    uint32_t colours[YBitmap::kPaletteEntries];
    if (indexed)
    {
        for (uint32_t& colour : colours)
            colour = 0xFFFFFFFFu;
        if (colourType == PNG_COLOR_TYPE_PALETTE)
        {
            png_colorp entries = nullptr;
            int entryCount = 0;
            png_get_PLTE(png, info, &entries, &entryCount);
            if (entryCount > YBitmap::kPaletteEntries)
                return PngReadResult::kPaletteError;
            for (int i = 0; i < entryCount; ++i)
                colours[i] = 0xFF000000u | uint32_t(entries[i].red) << 16 | uint32_t(entries[i].green) << 8
                    | entries[i].blue;
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) != 0 && alphas != nullptr)
            {
                if (alphaCount > YBitmap::kPaletteEntries)
                    alphaCount = YBitmap::kPaletteEntries;
                for (int i = 0; i < alphaCount; ++i)
                    colours[i] = (colours[i] & 0x00FFFFFFu) | uint32_t(alphas[i]) << 24;
            }
        }
        else
        {
            for (uint32_t i = 0; i < uint32_t(YBitmap::kPaletteEntries); ++i)
                colours[i] = 0xFF000000u | i << 16 | i << 8 | i;
        }
        image.emplace(int32_t(width), int32_t(height), true);
    }
    else
    {
        image.emplace(int32_t(width), int32_t(height), false);
    }

    YImageRows& rows = *image;
    // Interlaced images come in several passes over the same rows; libpng merges each pass into
    // what the row already holds, and touches no row outside the pass.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
        {
            const bool inPass = passes == 1 || PNG_ROW_IN_INTERLACE_PASS(y, pass);
            png_read_row(png, inPass ? rows.Row(int32_t(y)) : nullptr, nullptr);
        }
    rows.MoveTo(bitmap, indexed ? colours : nullptr);
    return PngReadResult::kDone;
}

// Writes the bitmap as PNG; false when libpng reported an error.
bool WritePngImage(png_structp png, png_infop info, const YBitmap& bitmap)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    const bool indexed = bitmap.IsPalette();
    const auto width = png_uint_32(bitmap.GetWidth());
    const auto height = png_uint_32(bitmap.GetHeight());
    png_set_compression_level(png, kPngCompressionLevel);
    png_set_IHDR(png, info, width, height, 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed)
    {
        const uint32_t* colours = bitmap.GetPalette();
        png_color entries[YBitmap::kPaletteEntries];
        png_byte alphas[YBitmap::kPaletteEntries];
        bool translucent = false;
        for (int i = 0; i < YBitmap::kPaletteEntries; ++i)
        {
            entries[i].red = png_byte(colours[i] >> 16);
            entries[i].green = png_byte(colours[i] >> 8);
            entries[i].blue = png_byte(colours[i]);
            alphas[i] = png_byte(colours[i] >> 24);
            translucent = translucent || alphas[i] != 0xFF;
        }
        png_set_PLTE(png, info, entries, YBitmap::kPaletteEntries);
        if (translucent)
            png_set_tRNS(png, info, alphas, YBitmap::kPaletteEntries, nullptr);
    }
    png_write_info(png, info);
    if (!indexed)
        png_set_bgr(png);

    const uint8_t* rows = indexed ? bitmap.GetPaletteIndices() : reinterpret_cast<const uint8_t*>(bitmap.GetPixels());
    const size_t rowBytes = size_t(width) * (indexed ? 1 : 4);
    for (png_uint_32 y = 0; y < height; ++y)
        png_write_row(png, rows + size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

void YBitmap::ReadPNG(YStream& source)
{
    Free();
    PngStructs structs(false);
    png_set_read_fn(structs.png, &source, PngReadFromStream);
    std::optional<YImageRows> rows;
    const PngReadResult result = ReadPngImage(structs.png, structs.info, *this, rows);
    structs.Destroy();
    if (result == PngReadResult::kPaletteError)
        throw YException(YString::Literal("Error loading PNG palette."), kErrorGeneral);
    if (result == PngReadResult::kLibraryError)
        throw YException(YString::Literal("Error loading a PNG file."), kErrorGeneral);
}

void YBitmap::WritePNG(YStream& target) const
{
    if (width < 1 || height < 1 || storage == nullptr)
        throw YException(YString::Literal("Empty image cannot be saved to PNG."), kErrorGeneral);
    PngStructs structs(true);
    png_set_write_fn(structs.png, &target, PngWriteToStream, PngFlushStream);
    if (!WritePngImage(structs.png, structs.info, *this))
    {
        structs.Destroy();
        throw YException(YString::Literal("Error loading a PNG file."), kErrorGeneral);
    }
}

void YBitmap::LoadPNGFile(const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    ReadPNG(file);
    file.Close();
}

void YBitmap::SavePNG(const YString& path) const
{
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    WritePNG(file);
    file.Close();
}

} // namespace corvale
