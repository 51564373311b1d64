/*
 * Runs YBitmap's PNG, JPEG and TGA readers, and its PNG writer, on images built in memory, then
 * compares pixels, palettes and exact error texts. Valid input comes from the test encoders or
 * hand-written TGA bytes and reaches a reader through a borrowed stream. Damaged input is made by
 * cutting, flipping or patching those same bytes. Where the outcome is known, the exception's
 * message and code are checked; sweeps over many damaged variants accept either a result or a
 * YException. FailingStream stands in for a source or target that breaks midway, and a temporary
 * folder serves the tests that go through real files.
 */
#include "gui/YBitmap.h"

#include "core/YException.h"
#include "gui/YImageTestSupport.h"
#include "io/files/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace corvale
{
namespace bitmap_image_files_test
{
namespace
{

using test::ByteVector;
using test::ExpectYException;
using test::PngFixture;

// Expected with code 0 for cut data, an oversized header and a stream that breaks, so the text
// alone does not tell these causes apart.
constexpr const char* kPngError = "Error loading a PNG file.";
constexpr const char* kShortRead = "Could not read the required data from stream.";
constexpr const char* kTgaCorrupt = "TGA image file is corrupt.";
constexpr const char* kTgaNoHeader = "Invalid file contents. No TGA header present.";
constexpr const char* kTgaBadHeader = "Invalid file contents. Invalid TGA header.";

// Swallows the YException of a damaged image; anything else (or a fault) fails the test.
template <typename Body>
void LoadTolerantly(Body&& body)
{
    try
    {
        // Returning normally passes as well, so a sweep built on this shows that nothing but a
        // YException escapes, not that the damage was noticed.
        body();
    }
    catch (const YException&)
    {
    }
}

bool Contains(const ByteVector& bytes, const char* text)
{
    // The length leaves out the terminating zero, so the text may sit anywhere among binary bytes,
    // zeros included.
    const size_t length = std::strlen(text);
    return std::search(bytes.begin(), bytes.end(), text, text + length) != bytes.end();
}

// A stream whose reads or writes fail with a YException after a number of bytes.
class FailingStream : public YStream
{
public:
    // Takes its own copy of the bytes, so the caller's vector may change or go away. The limit
    // counts bytes from the start of the stream.
    FailingStream(ByteVector bytes, int64_t failAfter) : source(std::move(bytes)), limit(failAfter) {}

    int64_t Read(void* buffer, int64_t count) override
    {
        // A read that reaches over the limit is first served short, and the next one throws. With
        // limit 40 and position 36, a request for 8 bytes gets 4. If the source ends before the
        // limit, reads return 0 as at a normal end of data and nothing is thrown.
        if (position >= limit)
            throw YException(YString::Literal("Stream broke."), kErrorStream);
        const int64_t n = std::min({count, limit - position, int64_t(source.size()) - position});
        std::memcpy(buffer, source.data() + position, size_t(n));
        position += n;
        return n;
    }
    void Write(const void*, int64_t count) override
    {
        // Unlike reading, a write is accepted whole or refused whole. With limit 50 and position
        // 45, 5 more bytes pass and 6 throw, leaving the position at 45. The data itself is
        // dropped.
        if (position + count > limit)
            throw YException(YString::Literal("Stream broke."), kErrorStream);
        position += count;
    }
    void Flush() override {}

    ByteVector source;
    int64_t limit;
    // Shared by Read and Write, so one object should serve one direction per test.
    int64_t position = 0;
};

// ----- PNG -----

TEST(YBitmapPNGTest, ReadsTruecolourImagesAsStraightArgb)
{
    struct Case
    {
        const char* name;
        int colourType;
        int bitDepth;
        bool interlaced;
    };
    const Case cases[] = {
        {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false},
        {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
        {"RGBA 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
        {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    };
    // Neither side is a multiple of 8, so the interlaced case also covers passes that end in an
    // incomplete 8 x 8 block.
    const int width = 11;
    const int height = 9;
    auto expected = [](int x, int y, int colourType) -> uint32_t {
        // Each value stays within a byte for this size: at x = 10, y = 8 they are 200, 200, 126
        // and 175. A larger image could spill one channel into the next when they are shifted
        // together.
        const uint32_t r = uint32_t(x * 20), g = uint32_t(y * 25), b = uint32_t((x + y) * 7), a = uint32_t(255 - x * y);
        // Grey uses the red value for all three colours. At x = 2, y = 3 that is 40 with alpha
        // 249, giving 0xF9282828.
        if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            return a << 24 | r << 16 | r << 8 | r;
        // Without an alpha channel the reader must supply 0xFF. The pixel at x = 2, y = 3 is
        // 0xFF284B23 as RGB and 0xF9284B23 as RGBA.
        return (colourType == PNG_COLOR_TYPE_RGB ? 0xFFu : a) << 24 | r << 16 | g << 8 | b;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PngFixture fixture;
        fixture.width = width;
        fixture.height = height;
        fixture.colourType = c.colourType;
        fixture.bitDepth = c.bitDepth;
        fixture.interlaced = c.interlaced;
        for (int y = 0; y < height; ++y)
        {
            ByteVector row;
            for (int x = 0; x < width; ++x)
            {
                // File samples are taken from the expected pixel itself, so input and check cannot
                // drift apart. The file wants red, green, blue, alpha, while the pixel word holds
                // alpha in its top byte.
                const uint32_t p = expected(x, y, c.colourType);
                std::vector<uint8_t> samples;
                if (c.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
                    samples = {uint8_t(p), uint8_t(p >> 24)};
                else
                    samples = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
                if (c.colourType == PNG_COLOR_TYPE_RGB_ALPHA)
                    samples.push_back(uint8_t(p >> 24));
                for (uint8_t s : samples)
                {
                    // PNG stores 16-bit samples high byte first, so the real value goes in before
                    // the filler. Alpha 255 becomes 0xFF5A: dropping the low byte gives 255 again,
                    // whereas rounding to 8 bits would give 254 and fail the comparison.
                    row.push_back(s);
                    if (c.bitDepth == 16)
                        row.push_back(uint8_t(0x5A)); // low byte, stripped on reading
                }
            }
            fixture.rows.push_back(row);
        }
        const ByteVector png = test::EncodePng(fixture);
        test::BorrowedStream stream(png);
        YBitmap bitmap;
        bitmap.ReadPNG(stream);
        ASSERT_FALSE(bitmap.IsPalette());
        ASSERT_EQ(bitmap.GetWidth(), width);
        ASSERT_EQ(bitmap.GetHeight(), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(bitmap.GetPixels()[y * width + x], expected(x, y, c.colourType)) << x << "," << y;
        // Loading has to leave the bitmap marked as changed.
        EXPECT_TRUE(bitmap.IsChanged());
    }
}

TEST(YBitmapPNGTest, PaletteImageWithTransparencyChunk)
{
    PngFixture fixture;
    fixture.width = 4;
    fixture.height = 2;
    fixture.colourType = PNG_COLOR_TYPE_PALETTE;
    fixture.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    // Three alphas for four colours: PNG lets the transparency chunk be shorter than the palette,
    // and entries it leaves out are opaque, as entry 3 shows below.
    fixture.paletteAlpha = {0, 128, 200};
    fixture.rows = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    const ByteVector png = test::EncodePng(fixture);
    test::BorrowedStream stream(png);
    YBitmap bitmap;
    bitmap.ReadPNG(stream);
    ASSERT_TRUE(bitmap.IsPalette());
    const uint32_t* palette = bitmap.GetPalette();
    // The colour of a fully transparent entry is kept, not cleared to zero: 10, 20, 30 stay as
    // 0x0A141E under alpha 0.
    EXPECT_EQ(palette[0], 0x000A141Eu);
    EXPECT_EQ(palette[1], 0x8028323Cu);
    EXPECT_EQ(palette[2], 0xC846505Au);
    EXPECT_EQ(palette[3], 0xFF646E78u);
    // Entries beyond those in the file read as opaque white.
    EXPECT_EQ(palette[4], 0xFFFFFFFFu);
    EXPECT_EQ(palette[255], 0xFFFFFFFFu);
    const uint8_t expectedIndices[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    EXPECT_EQ(std::memcmp(bitmap.GetPaletteIndices(), expectedIndices, 8), 0);
}

TEST(YBitmapPNGTest, LowDepthImagesUnpackToOneIndexPerPixel)
{
    // 1-bit grey: indices 0 or 255 over the grey ramp.
    PngFixture grey;
    grey.width = 10;
    grey.height = 2;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.bitDepth = 1;
    // Ten 1-bit pixels take two bytes with the leftmost pixel in the highest bit; the last six
    // bits of each row are padding and must not turn up as pixels.
    grey.rows = {{0xA5, 0x80}, {0x00, 0x40}}; // 1010010110, 0000000001
    const ByteVector greyPng = test::EncodePng(grey);
    test::BorrowedStream greyStream(greyPng);
    YBitmap bitmap;
    bitmap.ReadPNG(greyStream);
    ASSERT_TRUE(bitmap.IsPalette());
    // A set bit becomes index 255, not 1, because the palette is a full ramp in which entry i has
    // i in every colour channel.
    const uint8_t expected[20] = {255, 0, 255, 0, 0, 255, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
    EXPECT_EQ(std::memcmp(bitmap.GetPaletteIndices(), expected, 20), 0);
    EXPECT_EQ(bitmap.GetPalette()[0], 0xFF000000u);
    EXPECT_EQ(bitmap.GetPalette()[128], 0xFF808080u);
    EXPECT_EQ(bitmap.GetPalette()[255], 0xFFFFFFFFu);

    // 2-bit palette: unpacked indices.
    PngFixture packed;
    packed.width = 5;
    packed.height = 1;
    packed.colourType = PNG_COLOR_TYPE_PALETTE;
    packed.bitDepth = 2;
    packed.palette = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    // 0x1B is 00 01 10 11 in binary, and the top two bits of 0x80 give the fifth index, 2.
    packed.rows = {{0x1B, 0x80}}; // 0 1 2 3 | 2
    const ByteVector packedPng = test::EncodePng(packed);
    test::BorrowedStream packedStream(packedPng);
    // The same bitmap is loaded again, so the new palette and indices have to replace the grey
    // ones. Palette indices are unpacked but not stretched as grey is: 3 stays 3.
    bitmap.ReadPNG(packedStream);
    const uint8_t expectedPacked[5] = {0, 1, 2, 3, 2};
    EXPECT_EQ(std::memcmp(bitmap.GetPaletteIndices(), expectedPacked, 5), 0);
    EXPECT_EQ(bitmap.GetPalette()[3], 0xFF040404u);
}

TEST(YBitmapPNGTest, WriteThenReadRoundTrips)
{
    YBitmap colour(7, 5);
    // All four channels change from pixel to pixel without carrying into each other: k = 0 gives
    // 0x10203040 and k = 34 gives 0xFECA9662. Swapped channels or lost alpha would therefore show.
    for (uint32_t k = 0; k < 35; ++k)
        colour.GetPixels()[k] = k * 0x07050301u + 0x10203040u;
    test::ByteSourceStream written;
    colour.WritePNG(written);
    test::BorrowedStream colourStream(written.written);
    YBitmap colourBack;
    colourBack.ReadPNG(colourStream);
    ASSERT_EQ(colourBack.GetWidth(), 7);
    EXPECT_EQ(std::memcmp(colourBack.GetPixels(), colour.GetPixels(), 35 * 4), 0);

    // An opaque palette is written without a transparency chunk, a translucent one with it.
    for (const bool translucent : {false, true})
    {
        SCOPED_TRACE(translucent);
        YBitmap indexed;
        indexed.SetSizePalette(3, 3);
        // The last product, 255 * 0x010203 = 0x010100FD, is wider than 24 bits, but its extra bit
        // falls on one that 0xFF000000 already sets. Entry 255 is 0xFF0100FD, so the palette is
        // opaque throughout unless entry 200 is replaced below.
        for (uint32_t i = 0; i < 256; ++i)
            indexed.GetPalette()[i] = 0xFF000000u | i * 0x010203u;
        if (translucent)
            indexed.GetPalette()[200] = 0x40112233;
        // Indices run 0, 25, ... 200, so the last pixel uses the entry that may be translucent.
        for (int k = 0; k < 9; ++k)
            indexed.GetPaletteIndices()[k] = uint8_t(k * 25);
        test::ByteSourceStream out;
        indexed.WritePNG(out);
        // Chunk types are stored as plain ASCII, so the raw output can be searched for the
        // transparency chunk.
        EXPECT_EQ(Contains(out.written, "tRNS"), translucent);
        test::BorrowedStream in(out.written);
        YBitmap back;
        back.ReadPNG(in);
        ASSERT_TRUE(back.IsPalette());
        // 1024 bytes are all 256 entries of 4 bytes. A writer that stored just the used colours
        // would fail, since entries absent from the file come back white.
        EXPECT_EQ(std::memcmp(back.GetPalette(), indexed.GetPalette(), 1024), 0);
        EXPECT_EQ(std::memcmp(back.GetPaletteIndices(), indexed.GetPaletteIndices(), 9), 0);
    }

    YBitmap empty;
    // One zero side is enough to make the image empty, even with a height of 5.
    empty.SetSize(0, 5);
    test::ByteSourceStream nowhere;
    ExpectYException([&] { empty.WritePNG(nowhere); }, "Empty image cannot be saved to PNG.", 0);
}

TEST(YBitmapPNGTest, DamagedOrHostileDataRaisesPngError)
{
    YBitmap source(6, 4);
    for (uint32_t k = 0; k < 24; ++k)
        source.GetPixels()[k] = k * 0x0A0B0C0Du;
    test::ByteSourceStream written;
    source.WritePNG(written);
    const ByteVector png = written.written;

    // Every cut before the image data has ended fails with the one PNG message.
    for (size_t length = 0; length + 12 < png.size(); ++length)
    {
        // The loop stops short of the closing IEND chunk, which is 12 bytes long: length, type and
        // checksum of 4 bytes each, with no data. The longest cut also lacks the byte before that
        // chunk, so the image data is never complete.
        SCOPED_TRACE(length);
        const ByteVector cut(png.begin(), png.begin() + long(length));
        test::BorrowedStream stream(cut);
        YBitmap bitmap;
        ExpectYException([&] { bitmap.ReadPNG(stream); }, kPngError, 0);
    }
    // Every damaged byte either still reads or fails cleanly.
    for (size_t at = 0; at < png.size(); ++at)
    {
        ByteVector damaged = png;
        // A non-zero mask guarantees that the byte really changes.
        damaged[at] ^= 0x41;
        test::BorrowedStream stream(damaged);
        YBitmap bitmap;
        LoadTolerantly([&] { bitmap.ReadPNG(stream); });
    }

    // A header that claims 16385 x 16385 pixels (just above the limit) is refused before any
    // pixel memory is taken.
    PngFixture fixture;
    fixture.width = 1;
    fixture.height = 1;
    fixture.rows = {{1, 2, 3, 4}};
    ByteVector huge = test::EncodePng(fixture);
    // 16385 * 16385 is 268,468,225 pixels, just over the 268,435,456 of a 16384 square.
    test::PatchPngSize(huge, 16385, 16385);
    test::BorrowedStream hugeStream(huge);
    YBitmap bitmap;
    ExpectYException([&] { bitmap.ReadPNG(hugeStream); }, kPngError, 0);
    EXPECT_EQ(bitmap.GetPixels(), nullptr);

    // A stream that fails reading, or writing, ends in the PNG message too.
    FailingStream brokenRead(png, 40);
    // Signature and header chunk take 8 + 25 = 33 bytes, so a break at 40 falls inside the next
    // chunk's length and type fields. The reader replaces the stream's own message and code,
    // unlike the JPEG reader, which lets them through.
    ExpectYException([&] { bitmap.ReadPNG(brokenRead); }, kPngError, 0);
    // Write never touches the source bytes, so they can be empty. The limit of 50 lies behind the
    // 33 bytes of signature and header, so writing has begun when it breaks.
    FailingStream brokenWrite({}, 50);
    ExpectYException([&] { source.WritePNG(brokenWrite); }, kPngError, 0);
}

// Gives each test a folder of its own on disk and removes it with its contents afterwards, also
// when an assertion has failed.
class YBitmapPNGFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("corvale_bitmap_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    YString PathOf(const char* name) const { return YString((folder / name).string().c_str()); }

    std::filesystem::path folder;
};

TEST_F(YBitmapPNGFileTest, SaveAndLoadFile)
{
    YBitmap bitmap(3, 2);
    // Index 4 in a bitmap 3 wide is x = 1, y = 1. The half-transparent value shows that alpha
    // survives the file.
    bitmap.GetPixels()[4] = 0x80102030;
    bitmap.SavePNG(PathOf("picture.png"));
    YBitmap back;
    back.LoadPNGFile(PathOf("picture.png"));
    ASSERT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(back.GetPixels()[4], 0x80102030u);

    try
    {
        back.LoadPNGFile(PathOf("missing.png"));
        // Reached only if loading returns, since a missing file must raise an exception.
        // ADD_FAILURE records the failure without throwing, so the catch below does not swallow
        // it.
        ADD_FAILURE() << "no exception";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetCode(), kErrorOpen);
    }
}

TEST_F(YBitmapPNGFileTest, ImageFilesLoadByExtensionWithTgaLast)
{
    YBitmap bitmap(3, 2);
    bitmap.Fill(0xFF336699u);
    bitmap.SavePNG(PathOf("capital.PNG"));
    YBitmap loaded;
    // The extension in capitals must be recognised too.
    loaded.LoadImageFile(PathOf("capital.PNG"));
    EXPECT_EQ(loaded.GetWidth(), 3);

    const YString broken = PathOf("broken.png");
    {
        // The inner block ends the stream's life before the same file is opened for loading.
        YFileStream file(broken, YFileStream::kWrite | YFileStream::kCreate);
        file.Write("not an image", 12);
    }
    const std::string message = "Could not load image \"" + (folder / "broken.png").string() + "\".";
    // These 12 bytes have no PNG signature and are too short for the 18-byte TGA header. The
    // caller gets one message naming the path, with kErrorGeneral, in place of a reader's own
    // error.
    ExpectYException([&] { loaded.LoadImageFile(broken); }, message.c_str(), kErrorGeneral);
}

// ----- JPEG -----

uint32_t Quadrants(int x, int y)
{
    // The top left 8 x 8 pixels and everything with both coordinates at 8 or more share one
    // colour; the rest has the other. The edges lie on JPEG's 8 x 8 block borders, so a luminance
    // block is flat and loses little in coding.
    return (x < 8) == (y < 8) ? 0xC02040 : 0x30A0E0;
}

TEST(YBitmapJPEGTest, DecodesOpaqueColourAndGrey)
{
    YBitmap bitmap;
    // Huffman and arithmetic coding.
    for (const bool arithmetic : {false, true})
    {
        SCOPED_TRACE(arithmetic);
        const ByteVector jpeg = test::EncodeJpeg(16, 16, Quadrants, false, 100, false, arithmetic);
        test::BorrowedStream stream(jpeg);
        bitmap.LoadJPEG(stream);
        ASSERT_EQ(bitmap.GetWidth(), 16);
        ASSERT_EQ(bitmap.GetHeight(), 16);
        // These are the pixels (0,0), (1,1), (2,2) and (15,15), which all expect 0xC02040 and lie
        // away from the colour edges, where subsampled chroma could blend the two colours.
        for (int k : {0, 17, 34, 255})
        {
            const uint32_t pixel = bitmap.GetPixels()[k];
            const uint32_t expected = Quadrants(k % 16, k / 16);
            // Alpha does not come from the file, so it must match exactly; the lossy colour
            // channels may be off by 4.
            EXPECT_EQ(pixel >> 24, 0xFFu);
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((expected >> shift) & 0xFF), 4);
        }
    }

    const ByteVector greyJpeg = test::EncodeJpeg(8, 8, [](int x, int) { return uint32_t(x * 30); }, true);
    test::BorrowedStream greyStream(greyJpeg);
    bitmap.LoadJPEG(greyStream);
    ASSERT_EQ(bitmap.GetWidth(), 8);
    const uint32_t pixel = bitmap.GetPixels()[7];
    EXPECT_EQ(pixel >> 24, 0xFFu);
    // Grey is copied into all three channels, so they must be equal to each other even though the
    // value itself, 7 * 30 = 210, is only approximate.
    EXPECT_EQ((pixel >> 16) & 0xFF, pixel & 0xFF);
    EXPECT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF);
    EXPECT_NEAR(int(pixel & 0xFF), 210, 4);
}

TEST(YBitmapJPEGTest, EmptyTruncatedAndDamagedStreams)
{
    YBitmap bitmap;
    const ByteVector nothing;
    test::BorrowedStream empty(nothing);
    ExpectYException([&] { bitmap.LoadJPEG(empty); }, "Error loading JPEG file - Empty input file", 0);

    // Cut in the middle of the scan data, or with the end marker moved up into it: an error, not
    // an image filled in by the library, and the bitmap keeps what it held.
    const ByteVector jpeg = test::EncodeJpeg(32, 32, Quadrants);
    // Starts behind the 2-byte start marker and looks for 0xFF 0xDA, the start of the scan, so
    // that the cut below leaves all headers whole. With the scan at 600 in a file of 700 bytes,
    // the cut is at 650.
    size_t scan = 2;
    while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA))
        ++scan;
    const ByteVector half(jpeg.begin(), jpeg.begin() + long(scan + (jpeg.size() - scan) / 2));
    ByteVector endedEarly = half;
    // 0xFF 0xD9 is the end-of-image marker. The decoder now meets a regular end with blocks still
    // to come, which is reported differently from running out of bytes.
    test::Append(endedEarly, {0xFF, 0xD9});
    const struct
    {
        const ByteVector* bytes;
        const char* message;
    } early[] = {
        {&half, "Error loading JPEG file - Premature end of JPEG file"},
        {&endedEarly, "Error loading JPEG file - Corrupt JPEG data: premature end of data segment"},
    };
    for (const auto& c : early)
    {
        SCOPED_TRACE(c.message);
        // A fresh bitmap with known content for each case, so leftovers of the other case cannot
        // hide a change.
        YBitmap previous(3, 1);
        previous.GetPixels()[2] = 0x01020304;
        test::BorrowedStream stream(*c.bytes);
        ExpectYException([&] { previous.LoadJPEG(stream); }, c.message, 0);
        ASSERT_EQ(previous.GetWidth(), 3);
        EXPECT_EQ(previous.GetPixels()[2], 0x01020304u);
    }

    // Any cut and any damaged byte reads or fails with a YException.
    for (size_t length = 0; length < jpeg.size(); length += 7)
    {
        const ByteVector cut(jpeg.begin(), jpeg.begin() + long(length));
        test::BorrowedStream stream(cut);
        // The bitmap is shared by all rounds, so each load also has to cope with whatever the one
        // before left in it.
        LoadTolerantly([&] { bitmap.LoadJPEG(stream); });
    }
    for (size_t at = 0; at < jpeg.size(); ++at)
    {
        ByteVector damaged = jpeg;
        damaged[at] ^= 0x33;
        test::BorrowedStream stream(damaged);
        LoadTolerantly([&] { bitmap.LoadJPEG(stream); });
    }

    // A failing stream's own exception comes through unchanged.
    FailingStream broken(jpeg, 100);
    // The limit has to stay below the size of the encoded file, or the stream would just report
    // its end and never throw.
    ExpectYException([&] { bitmap.LoadJPEG(broken); }, "Stream broke.", kErrorStream);
}

TEST(YBitmapJPEGTest, RefusesHugeFrameBeforeAllocating)
{
    ByteVector jpeg = test::EncodeJpeg(8, 8, Quadrants);
    // Each side fits JPEG's 16-bit size fields, so it is the product, 400,000,000 pixels, that
    // gets the image refused.
    test::PatchJpegSize(jpeg, 20000, 20000);
    test::BorrowedStream stream(jpeg);
    YBitmap bitmap;
    ExpectYException([&] { bitmap.LoadJPEG(stream); }, "Error loading JPEG file - Image is too large", 0);
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
}

// ----- TGA -----

ByteVector TgaHeader(int idLength, int mapType, int imageType, int mapLength, int mapBits, int width, int height,
                     int depth, int descriptor)
{
    // Builds the 18-byte header with 16-bit fields low byte first: a width of 300 becomes 0x2C,
    // 0x01. Map start and image origin are always 0. Bit 0x20 of the descriptor marks rows stored
    // from the top down; without it the first stored row is the bottom one.
    return {uint8_t(idLength), uint8_t(mapType), uint8_t(imageType), 0, 0, uint8_t(mapLength), uint8_t(mapLength >> 8),
            uint8_t(mapBits), 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
            uint8_t(depth), uint8_t(descriptor)};
}

YBitmap LoadTga(const ByteVector& bytes)
{
    // The stream only borrows the bytes, which live until this call returns. Exceptions pass on to
    // the calling test.
    test::BorrowedStream stream(bytes);
    YBitmap bitmap;
    bitmap.LoadTGA(stream);
    return bitmap;
}

TEST(YBitmapTGATest, ConvertsEveryDepth)
{
    struct Case
    {
        const char* name;
        int depth;
        ByteVector pixel;
        uint32_t expected;
    };
    // Pixels are stored blue first. In 16 bits each colour has 5 bits, moved up by 3 without
    // filling the low bits, so 31 becomes 0xF8 and not 0xFF. The top bit gives alpha 0x80 or 0.
    const Case cases[] = {
        {"32 bits", 32, {0x11, 0x22, 0x33, 0x44}, 0x44332211u},
        {"24 bits", 24, {0x11, 0x22, 0x33}, 0xFF332211u},
        {"16 bits, top bit clear", 16, {0xFF, 0x7F}, 0x00F8F8F8u},
        {"16 bits, top bit set", 16, {0xFF, 0xFF}, 0x80F8F8F8u},
        {"16 bits, pure red", 16, {0x00, 0x7C}, 0x00F80000u},
        {"8 bits grey", 8, {0x42}, 0xFF424242u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const bool runLength : {false, true})
        {
            // The 8-bit case is also sent as type 2 or 10, so the conversion has to follow the
            // depth and not the image type.
            ByteVector tga = TgaHeader(0, 0, runLength ? 10 : 2, 0, 0, 2, 1, c.depth, 0x20);
            // The high bit marks a run and the low seven bits hold the count less one. The pixel
            // then follows once, where plain data needs it twice.
            if (runLength)
                tga.push_back(0x81); // a run of two pixels
            test::Append(tga, c.pixel);
            if (!runLength)
                test::Append(tga, c.pixel);
            const YBitmap bitmap = LoadTga(tga);
            ASSERT_EQ(bitmap.GetWidth(), 2);
            EXPECT_EQ(bitmap.GetPixels()[0], c.expected);
            EXPECT_EQ(bitmap.GetPixels()[1], c.expected);
        }
    }
}

TEST(YBitmapTGATest, RowOrderAndImageId)
{
    // Three rows of one pixel each: 1, 2, 3 as stored.
    const ByteVector rows = {1, 2, 3};
    ByteVector topDown = TgaHeader(0, 0, 3, 0, 0, 1, 3, 8, 0x20);
    test::Append(topDown, rows);
    // An ID length of 200 is above 127, so the field must be read as an unsigned byte for the rows
    // to be found.
    ByteVector bottomUp = TgaHeader(200, 0, 3, 0, 0, 1, 3, 8, 0x00);
    test::Append(bottomUp, ByteVector(200, 0xEE)); // image ID, skipped
    test::Append(bottomUp, rows);

    const YBitmap straight = LoadTga(topDown);
    EXPECT_EQ(straight.GetPixels()[0], 0xFF010101u);
    EXPECT_EQ(straight.GetPixels()[2], 0xFF030303u);
    const YBitmap flipped = LoadTga(bottomUp);
    EXPECT_EQ(flipped.GetPixels()[0], 0xFF030303u);
    EXPECT_EQ(flipped.GetPixels()[2], 0xFF010101u); // the first stored row is the bottom row
    // The clip rectangle holds inclusive corners: 1 x 3 pixels end at 0 and 2.
    EXPECT_EQ(flipped.GetClipRect(), (YRect{0, 0, 0, 2}));
}

TEST(YBitmapTGATest, ColourMappedImages)
{
    // Colour map of three 24-bit entries, run-length encoded indices: a run of 3 x index 2, then
    // a raw packet of 2 (1, 0), for a 5 x 1 image.
    ByteVector tga = TgaHeader(0, 1, 9, 3, 24, 5, 1, 8, 0x20);
    test::Append(tga, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90});
    test::Append(tga, {0x82, 2, 0x01, 1, 0});
    YBitmap bitmap = LoadTga(tga);
    ASSERT_TRUE(bitmap.IsPalette());
    // Map entries are stored blue, green, red, and 24-bit ones become opaque; entries past the map
    // are white.
    EXPECT_EQ(bitmap.GetPalette()[0], 0xFF302010u);
    EXPECT_EQ(bitmap.GetPalette()[2], 0xFF908070u);
    EXPECT_EQ(bitmap.GetPalette()[3], 0xFFFFFFFFu);
    const uint8_t expected[5] = {2, 2, 2, 1, 0};
    EXPECT_EQ(std::memcmp(bitmap.GetPaletteIndices(), expected, 5), 0);

    // 32-bit entries are taken as stored; plain indices; bottom-up rows flipped.
    ByteVector plain = TgaHeader(0, 1, 1, 2, 32, 1, 2, 8, 0);
    test::Append(plain, {1, 2, 3, 4, 5, 6, 7, 8});
    test::Append(plain, {0, 1});
    bitmap = LoadTga(plain);
    EXPECT_EQ(bitmap.GetPalette()[1], 0x08070605u);
    // The bottom row is stored first, so index 1, stored last, ends up on top.
    EXPECT_EQ(bitmap.GetPaletteIndices()[0], 1);
    EXPECT_EQ(bitmap.GetPaletteIndices()[1], 0);

    // Entries of an unknown size are skipped, so the indices still come from the right place.
    ByteVector odd = TgaHeader(0, 1, 1, 2, 40, 2, 1, 8, 0x20);
    // Two entries of 40 bits are 2 * 5 = 10 bytes to pass over. The palette then stays white.
    test::Append(odd, ByteVector(10, 0x77));
    test::Append(odd, {1, 0});
    bitmap = LoadTga(odd);
    EXPECT_EQ(bitmap.GetPalette()[0], 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.GetPaletteIndices()[0], 1);
}

TEST(YBitmapTGATest, BadHeadersAndDamagedData)
{
    struct Case
    {
        const char* name;
        ByteVector bytes;
        const char* message;
        // In this table header faults and short reads carry 256, while corrupt image data carries
        // 0.
        int32_t code;
    };
    auto with = [](ByteVector header, const ByteVector& body) {
        test::Append(header, body);
        return header;
    };
    // In "run-length packet missing", 0x80 is a run of one pixel, so the second pixel needs a
    // packet that is not there. In "raw index packet cut", 0x03 announces four indices and two
    // follow. 65535 * 65535 is 4,294,836,225, beyond a signed 32-bit count.
    const Case cases[] = {
        {"no header", ByteVector(17, 0), kTgaNoHeader, 256},
        {"colour map of 257", TgaHeader(0, 1, 1, 257, 24, 1, 1, 8, 0), kTgaBadHeader, 256},
        {"colour map entries of 16 bits", TgaHeader(0, 1, 1, 2, 16, 1, 1, 8, 0), kTgaBadHeader, 256},
        {"too many pixels", TgaHeader(0, 0, 2, 0, 0, 65535, 65535, 32, 0), kTgaBadHeader, 256},
        {"image ID cut", TgaHeader(20, 0, 2, 0, 0, 1, 1, 32, 0), kShortRead, 256},
        {"32-bit pixels cut", with(TgaHeader(0, 0, 2, 0, 0, 2, 1, 32, 0), {1, 2, 3, 4, 5}), kTgaCorrupt, 0},
        {"24-bit pixels cut", with(TgaHeader(0, 0, 2, 0, 0, 2, 1, 24, 0), {1, 2, 3, 4}), kTgaCorrupt, 0},
        {"depth not understood", with(TgaHeader(0, 0, 2, 0, 0, 2, 1, 15, 0), {1, 2, 3, 4}), kTgaCorrupt, 0},
        {"run-length packet missing", with(TgaHeader(0, 0, 10, 0, 0, 2, 1, 24, 0), {0x80, 1, 2, 3}), kShortRead, 256},
        {"raw index packet cut", with(TgaHeader(0, 1, 9, 1, 24, 4, 1, 8, 0), {1, 2, 3, 0x03, 0, 0}), kTgaCorrupt, 0},
        {"plain indices cut", with(TgaHeader(0, 1, 1, 1, 24, 4, 1, 8, 0), {1, 2, 3, 0, 0}), kTgaCorrupt, 0},
        {"colour map cut", with(TgaHeader(0, 1, 1, 2, 24, 1, 1, 8, 0), {1, 2, 3, 4}), kTgaCorrupt, 0},
        {"run-length colour map cut", with(TgaHeader(0, 1, 9, 2, 24, 1, 1, 8, 0), {1, 2, 3, 4}), kShortRead, 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::BorrowedStream stream(c.bytes);
        YBitmap bitmap;
        ExpectYException([&] { bitmap.LoadTGA(stream); }, c.message, c.code);
    }

    // Width 0 gives an empty bitmap without reading pixels.
    const YBitmap empty = LoadTga(TgaHeader(0, 0, 2, 0, 0, 0, 5, 32, 0));
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetPixels(), nullptr);

    // A run that goes past the last pixel is cut at it.
    ByteVector overrun = TgaHeader(0, 0, 10, 0, 0, 2, 1, 8, 0x20);
    // 0xFF announces 127 + 1 = 128 pixels for an image of two.
    test::Append(overrun, {0xFF, 0x09});
    const YBitmap cut = LoadTga(overrun);
    EXPECT_EQ(cut.GetPixels()[1], 0xFF090909u);

    // Damaged bytes of a run-length image read or fail cleanly.
    ByteVector image = TgaHeader(0, 0, 10, 0, 0, 4, 4, 24, 0);
    // The packets cover 4 + 4 + 8 = 16 pixels, exactly 4 x 4, and the last run crosses from one
    // row into the next.
    test::Append(image, {0x83, 1, 2, 3, 0x03, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x87, 9, 9, 9});
    for (size_t at = 0; at < image.size(); ++at)
        for (const uint8_t flip : {0x80, 0x0F, 0xFF})
        {
            ByteVector damaged = image;
            // On a packet's first byte, 0x80 swaps run and raw, 0x0F changes the count and 0xFF
            // does both. The same masks also hit the header fields.
            damaged[at] ^= flip;
            test::BorrowedStream stream(damaged);
            YBitmap bitmap;
            LoadTolerantly([&] { bitmap.LoadTGA(stream); });
        }
}

TEST(YBitmapTGATest, LoadsFromResource)
{
    ByteVector tga = TgaHeader(3, 0, 2, 0, 0, 1, 1, 24, 0x20);
    test::Append(tga, {'i', 'd', '!', 0x10, 0x20, 0x30});
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        const ByteVector stored = compressed ? test::Deflate(tga.data(), tga.size()) : tga;
        // The entry is given the stored length, which is the deflated one when compressed. The
        // vector stays alive until loading is done.
        YResourceEntry entry(YString("image.tga"), stored.data(), int64_t(stored.size()), compressed, nullptr);
        YBitmap bitmap;
        bitmap.LoadTGAResource(entry);
        ASSERT_EQ(bitmap.GetWidth(), 1);
        EXPECT_EQ(bitmap.GetPixels()[0], 0xFF302010u);
    }
}

} // namespace
} // namespace bitmap_image_files_test
} // namespace corvale
