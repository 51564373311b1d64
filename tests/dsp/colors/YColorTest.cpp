#include "dsp/colors/YColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace corvale
{
namespace
{

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

TEST(YColorTest, HexTextRoundTripsAndPicksLayoutByLength)
{
    EXPECT_TRUE(ColorToHex(Argb(0x80, 0xFF, 0, 0)) == "FF000080");
    EXPECT_TRUE(ColorToHex(Argb(0xFF, 0xFF, 0, 0)) == "FF0000FF");
    EXPECT_TRUE(ColorToHex(Argb(0x0A, 0x01, 0xBC, 0x2D)) == "01BC2D0A");

    struct Case
    {
        const char16_t* text;
        uint32_t color;
    };
    const Case cases[] = {
        {u"00FF00", Argb(0xFF, 0, 0xFF, 0)},
        {u"00FF0080", Argb(0x80, 0, 0xFF, 0)},
        {u"ff000080", Argb(0x80, 0xFF, 0, 0)},
        {u"12G4", Argb(0xFF, 0, 0, 0x12)}, // digits stop at G, the length still decides
        {u"", Argb(0xFF, 0, 0, 0)},
        {u"1234567G", Argb(0x67, 0x01, 0x23, 0x45)}, // eight characters: RRGGBBAA of 0x01234567
        {u"FFFFFFFFFFFFFFFFFFFF", Argb(0xFF, 0xFF, 0xFF, 0xFF)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text).size()));
        EXPECT_EQ(ColorFromHex(YString(c.text)), c.color);
    }
    EXPECT_EQ(ColorFromHex(YString("4F6C7F")), 0xFF4F6C7Fu); // 8-bit text too

    for (uint32_t color : {0x00000000u, 0xFFFFFFFFu, 0x12345678u, 0x80FF0000u})
        EXPECT_EQ(ColorFromHex(ColorToHex(color)), color);
}

TEST(YColorTest, RgbToHsvMatchesIntegerFormulas)
{
    struct Case
    {
        uint32_t color;
        int hue, saturation, value;
    };
    const Case cases[] = {
        {Argb(0xFF, 0, 0, 255), 170, 255, 255},
        {Argb(0xFF, 128, 128, 128), 0, 0, 128},
        {Argb(0xFF, 255, 0, 0), 0, 255, 255},
        {Argb(0xFF, 0, 255, 0), 85, 255, 255},
        {Argb(0xFF, 255, 0, 1), 0, 255, 255}, // (0 - 1) * 255 / 1530 truncates to 0
        {Argb(0xFF, 255, 0, 100), 256 - 16, 255, 255}, // negative hue wraps modulo 256
        {Argb(0xFF, 255, 255, 0), 42, 255, 255}, // tie: red wins, (255 - 0) * 255 / 1530
        {Argb(0xFF, 0, 0, 0), 0, 0, 0},
        {Argb(0xFF, 200, 100, 50), 14, 191, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.color);
        uint8_t h = 1, s = 1, v = 1;
        RGBToHSV(c.color, h, s, v);
        EXPECT_EQ(h, c.hue % 256);
        EXPECT_EQ(s, c.saturation);
        EXPECT_EQ(v, c.value);
    }
}

TEST(YColorTest, HsvToRgbKeepsAlphaAndHitsPrimaries)
{
    uint32_t pixel = Argb(0x40, 1, 2, 3);
    HSVToRGB(pixel, 0, 255, 255);
    EXPECT_EQ(pixel, Argb(0x40, 255, 0, 0));
    HSVToRGB(pixel, 99, 0, 77);
    EXPECT_EQ(pixel, Argb(0x40, 77, 77, 77));
    HSVToRGB(pixel, 170, 255, 255); // 1020 / 256 = sector 3, f = 252
    EXPECT_EQ(pixel, Argb(0x40, 0, 3, 255));
    HSVToRGB(pixel, 85, 255, 255); // sector 1, f = 254: q of the falling red edge
    EXPECT_EQ(pixel, Argb(0x40, 1, 255, 0));

    // Round trip of saturated colours stays within a few steps.
    for (int hue = 0; hue < 256; hue += 5)
    {
        uint32_t color = Argb(0xFF, 0, 0, 0);
        HSVToRGB(color, static_cast<uint8_t>(hue), 255, 255);
        uint8_t h, s, v;
        RGBToHSV(color, h, s, v);
        const int difference = std::abs(int(h) - hue);
        EXPECT_LE(std::min(difference, 256 - difference), 2) << hue;
        EXPECT_EQ(v, 255);
    }
}

TEST(YColorTest, IndexColoursStepTheHueAndTreatNegativeIndicesAsZero)
{
    const auto indexColor = [](int32_t index) {
        uint32_t color = 0;
        MakeIndexColor(color, index, 128, 128);
        return color;
    };
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSV(indexColor(0), h, s, v);
    EXPECT_NEAR(h, 255, 1);
    RGBToHSV(indexColor(1), h, s, v);
    EXPECT_NEAR(h, 208, 1);
    EXPECT_EQ(indexColor(-5), indexColor(0));
    // The low byte of index x 47, opaque.
    uint32_t expected = 0xFF000000u;
    HSVToRGB(expected, uint8_t(255 - ((6 * 47) & 0xFF)), 128, 128);
    EXPECT_EQ(indexColor(6), expected);
    EXPECT_EQ(indexColor(3) >> 24, 0xFFu);

    // Exactly the HSV colour of the hue, opaque whatever the colour held before.
    struct Case
    {
        int32_t index;
        uint8_t hue;
    };
    for (const Case c : {Case{0, 255}, Case{1, 208}, Case{5, 255 - 235}, Case{6, 255 - 26}, Case{INT32_MAX, 255 - 209},
                         Case{INT32_MIN, 255}})
    {
        uint32_t want = 0xFF000000u;
        HSVToRGB(want, c.hue, 200, 90);
        uint32_t color = 0x12345678u;
        MakeIndexColor(color, c.index, 200, 90);
        EXPECT_EQ(color, want) << c.index;
    }
}

TEST(YColorTest, HsvToRgbFloatRoundsAndIgnoresHueOfOne)
{
    uint32_t pixel = Argb(0x11, 0, 0, 0);
    HSVToRGBFloat(pixel, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(pixel, Argb(0x11, 255, 0, 0));
    HSVToRGBFloat(pixel, 0.5f, 1.0f, 1.0f); // sector 3 at its start
    EXPECT_EQ(pixel, Argb(0x11, 0, 255, 255));
    HSVToRGBFloat(pixel, 0.25f, 0.5f, 1.0f); // sector 1, fraction 0.5: q = 191.25
    EXPECT_EQ(pixel, Argb(0x11, 191, 255, 128));
    HSVToRGBFloat(pixel, 0.3f, 0.0f, 0.999f); // grey truncates
    EXPECT_EQ(pixel, Argb(0x11, 254, 254, 254));

    const uint32_t before = pixel;
    HSVToRGBFloat(pixel, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(pixel, before);
    HSVToRGBFloat(pixel, std::nanf(""), 1.0f, 1.0f);
    EXPECT_EQ(pixel, before);
}

TEST(YColorTest, ColorizePixelBlendsByTintAlpha)
{
    const uint32_t original = Argb(0x33, 200, 100, 50);

    uint32_t pixel = original;
    uint32_t tint = Argb(0x00, 0, 0, 255);
    ColorizePixel(pixel, tint, false, false, 0);
    EXPECT_EQ(pixel, original);

    // Opaque tint, keep its saturation: pure blue hue at the pixel's brightness 200.
    pixel = original;
    tint = Argb(0xFF, 0, 0, 255);
    ColorizePixel(pixel, tint, true, false, 0);
    uint32_t expected = Argb(0x33, 0, 0, 0);
    HSVToRGB(expected, 170, 255, 200);
    EXPECT_EQ(pixel, expected);
    EXPECT_EQ(tint & 0x00FFFFFFu, expected & 0x00FFFFFFu);

    // Saturation scaled by the pixel's (191): (192 * 255) / 256 = 191.
    pixel = original;
    tint = Argb(0xFF, 0, 0, 255);
    ColorizePixel(pixel, tint, false, false, 0);
    expected = Argb(0x33, 0, 0, 0);
    HSVToRGB(expected, 170, 191, 200);
    EXPECT_EQ(pixel, expected);

    // Half alpha blends channel by channel and keeps the pixel's alpha.
    pixel = original;
    tint = Argb(0x80, 0, 0, 255);
    ColorizePixel(pixel, tint, true, false, 0);
    uint32_t fresh = 0;
    HSVToRGB(fresh, 170, 255, 200);
    const auto blend = [](int old, int now) { return uint32_t((old * 127 + now * 128) / 256); };
    EXPECT_EQ(pixel, Argb(0x33, blend(200, (fresh >> 16) & 0xFF), blend(100, (fresh >> 8) & 0xFF), blend(50, fresh & 0xFF)));
}

TEST(YColorTest, ColorizeBrightnessModes)
{
    // Grey pixel of value 100; tint maximum 200 (red), so the hue is 0 and only V matters with
    // saturation kept at the tint's.
    struct Case
    {
        int32_t mode;
        int value;
    };
    const Case cases[] = {
        {0, 255 - ((155 + 1) * (255 - 144)) / 256}, // overlay, M >= 128
        {1, 172},                                   // add: 100 + 200 - 128
        {2, 100},                                   // contrast: grey pixel has no saturation
        {7, 100},                                   // unknown mode leaves V
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        uint32_t pixel = Argb(0xFF, 100, 100, 100);
        uint32_t tint = Argb(0xFF, 200, 0, 0);
        ColorizePixel(pixel, tint, true, true, c.mode);
        uint32_t expected = Argb(0xFF, 0, 0, 0);
        HSVToRGB(expected, 0, 255, static_cast<uint8_t>(c.value));
        EXPECT_EQ(pixel, expected);
    }

    // Overlay with a dark tint, and contrast with a saturated pixel.
    uint32_t pixel = Argb(0xFF, 100, 100, 100);
    uint32_t tint = Argb(0xFF, 64, 0, 0);
    ColorizePixel(pixel, tint, true, true, 0);
    uint32_t expected = 0;
    HSVToRGB(expected, 0, 255, static_cast<uint8_t>((101 * 129) / 256));
    EXPECT_EQ(pixel & 0xFFFFFFu, expected & 0xFFFFFFu);

    pixel = Argb(0xFF, 200, 0, 0); // Sp = 255
    tint = Argb(0xFF, 0, 0, 0); // M = 0: 200 - 128 * 255 * 255 / 32768 = 200 - 254 -> 0
    ColorizePixel(pixel, tint, true, true, 2);
    EXPECT_EQ(pixel & 0xFFFFFFu, 0u);
}

} // namespace
} // namespace corvale
