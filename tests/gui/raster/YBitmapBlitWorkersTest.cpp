#include "gui/YRasterTestSupport.h"
#include "gui/YRecordingDrawer.h"
#include "gui/YBlendMode.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/raster/YBitmapAlphaMask.h"
#include "gui/raster/YBitmapStretchBlt.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The workers icons, glyphs and images are drawn with: the Copy mask worker (whole pixels, the
// mask in the alpha bytes; run lists; inverted) and the AlphaBlend bit-block and stretched-block
// workers (weight ((source alpha + 1) x global alpha) >> 8, the target's alpha kept), and fitted
// bitmaps landing where their rectangle says.
namespace corvale
{
namespace bitmap_blit_workers_test
{

using test::RasterPixel;

constexpr uint32_t kTarget = 0x80402010u; // alpha 0x80, red 0x40, green 0x20, blue 0x10

// The target pixel after an alpha blend of the source's colour with weight c.
uint32_t Blended(uint32_t target, uint32_t source, uint32_t c)
{
    if (c == 0)
        return target;
    if (c == 255)
        return (target & 0xFF000000u) | (source & 0x00FFFFFFu);
    uint32_t result = target & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const uint32_t d = (target >> shift) & 0xFFu;
        const uint32_t s = (source >> shift) & 0xFFu;
        result |= ((d * (255 - c) + s * c) >> 8) << shift;
    }
    return result;
}

// Checks every pixel of the bitmap: those inside the rectangle by check(x, y, pixel), the others
// against the untouched value.
template <typename Check>
void ExpectPixels(const YBitmap& bitmap, const YRect& rect, uint32_t untouched, Check check)
{
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        {
            const uint32_t pixel = bitmap.GetPixels()[x + y * bitmap.GetWidth()];
            if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom)
                check(x, y, pixel);
            else
                EXPECT_EQ(pixel, untouched) << x << "," << y;
        }
}

struct WeightCase
{
    uint32_t sourceAlpha;
    uint32_t globalAlpha;
    uint32_t weight; // ((source alpha + 1) x global alpha) >> 8
};

const WeightCase kWeights[] = {
    {255, 255, 255}, // replaces the colour, never the alpha
    {0, 255, 0},     // leaves the target as it was
    {128, 255, 128},
    {255, 128, 128},
    {200, 100, 78},
    {255, 0, 0},
};

TEST(YBitmapBlitWorkersTest, AlphaBlendBlitsWeighBySourceAndGlobalAlpha)
{
    for (const WeightCase& c : kWeights)
    {
        SCOPED_TRACE("source alpha " + std::to_string(c.sourceAlpha) + ", global " + std::to_string(c.globalAlpha));
        const uint32_t sourcePixel = RasterPixel(0xF0, 0x80, 0x08, c.sourceAlpha);
        const uint32_t expected = Blended(kTarget, sourcePixel, c.weight);

        // Bit block through the software drawer: every pixel of the 3 x 2 source the same way.
        YBitmap source(3, 2);
        source.Fill(sourcePixel);
        YBitmap target(6, 5);
        target.Fill(kTarget);
        YDrawerToYBitmap drawer(&target);
        YRect destination{2, 1, 4, 2};
        drawer.BitBlt(destination, source, YPoint{0, 0}, uint8_t(c.globalAlpha), kBlendAlphaBlend);
        ExpectPixels(target, YRect{2, 1, 4, 2}, kTarget,
                     [&](int32_t x, int32_t y, uint32_t pixel) { EXPECT_EQ(pixel, expected) << x << "," << y; });

        // Stretched, nearest, bilinear and cubic, every destination pixel on a source pixel's
        // position (3 x 2 onto 3 x 2): each sample is the source pixel, so the weight is the same
        // arithmetic on the sample's alpha.
        for (int32_t filter : {0, 1, 2})
        {
            YBitmap stretched(8, 8);
            stretched.Fill(kTarget);
            YRect area{1, 1, 3, 2};
            StretchBlt_AlphaBlend(stretched, area, source, 0.0f, 0.0f, 2.0f, 1.0f,
                                  RasterPixel(0, 0, 0, c.globalAlpha), filter);
            ExpectPixels(stretched, YRect{1, 1, 3, 2}, kTarget, [&](int32_t x, int32_t y, uint32_t pixel) {
                EXPECT_EQ(pixel, expected) << "filter " << filter << " at " << x << "," << y;
            });
        }
    }
}

TEST(YBitmapBlitWorkersTest, NearestStretchBlendsEachPixelWithItsOwnAlpha)
{
    // Columns of differing alpha; a 4 x 1 source onto 7 pixels samples columns 0 0 1 2 2 2 3
    // (positions 0, 0.5 ... 3 rounded half to even).
    const uint32_t columns[4] = {RasterPixel(10, 20, 30, 255), RasterPixel(200, 100, 50, 0),
                                 RasterPixel(90, 90, 90, 128), RasterPixel(1, 2, 3, 64)};
    YBitmap source(4, 1);
    for (int32_t i = 0; i < 4; ++i)
        source.GetPixels()[i] = columns[i];
    YBitmap target(7, 1);
    target.Fill(kTarget);
    YRect destination{0, 0, 6, 0};
    StretchBlt_AlphaBlend(target, destination, source, 0.0f, 0.0f, 3.0f, 0.0f, RasterPixel(0, 0, 0, 255), 0);
    const int32_t sampled[7] = {0, 0, 1, 2, 2, 2, 3};
    for (int32_t x = 0; x < 7; ++x)
    {
        const uint32_t s = columns[sampled[x]];
        EXPECT_EQ(target.GetPixels()[x], Blended(kTarget, s, ((s >> 24) + 1) * 255 >> 8)) << x;
    }
}

// A 4 x 3 mask with distinct coverage in every pixel.
void FillCoverage(YAlphaMask& mask)
{
    mask.SetSize(4, 3);
    for (int32_t i = 0; i < 12; ++i)
        mask.GetCoverage()[i] = uint8_t(i * 20 + 15);
}

struct MaskCase
{
    const char* name;
    std::vector<YAlphaMaskRun> runs;
    bool invert;
    YRect clip;
    YPoint origin;
};

TEST(YBitmapBlitWorkersTest, CopyMaskWritesWholePixelsOnItsRunsOrInverted)
{
    const uint32_t color = RasterPixel(0x11, 0x22, 0x33, 200);
    const std::vector<YAlphaMaskRun> runs = {{0, 1, 2}, {1, 0, 0}, {1, 3, 3}, {2, 0, 3}};
    const MaskCase cases[] = {
        {"no run list: the whole box", {}, false, {0, 0, 9, 9}, {0, 0}},
        {"run list: only its pixels", runs, false, {0, 0, 9, 9}, {0, 0}},
        {"inverted ignores the run list", runs, true, {0, 0, 9, 9}, {0, 0}},
        // The clip cuts the first row and column: the source point moves to (1, 1) and the runs
        // are cut to the source columns 1 .. 3 of the rows 1 .. 2.
        {"runs under a clip", runs, false, {3, 3, 9, 9}, {0, 0}},
        {"inverted under a clip", {}, true, {3, 3, 9, 9}, {0, 0}},
        // A source point inside the mask: rows 1 .. 2 (two rows fit the box's remaining height).
        {"runs from a source point", runs, false, {0, 0, 9, 9}, {1, 1}},
    };
    for (const MaskCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        YAlphaMask mask;
        FillCoverage(mask);
        mask.SetRuns(c.runs);
        YBitmap target(10, 10);
        target.Fill(kTarget);
        YRect destination{2, 2, 5, 4};
        if (c.invert)
        {
            target.SetClipRect(c.clip);
            AlphaMaskCopy(target, destination, mask, c.origin, color, true);
        }
        else
        {
            // The software drawer's Copy mode reaches the same worker.
            YDrawerToYBitmap drawer(&target);
            drawer.SetClipRect(c.clip);
            drawer.AlphaMask(destination, mask, c.origin, color, kBlendCopy);
        }

        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 10; ++x)
            {
                uint32_t expected = kTarget;
                const int32_t mx = x - 2 + c.origin.x;
                const int32_t my = y - 2 + c.origin.y;
                const bool inBox = x >= 2 && x <= 5 && y >= 2 && y <= 4 && mx < 4 && my < 3;
                const bool inClip = x >= c.clip.left && y >= c.clip.top;
                bool onRun = c.runs.empty() || c.invert;
                for (const YAlphaMaskRun& run : c.runs)
                    onRun = onRun || (run.row == my && mx >= run.first && mx <= run.last);
                if (inBox && inClip && onRun)
                {
                    const uint32_t coverage = mask.GetCoverage()[mx + my * 4];
                    const uint32_t weight = c.invert ? 255 - coverage : coverage;
                    expected = (color & 0x00FFFFFFu) | ((((color >> 24) + 1) * weight >> 8) << 24);
                }
                EXPECT_EQ(target.GetPixels()[x + y * 10], expected) << x << "," << y;
            }
    }
}

TEST(YBitmapBlitWorkersTest, FreeingTheMaskDropsItsRuns)
{
    YAlphaMask mask;
    FillCoverage(mask);
    mask.SetRuns({{0, 0, 0}});
    mask.SetSize(2, 2);
    EXPECT_TRUE(mask.GetRuns().empty());
}

TEST(YBitmapBlitWorkersTest, FittedBitmapsLandWhereTheirRectangleSays)
{
    // An 8 x 8 source of distinct opaque pixels.
    YBitmap source(8, 8);
    for (int32_t i = 0; i < 64; ++i)
        source.GetPixels()[i] = RasterPixel(uint32_t(i), uint32_t(i * 3), 0x55, 255);
    const uint32_t background = RasterPixel(0, 0, 0, 0x40);

    // A display size equal to the source part copies it unscaled from the part's corner: extents
    // 3 x 2 centred in 9 x 9 at (0 + (9 - 3 + 1) / 2, (9 - 2 + 1) / 2) = (3, 4).
    YBitmap target(12, 12);
    target.Fill(background);
    YDrawerToYBitmap drawer(&target);
    const YRect drawn = drawer.DrawBitmapFitted(YRect{0, 0, 9, 9}, source, YRect{2, 2, 5, 4}, 0, 255,
                                                kBlendAlphaBlend, YPoint{4, 3});
    EXPECT_EQ(test::RectText(drawn), "(3,4,6,6)");
    ExpectPixels(target, drawn, background, [&](int32_t x, int32_t y, uint32_t pixel) {
        EXPECT_EQ(pixel, (source.GetPixels()[(x - 1) + (y - 2) * 8] & 0x00FFFFFFu) | 0x40000000u) << x << "," << y;
    });

    // A target too small shrinks it keeping the aspect: extents 7 x 3 into 3 x 3 give 3 x 1,
    // drawn stretched over (1, 2) .. (4, 3) of a target (1, 1) .. (4, 4); nothing outside it.
    target.Fill(background);
    const YRect shrunk = drawer.DrawBitmapFitted(YRect{1, 1, 4, 4}, source, YRect{0, 0, 7, 3}, 0, 255,
                                                 kBlendAlphaBlend, YPoint{-1, -1});
    EXPECT_EQ(test::RectText(shrunk), "(1,2,4,3)");
    // The stretch samples bilinearly (its mix rounds down); the target keeps its alpha.
    ExpectPixels(target, shrunk, background, [&](int32_t x, int32_t y, uint32_t pixel) {
        EXPECT_TRUE((pixel & 0xFF000000u) == 0x40000000u && (pixel & 0x00FF0000u) >= 0x00500000u) << x << "," << y;
    });
}

} // namespace bitmap_blit_workers_test
} // namespace corvale
