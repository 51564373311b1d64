#include "gui/YBitmap.h"

#include "core/YException.h"
#include "gui/YImageTestSupport.h"
#include "io/YStreamTestHelpers.h"
#include "io/streams/YZlibStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace corvale
{
namespace
{

using test::ByteVector;
using test::ExpectYException;

constexpr const char* kCorrupt = "YIMG file is corrupt.";
constexpr const char* kUnknownType = "Unknown YIMG file type. Please update the software.";
constexpr const char* kShortRead = "Could not read the required data from stream.";

std::vector<uint32_t> PatternPixels(int32_t width, int32_t height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<uint32_t>(k * 0x01030507u + 0x80402010u);
    return pixels;
}

ByteVector Type0Image(int32_t width, int32_t height, const std::vector<uint32_t>& pixels)
{
    const ByteVector packed = test::Deflate(pixels.data(), pixels.size() * 4);
    ByteVector image = test::YimgHeader(width, height, 0, 0, int32_t(packed.size()), 0);
    test::Append(image, packed);
    return image;
}

// Solid blocks of colour decode almost exactly at quality 100.
uint32_t BlockColour(int x, int y)
{
    return ((x / 8 + y / 8) % 2) != 0 ? 0x2060A0 : 0xE0C040;
}

// Stored alpha plane for frames of frameRows rows: each byte of a later frame relative to the
// same place in the first frame.
ByteVector EncodeAlphaFrames(const std::vector<uint8_t>& alpha, int32_t frameRows, int32_t width)
{
    ByteVector stored(alpha.begin(), alpha.end());
    const size_t framePixels = size_t(frameRows) * width;
    if (frameRows > 0 && framePixels < alpha.size())
        for (size_t i = framePixels; i < alpha.size(); ++i)
            stored[i] = uint8_t(alpha[i] - alpha[i % framePixels] + 128);
    return stored;
}

ByteVector Type2Image(int32_t width, int32_t height, int32_t frameRows, const std::vector<uint8_t>& alpha,
                      const ByteVector& extraColourBytes = {})
{
    ByteVector jpeg = test::EncodeJpeg(width, height, BlockColour);
    test::Append(jpeg, extraColourBytes);
    const ByteVector stored = EncodeAlphaFrames(alpha, frameRows, width);
    const ByteVector packed = test::Deflate(stored.data(), stored.size());
    ByteVector image = test::YimgHeader(width, height, frameRows, 2, int32_t(jpeg.size()), int32_t(packed.size()));
    test::Append(image, jpeg);
    test::Append(image, packed);
    return image;
}

void ExpectNearColour(uint32_t got, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), tolerance);
}

TEST(YBitmapYIMGTest, Type0ReadsRawPixels)
{
    const std::vector<uint32_t> pixels = PatternPixels(5, 3);
    const ByteVector image = Type0Image(5, 3, pixels);
    test::BorrowedStream stream(image);
    YBitmap bitmap;
    bitmap.LoadYIMG(stream);
    ASSERT_EQ(bitmap.GetWidth(), 5);
    ASSERT_EQ(bitmap.GetHeight(), 3);
    EXPECT_EQ(std::vector<uint32_t>(bitmap.GetPixels(), bitmap.GetPixels() + 15), pixels);
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{0, 0, 4, 2}));
    EXPECT_TRUE(bitmap.IsChanged());
}

TEST(YBitmapYIMGTest, HeaderChecksRejectBadSizesAndTypesWithoutTouchingBitmap)
{
    struct Case
    {
        const char* name;
        ByteVector image;
        const char* message;
        int32_t code;
    };
    ByteVector badMagic = test::YimgHeader(1, 1, 0, 0, 0, 0);
    badMagic[0] = 'X';
    const ByteVector jpeg8 = test::EncodeJpeg(8, 8, BlockColour);
    const auto withJpeg = [](ByteVector header, int width, int height) {
        test::Append(header, test::EncodeJpeg(width, height, BlockColour));
        return header;
    };
    const Case cases[] = {
        {"bad magic", badMagic, kCorrupt, 0},
        {"width above 262144", test::YimgHeader(262145, 1, 0, 0, 0, 0), kCorrupt, 0},
        {"negative height", test::YimgHeader(1, -1, 0, 0, 0, 0), kCorrupt, 0},
        // Within the side limit, but 64 GiB of pixels: refused before allocating.
        {"too many pixels", test::YimgHeader(262144, 262144, 0, 0, 0, 0), kCorrupt, 0},
        {"unknown type", test::YimgHeader(2, 2, 0, 3, 0, 0), kUnknownType, 0},
        {"negative colour size", test::YimgHeader(2, 2, 0, 2, -5, 10), kCorrupt, 0},
        // A JPEG picture must have the header's size.
        {"type 1 picture of another size", withJpeg(test::YimgHeader(16, 8, 0, 1, 0, 0), 8, 8), kCorrupt, 0},
        {"type 2 picture of another size", withJpeg(test::YimgHeader(8, 16, 0, 2, int32_t(jpeg8.size()), 0), 8, 8),
         kCorrupt, 0},
        {"short header", ByteVector(35, 'Y'), kShortRead, 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YBitmap bitmap(2, 1);
        bitmap.GetPixels()[1] = 0x12345678;
        test::BorrowedStream stream(c.image);
        ExpectYException([&] { bitmap.LoadYIMG(stream); }, c.message, c.code);
        ASSERT_EQ(bitmap.GetWidth(), 2);
        EXPECT_EQ(bitmap.GetPixels()[1], 0x12345678u);
    }
}

TEST(YBitmapYIMGTest, Width262144WithHeightZeroGivesEmptyBitmap)
{
    const ByteVector image = test::YimgHeader(262144, 0, 0, 0, 0, 0);
    test::BorrowedStream stream(image);
    YBitmap bitmap(3, 3);
    bitmap.LoadYIMG(stream);
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.GetHeight(), 0);
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
}

TEST(YBitmapYIMGTest, ShortOrBrokenPayloadRaises)
{
    // Inflates to one pixel fewer than the header promises.
    const std::vector<uint32_t> pixels = PatternPixels(4, 4);
    const ByteVector packed = test::Deflate(pixels.data(), (pixels.size() - 1) * 4);
    ByteVector shortImage = test::YimgHeader(4, 4, 0, 0, int32_t(packed.size()), 0);
    test::Append(shortImage, packed);
    YBitmap bitmap;
    test::BorrowedStream shortStream(shortImage);
    ExpectYException([&] { bitmap.LoadYIMG(shortStream); }, kShortRead, 256);

    // Every truncation and every single corrupted byte of small images ends in a YException or
    // a loaded bitmap, never in a fault. Only the zlib checksum at the very end may be missing
    // without notice, with the end-of-block code before it: the pixels are complete by then.
    std::vector<uint8_t> alpha(8 * 16);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = uint8_t(i * 7);
    const ByteVector images[] = {Type0Image(4, 4, pixels), Type2Image(8, 16, 8, alpha)};
    for (const ByteVector& image : images)
    {
        for (size_t length = 0; length < image.size(); ++length)
        {
            SCOPED_TRACE(length);
            const ByteVector cut(image.begin(), image.begin() + long(length));
            test::BorrowedStream stream(cut);
            YBitmap target;
            bool thrown = false;
            try
            {
                target.LoadYIMG(stream);
            }
            catch (const YException&)
            {
                thrown = true;
            }
            EXPECT_TRUE(thrown || length + 8 >= image.size());
        }
        for (size_t at = 0; at < image.size(); ++at)
        {
            ByteVector damaged = image;
            damaged[at] ^= 0x5A;
            test::BorrowedStream stream(damaged);
            YBitmap target;
            try
            {
                target.LoadYIMG(stream);
            }
            catch (const YException&)
            {
            }

        }
    }
}

TEST(YBitmapYIMGTest, Type1IsOpaqueJpeg)
{
    ByteVector image = test::YimgHeader(16, 8, 0, 1, 0, 0);
    test::Append(image, test::EncodeJpeg(16, 8, BlockColour));
    test::BorrowedStream stream(image);
    YBitmap bitmap;
    bitmap.LoadYIMG(stream);
    ASSERT_EQ(bitmap.GetWidth(), 16);
    ASSERT_EQ(bitmap.GetHeight(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const uint32_t pixel = bitmap.GetPixels()[y * 16 + x];
            EXPECT_EQ(pixel >> 24, 0xFFu);
            ExpectNearColour(pixel, BlockColour(x, y), 6);
        }
}

TEST(YBitmapYIMGTest, Type2AlphaFramesAreRelativeToFirstFrame)
{
    // Three square frames of 8 x 8 stacked vertically: the first pixel of the third frame is
    // stored relative to pixel 0, not to the first pixel of the second frame.
    const int32_t width = 8;
    const int32_t height = 24;
    std::vector<uint8_t> alpha(size_t(width) * height);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = uint8_t(i * 37 + 11);
    alpha[0] = 200;
    alpha[64] = 10;
    alpha[128] = 77;

    struct Case
    {
        const char* name;
        int32_t frameRows;
    };
    const Case cases[] = {{"square frames", 8}, {"no delta coding", 0}, {"one frame covers all", 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ByteVector image = Type2Image(width, height, c.frameRows, alpha);
        test::BorrowedStream stream(image);
        YBitmap bitmap;
        bitmap.LoadYIMG(stream);
        ASSERT_EQ(bitmap.GetWidth(), width);
        ASSERT_EQ(bitmap.GetHeight(), height);
        for (size_t i = 0; i < alpha.size(); ++i)
            ASSERT_EQ(bitmap.GetPixels()[i] >> 24, alpha[i]) << i;
        ExpectNearColour(bitmap.GetPixels()[0], BlockColour(0, 0), 6);
    }

    // A stored plane with the frame rows 0 is taken as it is, even if it looks delta coded.
    const ByteVector stored = EncodeAlphaFrames(alpha, 8, width);
    const ByteVector image = Type2Image(width, height, 0, std::vector<uint8_t>(stored.begin(), stored.end()));
    test::BorrowedStream stream(image);
    YBitmap bitmap;
    bitmap.LoadYIMG(stream);
    EXPECT_EQ(bitmap.GetPixels()[128] >> 24, stored[128]);
}

TEST(YBitmapYIMGTest, Type2AlphaStartsAfterWholeColourPart)
{
    // Bytes after the JPEG's end marker but inside the colour part do not shift the alpha plane.
    std::vector<uint8_t> alpha(8 * 8, 0);
    alpha[5] = 99;
    const ByteVector image = Type2Image(8, 8, 0, alpha, ByteVector(5000, 0xAB));
    test::BorrowedStream stream(image);
    YBitmap bitmap;
    bitmap.LoadYIMG(stream);
    EXPECT_EQ(bitmap.GetPixels()[5] >> 24, 99u);
    EXPECT_EQ(bitmap.GetPixels()[6] >> 24, 0u);
}

TEST(YBitmapYIMGTest, ReadYIMGHeaderMeasuresWithoutPixels)
{
    const std::vector<uint32_t> pixels = PatternPixels(6, 2);
    const ByteVector image = Type0Image(6, 2, pixels);
    YBitmap bitmap;
    {
        test::BorrowedStream stream(image);
        ReadYIMGHeader(bitmap, stream);
    }
    EXPECT_EQ(bitmap.GetWidth(), 6);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{0, 0, -1, -1})); // nothing can be drawn into it yet
    YRect rect{0, 0, 5, 1};
    const uint8_t colour[4] = {1, 2, 3, 4};
    bitmap.FillRectCopy(rect, colour);
    bitmap.Fill(0);

    // Loading the measured bitmap afterwards gives it its pixels.
    test::BorrowedStream stream(image);
    bitmap.LoadYIMG(stream);
    ASSERT_NE(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.GetPixels()[11], pixels[11]);

    // Measuring a bitmap that holds pixels of another size drops them.
    YBitmap loaded(3, 3);
    test::BorrowedStream again(image);
    ReadYIMGHeader(loaded, again);
    EXPECT_EQ(loaded.GetWidth(), 6);
    EXPECT_EQ(loaded.GetPixels(), nullptr);

    ByteVector bad = test::YimgHeader(262145, 1, 0, 0, 0, 0);
    test::BorrowedStream badStream(bad);
    ExpectYException([&] { ReadYIMGHeader(bitmap, badStream); }, kCorrupt, 0);
}

TEST(YBitmapYIMGTest, ReadAlphaPlaneHandlesPartialLastFrame)
{
    // Frames of 2 rows over 5 rows: the last frame is one row.
    const int32_t width = 3000; // several 4096-byte chunks
    const int32_t height = 5;
    std::vector<uint8_t> alpha(size_t(width) * height);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = uint8_t((i * 13) ^ (i >> 5));
    const ByteVector stored = EncodeAlphaFrames(alpha, 2, width);
    const ByteVector packed = test::Deflate(stored.data(), stored.size());
    YBitmap bitmap(width, height);
    bitmap.Fill(0x00123456);
    test::BorrowedStream raw(packed);
    YZlibStream inflater;
    inflater.Init(&raw, false, 100);
    bitmap.ReadAlphaPlane(2, inflater);
    for (size_t i = 0; i < alpha.size(); ++i)
        ASSERT_EQ(bitmap.GetPixels()[i], (uint32_t(alpha[i]) << 24) | 0x123456u) << i;

    // Too few bytes for the plane.
    const ByteVector shortPacked = test::Deflate(stored.data(), stored.size() - 1);
    test::BorrowedStream shortRaw(shortPacked);
    YZlibStream shortInflater;
    shortInflater.Init(&shortRaw, false, 100);
    ExpectYException([&] { bitmap.ReadAlphaPlane(2, shortInflater); }, kShortRead, 256);
}

TEST(YBitmapYIMGTest, DecodeRowDeltasCodesEachFrameAgainstThePrevious)
{
    // Two-row frames of width 2 over 6 rows; every byte of a later frame is stored as
    // (value - value two rows above + 128) modulo 256.
    const int32_t width = 2;
    const int32_t height = 6;
    std::vector<uint32_t> original(size_t(width) * height);
    for (size_t k = 0; k < original.size(); ++k)
        original[k] = uint32_t(k * 0x3B2917A5u + 0x01FF80FEu);
    YBitmap bitmap(width, height);
    const size_t distance = size_t(2) * width;
    for (size_t k = 0; k < original.size(); ++k)
    {
        uint32_t stored = original[k];
        if (k >= distance)
        {
            stored = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                const uint32_t a = (original[k] >> shift) & 0xFF;
                const uint32_t b = (original[k - distance] >> shift) & 0xFF;
                stored |= ((a - b + 128) & 0xFF) << shift;
            }
        }
        bitmap.GetPixels()[k] = stored;
    }
    bitmap.DecodeRowDeltas(2);
    for (size_t k = 0; k < original.size(); ++k)
        EXPECT_EQ(bitmap.GetPixels()[k], original[k]) << k;

    // Frames as tall as the bitmap: nothing is coded.
    YBitmap whole(2, 2);
    whole.GetPixels()[3] = 0x01020304;
    whole.DecodeRowDeltas(2);
    EXPECT_EQ(whole.GetPixels()[3], 0x01020304u);

    // A palette bitmap is expanded first.
    YBitmap indexed;
    indexed.SetSizePalette(1, 2);
    indexed.GetPalette()[0] = 0x80808080;
    indexed.GetPalette()[1] = 0x01020304;
    indexed.GetPaletteIndices()[1] = 1;
    indexed.DecodeRowDeltas(1);
    ASSERT_FALSE(indexed.IsPalette());
    EXPECT_EQ(indexed.GetPixels()[0], 0x80808080u);
    EXPECT_EQ(indexed.GetPixels()[1], 0x01020304u); // + 0x80 per byte, minus 128
}

} // namespace
} // namespace corvale
