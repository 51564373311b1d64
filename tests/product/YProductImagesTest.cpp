#include "product/YProductImages.h"

#include "core/YException.h"
#include "gui/YBlendMode.h"
#include "gui/bitmaps/YBitmapSet.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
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
    {"GREEN_plugin2", 1024, 580, 1}, {"GREEN_plugin3", 512, 290, 1},
    {"HELP", 48, 96, 0},        {"KNOBA", 160, 9760, 2},   {"KNOBB", 112, 6832, 2},
    {"KNOBC", 112, 6832, 2},    {"L", 43, 86, 0},          {"LED", 64, 128, 0},
    {"metr", 659, 48, 2},       {"model", 206, 228, 0},    {"modelBG", 206, 228, 0},
    {"PINK_plugin", 2048, 1160, 1}, {"PINK_plugin2", 1024, 580, 1}, {"PINK_plugin3", 512, 290, 1},
    {"plugin", 2048, 1160, 1},  {"plugin2", 1024, 580, 1}, {"plugin3", 512, 290, 1},
    {"R", 43, 86, 0},           {"redo", 46, 92, 0},       {"SWITCH", 80, 160, 0},
    {"undo", 46, 92, 0},        {"VINTAGEDIGI", 125, 250, 0},
};

// Where the backgrounds name a control or a panel, in the full size's pixels: the middle of the
// text's line and, by its alignment, its centre, its right end (1) or its left end (-1).
struct CaptionPlace
{
    const char* text;
    double x, y;
    int32_t align;
};

constexpr CaptionPlace kCaptionPlaces[] = {
    {"REVERB", 222, 168, -1},      {"ADVANCED", 1084, 168, -1},  {"SWITCHES", 1767, 168, -1},
    {"Predelay", 322, 528, 0},     {"Decay", 580, 528, 0},       {"DRY/WET", 838, 528, 0},
    {"Width", 1151, 401, 0},       {"Colour", 1151, 613, 0},     {"Legendarism", 1151, 825, 0},
    {"ER to LR", 1151, 1037, 0},   {"LR Modulation", 1620, 825, 0}, {"Mod Frequency", 1620, 1037, 0},
    {"LR Size", 1385, 401, 0},     {"LR Predelay", 1385, 613, 0}, {"LR Damp", 1385, 825, 0},
    {"Lush", 1385, 1037, 0},       {"Hipass", 536, 590, 0},      {"Lowpass", 864, 590, 0},
    {"12 bit", 1827, 685, 0},      {"Mode", 790, 187, 1},        {"Ducking", 1550, 65, -1},
    {"Ducking Time", 1760, 65, -1}, {"INPUT", 383, 756, 1},       {"OUTPUT", 383, 866, 1},
    {"IN", 310, 948, 1},           {"OUT", 310, 1018, 1},        {"Bypass", 1827, 490, 0},
};

// The columns and rows of a rectangle where a pixel is light (a channel of at least 140; the
// panels, wells and tracks stay far below), and the lightest channel seen.
struct Ink
{
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int32_t lightest = 0;
};

Ink FindInk(const YBitmap& bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    Ink ink;
    for (int32_t y = std::max(0, y0); y <= std::min(bitmap.GetHeight() - 1, y1); ++y)
        for (int32_t x = std::max(0, x0); x <= std::min(bitmap.GetWidth() - 1, x1); ++x)
        {
            const uint32_t pixel = bitmap.GetPixels()[int64_t(y) * bitmap.GetWidth() + x];
            const int32_t channel = int32_t(std::max({pixel & 0xFF, (pixel >> 8) & 0xFF, (pixel >> 16) & 0xFF}));
            if (channel < 140)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.lightest = std::max(ink.lightest, channel);
        }
    return ink;
}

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

// Each colouring's background drawn as the editor draws it at 50 %, 100 % and 200 % (the set's
// variant for the width, stretched by the software drawer) names every control and panel at its
// place: light text of a legible height (at least 5 pixels at 50 %), anchored where its alignment
// says.
TEST(YProductImagesTest, EveryBackgroundNamesEachControlAndPanelAtEverySize)
{
    RegisterProductImages();
    for (const char* name : {"plugin", "PINK_plugin", "GREEN_plugin"})
    {
        YBitmapSet set;
        set.Load(YString(name), nullptr, YImageAdjustment(), YString());
        for (const int32_t width : {512, 1024, 2048})
        {
            SCOPED_TRACE(::testing::Message() << name << " at " << width);
            const int32_t height = width * 1160 / 2048;
            YBitmap* variant = set.SelectForSize(width, true);
            ASSERT_NE(variant, nullptr);
            YBitmap shown(width, height);
            YDrawerToYBitmap drawer(&shown);
            drawer.StretchBlt(YRect{0, 0, width - 1, height - 1}, *variant,
                              YRect{0, 0, variant->GetWidth() - 1, variant->GetHeight() - 1}, 255, kBlendCopy);
            const double k = width / 2048.0;
            const auto at = [k](double design) { return int32_t(design * k); };
            for (const CaptionPlace& caption : kCaptionPlaces)
            {
                SCOPED_TRACE(caption.text);
                // The text's line, reaching 90 pixels to either side of a centred text (short of
                // the neighbours; a wider text is cut evenly) and 180 from the anchored end of the
                // others.
                const double reach = caption.align == 0 ? 90 : 180;
                const double from = caption.align < 0 ? caption.x : caption.x - reach;
                const double to = caption.align > 0 ? caption.x : caption.x + reach;
                const Ink ink = FindInk(shown, at(from), at(caption.y - 18), at(to), at(caption.y + 18));
                ASSERT_GE(ink.right, 0) << "no text";
                EXPECT_GE(ink.lightest, 190);
                EXPECT_GE(ink.bottom - ink.top + 1, std::max(5, at(14)));
                const double slack = 10 * k + 2;
                if (caption.align == 0)
                {
                    EXPECT_NEAR((ink.left + ink.right) / 2.0, caption.x * k, slack);
                }
                else if (caption.align > 0)
                {
                    EXPECT_NEAR(ink.right, caption.x * k, slack);
                }
                else
                {
                    EXPECT_NEAR(ink.left, caption.x * k, slack);
                }
            }
        }
    }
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
