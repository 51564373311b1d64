#include "gui/YBitmap.h"

#include "core/YException.h"
#include "gui/YImageTestSupport.h"
#include "io/YStreamTestHelpers.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Small files whose headers claim huge images within the pixel limit (mostly 16,384 x 16,384
// pixels, 1 GiB) but whose data delivers next to nothing: every reader fails with its own message
// without taking memory for the claim, and the bitmap holds nothing of the failed image.

namespace corvale
{
namespace
{

using test::ByteVector;

constexpr int32_t kClaimedSide = 16384;
// Far above what the data of these files can fill, far below the 1 GiB they claim.
constexpr size_t kLargestAllowedBytes = 16 * 1024 * 1024;

uint32_t Grey(int, int)
{
    return 0x808080;
}

ByteVector TgaHeader(int mapType, int imageType, int mapLength, int depth)
{
    return {0, uint8_t(mapType), uint8_t(imageType), 0, 0, uint8_t(mapLength), uint8_t(mapLength >> 8),
            uint8_t(mapType != 0 ? 24 : 0), 0, 0, 0, 0, 0, 0x40, 0, 0x40, uint8_t(depth), 0x20};
}

ByteVector With(ByteVector bytes, const ByteVector& more)
{
    test::Append(bytes, more);
    return bytes;
}

enum class Reader
{
    kYimg,
    kPng,
    kJpeg,
    kTga,
};

struct Claim
{
    const char* name;
    ByteVector bytes;
    Reader reader;
    const char* message;
    int32_t code;
    bool keepsPrevious; // the YIMG and JPEG readers leave the bitmap as it was, the others empty
    bool sizeKnown = true;
    size_t largestAllowedBytes = kLargestAllowedBytes;
};

std::vector<Claim> Claims()
{
    ByteVector png = test::EncodePng(test::PngFixture{1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {{1, 2, 3, 4}}});
    test::PatchPngSize(png, kClaimedSide, kClaimedSide);
    ByteVector baseline = test::EncodeJpeg(8, 8, Grey);
    test::PatchJpegSize(baseline, kClaimedSide, kClaimedSide);
    ByteVector progressive = test::EncodeJpeg(8, 8, Grey, false, 90, true);
    test::PatchJpegSize(progressive, kClaimedSide, kClaimedSide);
    // One megabyte of zero pixels deflates to about a kilobyte: far short of the claim.
    const std::vector<uint8_t> zeros(1024 * 1024);
    const ByteVector zlibPixels = test::Deflate(zeros.data(), zeros.size());

    // An arithmetic-coded scan that meets a marker goes on with zeros to the image's end: 123 bytes
    // whose header claims 55,816 x 4,120 pixels (920 MB) fill no more than the floor of 16 MB that
    // any picture of 4 M pixels may fill (the storage doubling as it grows) before they are refused
    // as damaged; a YIMG header of another size than its picture's is refused before any decoding.
    ByteVector arithmetic = test::EncodeJpeg(16, 16, Grey, true, 90, false, true);
    test::PatchJpegSize(arithmetic, 55816, 4120);
    const size_t arithmeticLargest = size_t(40) << 20;

    const char* shortRead = "Could not read the required data from stream.";
    const char* tgaCorrupt = "TGA image file is corrupt.";
    const char* jpegEndedEarly = "Error loading JPEG file - Corrupt JPEG data: premature end of data segment";
    return {
        {"YIMG zlib pixels", With(test::YimgHeader(kClaimedSide, kClaimedSide, 0, 0, int32_t(zlibPixels.size()), 0), zlibPixels),
         Reader::kYimg, shortRead, 256, true},
        {"YIMG JPEG", With(test::YimgHeader(kClaimedSide, kClaimedSide, 0, 1, 0, 0), baseline), Reader::kYimg,
         jpegEndedEarly, 0, true},
        {"PNG", png, Reader::kPng, "Error loading a PNG file.", 0, false},
        {"baseline JPEG", baseline, Reader::kJpeg, jpegEndedEarly, 0, true},
        {"progressive JPEG", progressive, Reader::kJpeg, "Error loading JPEG file - Backing store not supported", 0, true},
        {"arithmetic JPEG", arithmetic, Reader::kJpeg, jpegEndedEarly, 0, true, true, arithmeticLargest},
        {"arithmetic JPEG, stream size unknown", arithmetic, Reader::kJpeg, jpegEndedEarly, 0, true, false,
         arithmeticLargest},
        {"YIMG arithmetic JPEG", With(test::YimgHeader(55816, 4120, 0, 1, 0, 0), arithmetic), Reader::kYimg,
         jpegEndedEarly, 0, true, true, arithmeticLargest},
        {"YIMG arithmetic JPEG of another size", With(test::YimgHeader(16, 16, 0, 1, 0, 0), arithmetic),
         Reader::kYimg, "YIMG file is corrupt.", 0, true},
        {"TGA plain pixels", With(TgaHeader(0, 2, 0, 32), {1, 2, 3, 4}), Reader::kTga, tgaCorrupt, 0, false},
        {"TGA plain pixels, stream size unknown", With(TgaHeader(0, 2, 0, 32), ByteVector(5000, 7)), Reader::kTga,
         tgaCorrupt, 0, false, false},
        {"TGA plain indices", With(TgaHeader(1, 1, 1, 8), {1, 2, 3, 0}), Reader::kTga, tgaCorrupt, 0, false},
        {"TGA run-length pixels", With(TgaHeader(0, 10, 0, 24), {0xFF, 1, 2, 3}), Reader::kTga, shortRead, 256, false},
        {"TGA run-length indices", With(TgaHeader(1, 9, 1, 8), {1, 2, 3, 0xFF, 0}), Reader::kTga, shortRead, 256,
         false},
    };
}

void Load(YBitmap& bitmap, Reader reader, YStream& stream)
{
    switch (reader)
    {
    case Reader::kYimg:
        bitmap.LoadYIMG(stream);
        break;
    case Reader::kPng:
        bitmap.ReadPNG(stream);
        break;
    case Reader::kJpeg:
        bitmap.LoadJPEG(stream);
        break;
    case Reader::kTga:
        bitmap.LoadTGA(stream);
        break;
    }
}

TEST(YBitmapHugeClaimsTest, TinyFilesClaimingHugeImagesFailWithoutTakingTheMemory)
{
    for (const Claim& claim : Claims())
    {
        SCOPED_TRACE(claim.name);
        YBitmap bitmap(3, 2);
        bitmap.GetPixels()[5] = 0x11223344;
        test::BorrowedStream known(claim.bytes);
        test::ByteSourceStream unknown(claim.bytes);
        YStream& stream = claim.sizeKnown ? static_cast<YStream&>(known) : static_cast<YStream&>(unknown);
        size_t largest = 0;
        {
            // Counts the allocations of this thread while the reader runs.
            test::YRealtimeChecker allocations;
            test::ExpectYException([&] { Load(bitmap, claim.reader, stream); }, claim.message, claim.code);
            largest = allocations.GetLargestAllocationBytes();
        }
        EXPECT_LT(largest, claim.largestAllowedBytes);
        if (claim.keepsPrevious)
        {
            ASSERT_EQ(bitmap.GetWidth(), 3);
            ASSERT_EQ(bitmap.GetHeight(), 2);
            EXPECT_EQ(bitmap.GetPixels()[5], 0x11223344u);
        }
        else
        {
            EXPECT_TRUE(bitmap.IsEmpty());
            EXPECT_EQ(bitmap.GetPixels(), nullptr);
        }
    }
}

// The data of a claimed image that does arrive is read: storage grows with it, and a whole image
// of the claimed size still loads.
TEST(YBitmapHugeClaimsTest, StorageGrowsWithTheRowsThatArrive)
{
    // 300 x 250 pixels of 32 bits stored bottom-up: the storage grows several times, then the
    // rows are flipped.
    ByteVector tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x01, 0xFA, 0x00, 32, 0};
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 300; ++x)
        {
            tga.push_back(uint8_t(x));
            tga.push_back(uint8_t(y));
            tga.push_back(uint8_t(x ^ y));
            tga.push_back(0xFF);
        }
    for (const bool sizeKnown : {true, false})
    {
        SCOPED_TRACE(sizeKnown);
        test::BorrowedStream known(tga);
        test::ByteSourceStream unknown(tga);
        YBitmap bitmap;
        bitmap.LoadTGA(sizeKnown ? static_cast<YStream&>(known) : static_cast<YStream&>(unknown));
        ASSERT_EQ(bitmap.GetWidth(), 300);
        ASSERT_EQ(bitmap.GetHeight(), 250);
        // Stored row 0 is the bottom row.
        EXPECT_EQ(bitmap.GetPixels()[249 * 300 + 5], 0xFF050005u);
        EXPECT_EQ(bitmap.GetPixels()[299], 0xFFD2F92Bu);
    }
}

// Interlaced rows arrive pass by pass: the storage grows during the first passes and later
// passes merge into the rows already there.
TEST(YBitmapHugeClaimsTest, InterlacedRowsSurviveGrowth)
{
    test::PngFixture fixture;
    fixture.width = 160;
    fixture.height = 200;
    fixture.interlaced = true;
    for (int y = 0; y < fixture.height; ++y)
    {
        ByteVector row;
        for (int x = 0; x < fixture.width; ++x)
            for (const int channel : {x, y, x + y, 255 - x})
                row.push_back(uint8_t(channel));
        fixture.rows.push_back(row);
    }
    const ByteVector png = test::EncodePng(fixture);
    test::BorrowedStream stream(png);
    YBitmap bitmap;
    bitmap.ReadPNG(stream);
    ASSERT_EQ(bitmap.GetWidth(), 160);
    ASSERT_EQ(bitmap.GetHeight(), 200);
    for (const int y : {0, 1, 7, 8, 99, 199})
        for (const int x : {0, 3, 159})
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const uint32_t expected = uint32_t(uint8_t(255 - x)) << 24 | uint32_t(uint8_t(x)) << 16 |
                                      uint32_t(uint8_t(y)) << 8 | uint8_t(x + y);
            EXPECT_EQ(bitmap.GetPixels()[y * 160 + x], expected);
        }
}

// libpng and libjpeg report damaged data through our handlers, never on the console.
TEST(YBitmapHugeClaimsTest, LibraryMessagesStayOffTheConsole)
{
    ByteVector png = test::EncodePng(test::PngFixture{1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {{1, 2, 3, 4}}});
    png[29] ^= 0xFF; // header checksum
    ByteVector jpeg = test::EncodeJpeg(16, 16, Grey);
    for (size_t at = 100; at < jpeg.size() - 2; at += 3)
        jpeg[at] ^= 0x24;

    testing::internal::CaptureStderr();
    YBitmap bitmap;
    for (const ByteVector* bytes : {&png, &jpeg})
    {
        test::BorrowedStream stream(*bytes);
        try
        {
            if (bytes == &png)
                bitmap.ReadPNG(stream);
            else
                bitmap.LoadJPEG(stream);
        }
        catch (const YException&)
        {
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace corvale
