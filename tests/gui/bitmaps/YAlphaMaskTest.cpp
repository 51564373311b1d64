/*
 * Builds small mask streams in memory, loads them into alpha masks and checks the resulting
 * coverage bytes, colours and sizes. A stream is assembled from a header and one coverage byte per
 * pixel, optionally deflated, then handed to LoadCompressed, whose last argument says whether
 * deflated data is accepted. The expected values are small enough to work out by hand, row by row
 * from the top left.
 */
#include "core/YException.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace
{

// Lays out a 20-byte header, four bytes of magic and four 32-bit words of which the last two are
// zero, followed by the coverage. Nothing checks that the coverage matches width times height, so
// tests can build broken streams too.
std::vector<uint8_t> MaskStream(int32_t width, int32_t height, const std::vector<uint8_t>& coverage,
                                const char* magic = "MASK")
{
    std::vector<uint8_t> bytes(magic, magic + 4);
    // Words go out lowest byte first. The unsigned cast lets a negative size through as its bit
    // pattern: -1 becomes four bytes of 0xFF.
    for (int32_t word : {width, height, 0, 0})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(uint32_t(word) >> shift));
    bytes.insert(bytes.end(), coverage.begin(), coverage.end());
    return bytes;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes)
{
    YMemoryStream target;
    {
        // The deflater writes into target, so it is finished, terminated and destroyed before the
        // bytes are copied out.
        YZlibStream deflating;
        deflating.Init(&target, true, YZlibStream::kBestQuality);
        deflating.Write(bytes.data(), int64_t(bytes.size()));
        deflating.Finish();
        deflating.Terminate();
    }
    return std::vector<uint8_t>(target.GetData(), target.GetData() + target.GetSize());
}

void LoadPlain(YAlphaMask& mask, const std::vector<uint8_t>& bytes)
{
    mask.LoadCompressed(bytes.data(), int32_t(bytes.size()), false);
}

TEST(YAlphaMaskTest, ColoredBitmapScalesAlphaAndIsCachedPerColour)
{
    YAlphaMask mask;
    LoadPlain(mask, MaskStream(3, 1, {0, 128, 255}));
    YBitmap* opaque = mask.GetColoredBitmap(0xFF102030u);
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->GetPixels()[0], 0x00102030u);
    EXPECT_EQ(opaque->GetPixels()[1], 0x80102030u);
    EXPECT_EQ(opaque->GetPixels()[2], 0xFF102030u);
    // The same colour again must return the same bitmap, not an equal copy.
    EXPECT_EQ(mask.GetColoredBitmap(0xFF102030u), opaque);
    YBitmap* half = mask.GetColoredBitmap(0x80102030u);
    // At full coverage the colour's own alpha remains: 255 with 0x80 gives 128.
    EXPECT_EQ(half->GetPixels()[2] >> 24, 128u);
}

TEST(YAlphaMaskTest, StreamFormLoadsPlainAndDeflatedData)
{
    const auto plain = MaskStream(2, 2, {1, 2, 3, 4});
    YAlphaMask mask;
    mask.LoadCompressed(plain.data(), int32_t(plain.size()), true); // not deflated: read as it is
    ASSERT_EQ(mask.GetWidth(), 2);
    EXPECT_EQ(mask.GetCoverage()[3], 4);
    // The right and bottom edges are inclusive, so a 2 x 2 mask ends at 1, 1.
    EXPECT_EQ(mask.GetClipRect(), (YRect{0, 0, 1, 1}));

    // Loaded into the same mask, so the 2 x 2 content must be replaced.
    const auto deflated = Deflate(MaskStream(1, 3, {9, 8, 7}));
    mask.LoadCompressed(deflated.data(), int32_t(deflated.size()), true);
    ASSERT_EQ(mask.GetHeight(), 3);
    EXPECT_EQ(mask.GetCoverage()[2], 7);
}

TEST(YAlphaMaskTest, BadStreamsRaiseAndKeepTheOldMask)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const char* kInvalid = "Alphamask stream content is invalid.";
    const char* kShort = "Could not read the required data from stream.";
    // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so the size check must not rely on a
    // 32-bit product. The short coverage case promises 16 bytes and brings 3.
    const Case cases[] = {
        {"three bytes", {'M', 'A', 'S'}, kShort},
        {"other magic", MaskStream(1, 1, {0}, "MASQ"), kInvalid},
        {"zero width", MaskStream(0, 5, {}), kInvalid},
        {"negative height", MaskStream(4, -1, {}), kInvalid},
        {"too many pixels", MaskStream(65536, 65536, {1, 2, 3}), kInvalid},
        {"short coverage", MaskStream(4, 4, {1, 2, 3}), kShort},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YAlphaMask mask;
        // A valid mask goes in first, so that the checks after the exception can tell whether the
        // failed load touched it.
        LoadPlain(mask, MaskStream(2, 1, {5, 6}));
        try
        {
            mask.LoadCompressed(c.bytes.data(), int32_t(c.bytes.size()), true);
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetMessage(), c.message);
        }
        ASSERT_EQ(mask.GetWidth(), 2);
        EXPECT_EQ(mask.GetCoverage()[1], 6);
    }
}

TEST(YAlphaMaskTest, EnlargingWithNearestFilterSamplesBilinearly)
{
    YAlphaMask mask;
    LoadPlain(mask, MaskStream(2, 1, {0, 255}));
    mask.Resize(2, 1, 0); // same size: nothing
    EXPECT_EQ(mask.GetCoverage()[1], 255);
    YAlphaMask tall;
    // Both rows are alike, so checking the first is enough.
    LoadPlain(tall, MaskStream(2, 2, {0, 255, 0, 255}));
    tall.Resize(4, 2, 0);
    ASSERT_EQ(tall.GetWidth(), 4);
    const uint8_t* row = tall.GetCoverage();
    EXPECT_EQ(row[0], 0);
    EXPECT_GT(row[1], 0); // a nearest filter would give 0 or 255 only
    EXPECT_LT(row[1], 255);
    EXPECT_EQ(row[3], 255);
    EXPECT_TRUE(tall.IsChanged());
}

TEST(YAlphaMaskTest, AddMaskSaturatesAndClips)
{
    YAlphaMask target;
    LoadPlain(target, MaskStream(3, 1, {200, 0, 0}));
    YAlphaMask source;
    LoadPlain(source, MaskStream(2, 1, {255, 128}));
    // Column -1 is cut off, and 200 + 128 = 328 saturates to 255. The source is used up after that
    // pixel, so pixel 1 stays 0.
    target.AddMask(YRect{-1, 0, 5, 0}, source, YPoint{0, 0}, 255, false);
    // Clipping moves the source origin to 1: pixel 0 gets 128.
    EXPECT_EQ(target.GetCoverage()[0], 255);
    EXPECT_EQ(target.GetCoverage()[1], 0);
    target.AddMask(YRect{1, 0, 2, 0}, source, YPoint{0, 0}, 127, true);
    EXPECT_EQ(target.GetCoverage()[1], 0); // inverted 255 adds nothing
    // Coverage 128 inverts to 127; at strength 127 this adds 16256 >> 8 = 63 to a pixel that was
    // 0.
    EXPECT_EQ(target.GetCoverage()[2], (127 * 128) >> 8);
}

TEST(YAlphaMaskTest, QuarterTurnsMoveTheFirstPixel)
{
    YAlphaMask mask;
    LoadPlain(mask, MaskStream(3, 2, {1, 2, 3, 4, 5, 6}));
    YAlphaMask left;
    // The rows 1 2 3 and 4 5 6 become 3 6, 2 5 and 1 4.
    mask.RotateLeftInto(left);
    ASSERT_EQ(left.GetWidth(), 2);
    ASSERT_EQ(left.GetHeight(), 3);
    EXPECT_EQ(left.GetCoverage()[4], 1); // (0, 2): bottom-left
    EXPECT_EQ(left.GetCoverage()[0], 3);
    YAlphaMask right;
    // Turned right, the rows are 4 1, 5 2 and 6 3.
    mask.RotateRightInto(right);
    EXPECT_EQ(right.GetCoverage()[1], 1); // (1, 0): top-right
    EXPECT_EQ(right.GetCoverage()[4], 6);
}

} // namespace
} // namespace corvale
