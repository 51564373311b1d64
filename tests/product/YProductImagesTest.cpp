#include "product/YProductImages.h"

#include "core/YException.h"
#include "gui/bitmaps/YBitmapSet.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace corvale
{

namespace YProductImagesTestNames
{

struct ExpectedImage
{
    const char* name;
    int32_t width;
    int32_t height;
    int32_t storage;
};

// The names the descriptor and the skin editor use, with their sizes and storage kinds.
constexpr ExpectedImage kExpected[] = {
    {"A", 46, 92, 0},           {"B", 46, 92, 0},          {"copy", 90, 92, 0},
    {"FADER", 195, 102, 0},     {"FADERorez", 104, 52, 0}, {"GREEN_plugin", 2048, 1160, 1},
    {"HELP", 48, 96, 0},        {"KNOBA", 160, 9760, 2},   {"KNOBB", 112, 6832, 2},
    {"KNOBC", 112, 6832, 2},    {"L", 43, 86, 0},          {"LED", 64, 128, 0},
    {"metr", 659, 48, 2},       {"model", 206, 228, 0},    {"modelBG", 206, 228, 0},
    {"PINK_plugin", 2048, 1160, 1}, {"plugin", 2048, 1160, 1}, {"R", 43, 86, 0},
    {"redo", 46, 92, 0},        {"SWITCH", 80, 160, 0},    {"undo", 46, 92, 0},
    {"VINTAGEDIGI", 125, 250, 0},
};

int32_t ReadInt32(const uint8_t* bytes)
{
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

uint32_t AlphaAt(const YBitmap& bitmap, int32_t x, int32_t y)
{
    return bitmap.GetPixels()[int64_t(y) * bitmap.GetWidth() + x] >> 24;
}

// A 2 x 1 YIMG of zlib pixels.
std::vector<uint8_t> SmallBlob()
{
    std::vector<uint8_t> blob = {'Y', 'I', 'M', 'G', 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint8_t pixels[8] = {0x80, 0x80, 0x80, 0xFF, 0x80, 0x80, 0x80, 0xFF};
    uLongf length = compressBound(sizeof(pixels));
    std::vector<uint8_t> packed(length);
    compress2(packed.data(), &length, pixels, sizeof(pixels), 9);
    blob.insert(blob.end(), packed.begin(), packed.begin() + std::ptrdiff_t(length));
    return blob;
}

} // namespace YProductImagesTestNames

using namespace YProductImagesTestNames;

TEST(YProductImagesTest, TheTableHoldsEveryNameInOrderAsYIMGOfItsSizeAndStorage)
{
    const std::span<const YProductImage> images = GetProductImages();
    ASSERT_EQ(images.size(), std::size(kExpected));
    for (size_t i = 0; i < images.size(); ++i)
    {
        SCOPED_TRACE(kExpected[i].name);
        EXPECT_STREQ(images[i].name, kExpected[i].name);
        ASSERT_GE(images[i].size, 36);
        EXPECT_EQ(std::memcmp(images[i].bytes, "YIMG", 4), 0);
        EXPECT_EQ(ReadInt32(images[i].bytes + 4), kExpected[i].width);
        EXPECT_EQ(ReadInt32(images[i].bytes + 8), kExpected[i].height);
        EXPECT_EQ(ReadInt32(images[i].bytes + 16), kExpected[i].storage);
    }
}

TEST(YProductImagesTest, AfterRegistrationEveryNameResolvesAndDecodesAtItsSizeOncePerProcess)
{
    RegisterProductImages();
    YImageMap& shared = GetSharedImageMap();
    const int32_t count = shared.Count();
    RegisterProductImages();
    RegisterProductImages();
    EXPECT_EQ(shared.Count(), count);

    for (const ExpectedImage& expected : kExpected)
    {
        SCOPED_TRACE(expected.name);
        YBitmapSetEntry* const* entry = shared.FindValue(YString(expected.name));
        ASSERT_NE(entry, nullptr);
        YBitmap& bitmap = (*entry)->GetBitmap();
        EXPECT_EQ(bitmap.GetWidth(), expected.width);
        EXPECT_EQ(bitmap.GetHeight(), expected.height);
        ASSERT_NE(bitmap.GetPixels(), nullptr);
    }

    // A knob strip: round frames (clear corners, solid centre), the pointer in another place in
    // the first and the last frame.
    YBitmap& knob = (*shared.FindValue(YString("KNOBB")))->GetBitmap();
    const int32_t side = knob.GetWidth();
    const uint32_t* pixels = knob.GetPixels();
    EXPECT_EQ(AlphaAt(knob, 0, 0), 0u);
    EXPECT_EQ(AlphaAt(knob, side / 2, side / 2), 255u);
    EXPECT_EQ(AlphaAt(knob, side - 1, 60 * side + side - 1), 0u);
    int32_t differing = 0;
    for (int64_t i = 0; i < int64_t(side) * side; ++i)
        differing += pixels[i] != pixels[60 * int64_t(side) * side + i] ? 1 : 0;
    EXPECT_GT(differing, side);
    // The live fader handle is clear; the drawn one is not.
    const YBitmap& live = (*shared.FindValue(YString("FADERorez")))->GetBitmap();
    EXPECT_EQ(AlphaAt(live, 52, 26), 0u);
    const YBitmap& cap = (*shared.FindValue(YString("FADER")))->GetBitmap();
    EXPECT_EQ(AlphaAt(cap, 97, 51), 255u);
}

TEST(YProductImagesTest, ARegistrationThatFailsIsTriedAgainByTheNextCall)
{
    std::vector<uint8_t> first = SmallBlob(), damaged = SmallBlob(), last = SmallBlob();
    damaged[0] = 'X';
    const YProductImage images[] = {{"YProductImagesTest.first", first.data(), int32_t(first.size())},
                                    {"YProductImagesTest.damaged", damaged.data(), int32_t(damaged.size())},
                                    {"YProductImagesTest.last", last.data(), int32_t(last.size())}};
    YImageMap& shared = GetSharedImageMap();
    const int32_t before = shared.Count();
    bool registered = false;

    try
    {
        RegisterImages(images, registered);
        FAIL() << "a damaged blob registered";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), "YIMG file is corrupt.");
    }
    EXPECT_FALSE(registered);
    EXPECT_NE(shared.FindValue(YString("YProductImagesTest.first")), nullptr);
    EXPECT_EQ(shared.FindValue(YString("YProductImagesTest.last")), nullptr);

    damaged[0] = 'Y';
    RegisterImages(images, registered);
    EXPECT_TRUE(registered);
    // Each name once: the one filed by the failed call is not filed again.
    EXPECT_EQ(shared.Count(), before + 3);
    YBitmapSetEntry* const* lastEntry = shared.FindValue(YString("YProductImagesTest.last"));
    ASSERT_NE(lastEntry, nullptr);
    EXPECT_EQ((*lastEntry)->GetBitmap().GetWidth(), 2);

    RegisterImages(images, registered);
    EXPECT_EQ(shared.Count(), before + 3);
    for (const char* name : {"YProductImagesTest.first", "YProductImagesTest.damaged", "YProductImagesTest.last"})
        while (shared.Remove(YString(name)))
        {
        }
}

} // namespace corvale
