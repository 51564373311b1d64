#include "gui/YDejaVuFontTest.h"
#include "gui/YRasterTestSupport.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "module/YFreeTypeLibrary.h"

#include <gtest/gtest.h>

#include <vector>

// The image and mask families: bit-block transfers, pattern tiling, alpha masks and text, each
// checked in all 26 modes against the blend core on the family's own map of weights.
namespace corvale
{
namespace
{

using test::ExpectSameRaster;
using test::FillRasterPattern;
using test::RasterPixel;
using test::RasterVisit;

TEST(YBitmapRasterBlitsTest, BitBltMatchesTheCoreInEveryMode)
{
    YBitmap source(5, 4);
    FillRasterPattern(source, 9);
    const uint8_t globalAlpha = 200;
    for (int32_t mode = 1; mode <= 26; ++mode)
    {
        YBitmap target(9, 8);
        FillRasterPattern(target);
        YBitmap expected(target);
        target.SetChanged(false);
        YDrawerToYBitmap drawer(&target);
        drawer.SetClipRect(YRect{3, 2, 8, 7});
        // Destination (1, 1, ...) with source origin (-1, 0): column 1 is cut by the clip at 3
        // (source column 1), the source ends after column 4 (target column 6).
        drawer.BitBlt(YRect{1, 1, 20, 20}, source, YPoint{-1, 0}, globalAlpha, mode);
        std::vector<RasterVisit> visits;
        for (int32_t y = 2; y <= 4; ++y)
            for (int32_t x = 3; x <= 6; ++x)
            {
                const uint32_t p = source.GetPixels()[(x - 2) + (y - 1) * 5];
                visits.push_back({x, y, p, blend::Weight(p >> 24, globalAlpha)});
            }
        if (mode == kBlendCopy)
            for (const RasterVisit& v : visits)
                expected.GetPixels()[v.x + v.y * 9] = v.source;
        else
            test::ApplyRasterVisits(expected, visits, mode);
        ExpectSameRaster(target, expected, "BitBlt", mode);
        EXPECT_EQ(target.IsChanged(), mode == kBlendCopy) << kBlendModeNames[mode];
    }
}

TEST(YBitmapRasterBlitsTest, BitBltEdgesAndTheSourceStaysUnchanged)
{
    YBitmap source(5, 5);
    FillRasterPattern(source, 4);
    const YBitmap sourceBefore(source);
    YBitmap target(24, 24);
    target.Fill(RasterPixel(1, 2, 3, 4));
    YDrawerToYBitmap drawer(&target);
    for (int32_t mode = 1; mode <= 26; ++mode)
        drawer.BitBlt(YRect{10, 10, 19, 19}, source, YPoint{0, 0}, 255, mode);
    ExpectSameRaster(source, sourceBefore, "source after blits", 5);
    // Only (10, 10) to (14, 14) were visited.
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x)
        {
            if (x < 10 || y < 10 || x > 14 || y > 14)
            {
                ASSERT_EQ(target.GetPixels()[x + y * 24], RasterPixel(1, 2, 3, 4)) << x << ", " << y;
            }
        }
    // Global alpha 0 changes nothing but through Copy, and Overlay and Average over clear pixels.
    target.Fill(RasterPixel(1, 2, 3, 4));
    for (int32_t mode = 1; mode <= 26; ++mode)
        if (mode != kBlendCopy)
            drawer.BitBlt(YRect{0, 0, 4, 4}, source, YPoint{0, 0}, 0, mode);
    EXPECT_EQ(target.GetPixels()[0], RasterPixel(1, 2, 3, 4));
    // A source origin at the source's width draws nothing.
    drawer.BitBlt(YRect{0, 0, 4, 4}, source, YPoint{5, 0}, 255, kBlendCopy);
    EXPECT_EQ(target.GetPixels()[0], RasterPixel(1, 2, 3, 4));
}

TEST(YBitmapRasterBlitsTest, CopySelfBlitMovingPixelsDownIsExact)
{
    YBitmap bitmap(6, 8);
    FillRasterPattern(bitmap, 2);
    const YBitmap before(bitmap);
    YDrawerToYBitmap drawer(&bitmap);
    // Rows 0 to 4 move down by two rows and right by one column, overlapping themselves.
    drawer.BitBlt(YRect{1, 2, 5, 6}, bitmap, YPoint{0, 0}, 255, kBlendCopy);
    for (int32_t y = 2; y <= 6; ++y)
        for (int32_t x = 1; x <= 5; ++x)
            ASSERT_EQ(bitmap.GetPixels()[x + y * 6], before.GetPixels()[(x - 1) + (y - 2) * 6])
                << x << ", " << y;
    // Moving up stays exact too.
    YBitmap up(before);
    YDrawerToYBitmap upDrawer(&up);
    upDrawer.BitBlt(YRect{0, 0, 4, 4}, up, YPoint{1, 2}, 255, kBlendCopy);
    for (int32_t y = 0; y <= 4; ++y)
        for (int32_t x = 0; x <= 4; ++x)
            ASSERT_EQ(up.GetPixels()[x + y * 6], before.GetPixels()[(x + 1) + (y + 2) * 6]);
}

// A bitmap blitted onto itself a few pixels to the right reads each source pixel just before its
// target pixel is written, so pixels written earlier in the row come back as sources: the whole
// rows (four pixels at a time where nothing is read before it is written) give the pixels of the
// same blit made one column at a time, from the left (one pixel per row, drawn on its own).
TEST(YBitmapRasterBlitsTest, SelfBlitsToTheRightReadPixelsAlreadyWritten)
{
    for (int32_t mode : {int32_t(kBlendAlphaBlend), int32_t(kBlendAdd)})
        for (uint8_t alpha : {uint8_t(255), uint8_t(200)})
            for (int32_t shift = 1; shift <= 5; ++shift)
            {
                SCOPED_TRACE(testing::Message() << "alpha " << int(alpha) << ", shift " << shift);
                YBitmap whole(19, 3);
                FillRasterPattern(whole, 6);
                YBitmap columns(whole);
                YDrawerToYBitmap wholeDrawer(&whole);
                YDrawerToYBitmap columnDrawer(&columns);
                wholeDrawer.BitBlt(YRect{shift, 0, 18, 2}, whole, YPoint{0, 0}, alpha, mode);
                for (int32_t x = shift; x <= 18; ++x)
                    columnDrawer.BitBlt(YRect{x, 0, x, 2}, columns, YPoint{x - shift, 0}, alpha, mode);
                ExpectSameRaster(whole, columns, "BitBlt onto itself", mode);
                // A pattern of the row's first nine pixels tiled along the row from column shift:
                // column x takes pattern pixel (x - shift) mod 9, here a pattern of that one pixel.
                YBitmap pattern(19, 1);
                FillRasterPattern(pattern, 8);
                YBitmap patternColumns(pattern);
                YDrawerToYBitmap patternDrawer(&pattern);
                YDrawerToYBitmap patternColumnDrawer(&patternColumns);
                patternDrawer.PatBlt(YRect{shift, 0, 18, 0}, pattern, YRect{0, 0, 8, 0}, alpha, mode);
                for (int32_t x = shift; x <= 18; ++x)
                {
                    const int32_t from = (x - shift) % 9;
                    patternColumnDrawer.PatBlt(YRect{x, 0, x, 0}, patternColumns, YRect{from, 0, from, 0}, alpha,
                                               mode);
                }
                ExpectSameRaster(pattern, patternColumns, "PatBlt onto itself", mode);
            }
    // Opaque pixels moved one to the right carry the first pixel along the row.
    YBitmap row(9, 1);
    row.GetPixels()[0] = 0xFFFDFDFDu;
    YDrawerToYBitmap drawer(&row);
    drawer.BitBlt(YRect{1, 0, 8, 0}, row, YPoint{0, 0}, 255, kBlendAlphaBlend);
    for (int32_t x = 0; x < 9; ++x)
        EXPECT_EQ(row.GetPixels()[x], 0xFFFDFDFDu) << x;
}

TEST(YBitmapRasterBlitsTest, PatBltTilesFromTheTargetCornerInEveryMode)
{
    YBitmap source(10, 6);
    FillRasterPattern(source, 5);
    const YRect pattern{1, 1, 8, 4}; // 8 x 4
    for (int32_t mode = 1; mode <= 26; ++mode)
    {
        YBitmap target(40, 44);
        FillRasterPattern(target);
        YBitmap expected(target);
        YDrawerToYBitmap drawer(&target);
        drawer.SetClipRect(YRect{15, 22, 99, 99});
        drawer.PatBlt(YRect{10, 20, 29, 39}, source, pattern, 150, mode);
        std::vector<RasterVisit> visits;
        for (int32_t y = 22; y <= 39; ++y)
            for (int32_t x = 15; x <= 29; ++x)
            {
                const uint32_t p = source.GetPixels()[(1 + (x - 10) % 8) + (1 + (y - 20) % 4) * 10];
                visits.push_back({x, y, p, blend::Weight(p >> 24, 150)});
            }
        test::ApplyRasterVisits(expected, visits, mode);
        ExpectSameRaster(target, expected, "PatBlt", mode);
    }
}

TEST(YBitmapRasterBlitsTest, PatBltPlacementAndPatternsThatDrawNothing)
{
    YBitmap source(8, 4);
    for (int32_t i = 0; i < 32; ++i)
        source.GetPixels()[i] = 0xFF000000u | uint32_t(i);
    YBitmap target(40, 40);
    target.Fill(0);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect(YRect{15, 22, 99, 99});
    drawer.PatBlt(YRect{10, 20, 29, 39}, source, YRect{0, 0, 7, 3}, 255, kBlendCopy);
    auto sourceIndex = [&](int32_t x, int32_t y) { return target.GetPixels()[x + y * 40] & 0xFFu; };
    EXPECT_EQ(sourceIndex(15, 22), 5u + 2u * 8u); // source (5, 2)
    EXPECT_EQ(sourceIndex(18, 22), 0u + 2u * 8u); // source (0, 2)
    EXPECT_EQ(sourceIndex(15, 24), 5u);           // source (5, 0)
    EXPECT_EQ(target.GetPixels()[14 + 22 * 40], 0u);

    // Width 0, negative width, a pattern reaching outside the source, an empty source: nothing.
    target.Fill(0);
    drawer.SetClipRect(YRect{0, 0, 39, 39});
    drawer.PatBlt(YRect{0, 0, 9, 9}, source, YRect{3, 0, 2, 3}, 255, kBlendCopy);
    drawer.PatBlt(YRect{0, 0, 9, 9}, source, YRect{3, 0, 0, 3}, 255, kBlendCopy);
    drawer.PatBlt(YRect{0, 0, 9, 9}, source, YRect{0, 0, 8, 3}, 255, kBlendCopy);
    drawer.PatBlt(YRect{0, 0, 9, 9}, source, YRect{-1, 0, 3, 3}, 255, kBlendCopy);
    YBitmap empty;
    drawer.PatBlt(YRect{0, 0, 9, 9}, empty, YRect{0, 0, 0, 0}, 255, kBlendCopy);
    for (int32_t i = 0; i < 40 * 40; ++i)
        ASSERT_EQ(target.GetPixels()[i], 0u);
}

TEST(YBitmapRasterBlitsTest, AlphaMaskMatchesTheCoreInEveryMode)
{
    YAlphaMask mask;
    mask.SetSize(6, 5);
    for (int32_t i = 0; i < 30; ++i)
        mask.GetCoverage()[i] = uint8_t(i * 53 % 256);
    mask.GetCoverage()[7] = 0;
    mask.GetCoverage()[8] = 255;
    mask.SetClipRect(YRect{0, 0, -1, -1}); // the mask's own clip plays no part
    const uint32_t color = RasterPixel(30, 140, 220, 200);
    for (int32_t mode = 1; mode <= 26; ++mode)
    {
        YBitmap target(10, 10);
        FillRasterPattern(target);
        YBitmap expected(target);
        YDrawerToYBitmap drawer(&target);
        drawer.SetClipRect(YRect{0, 0, 7, 8});
        // Mask origin (-2, -1) at destination (0, 0): drawing starts at (2, 1) with mask (0, 0).
        drawer.AlphaMask(YRect{0, 0, 9, 9}, mask, YPoint{-2, -1}, color, mode);
        std::vector<RasterVisit> visits;
        for (int32_t y = 1; y <= 5; ++y)
            for (int32_t x = 2; x <= 7; ++x)
                visits.push_back(
                    {x, y, color, blend::Weight(200, mask.GetCoverage()[(x - 2) + (y - 1) * 6])});
        test::ApplyRasterVisits(expected, visits, mode);
        ExpectSameRaster(target, expected, "AlphaMask", mode);
    }
}

TEST(YBitmapRasterBlitsTest, AlphaMaskCopyPutsTheMaskIntoTheAlphaBytes)
{
    YAlphaMask mask;
    mask.SetSize(3, 3);
    mask.Fill(0);
    mask.GetCoverage()[4] = 255;
    YBitmap target(10, 10);
    target.Fill(RasterPixel(9, 9, 9, 9));
    YDrawerToYBitmap drawer(&target);
    drawer.AlphaMask(YRect{5, 5, 7, 7}, mask, YPoint{0, 0}, RasterPixel(1, 2, 3, 255), kBlendAlphaBlend);
    for (int32_t y = 5; y <= 7; ++y)
        for (int32_t x = 5; x <= 7; ++x)
            EXPECT_EQ(target.GetPixels()[x + y * 10],
                      x == 6 && y == 6 ? RasterPixel(1, 2, 3, 9) : RasterPixel(9, 9, 9, 9));
    drawer.AlphaMask(YRect{5, 5, 7, 7}, mask, YPoint{0, 0}, RasterPixel(1, 2, 3, 255), kBlendCopy);
    for (int32_t y = 5; y <= 7; ++y)
        for (int32_t x = 5; x <= 7; ++x)
            EXPECT_EQ(target.GetPixels()[x + y * 10], RasterPixel(1, 2, 3, x == 6 && y == 6 ? 255 : 0));
}

// DejaVu Sans, read from the system's font folder; tests skip without it.
class YBitmapRasterTextTest : public test::YDejaVuFontTest
{
};

TEST_F(YBitmapRasterTextTest, GlyphsLandAtTheLayoutPositionsInEveryMode)
{
    const YString text("Quick fox, wide words\nand Ag");
    const YRect rect{2, 1, 61, 40};
    const int32_t flags = kTextCentre;
    const uint32_t color = RasterPixel(20, 180, 240, 230);
    for (int32_t mode = 1; mode <= 26; ++mode)
    {
        YBitmap target(64, 48);
        FillRasterPattern(target);
        YBitmap expected(target);
        YDrawerToYBitmap drawer(&target);
        drawer.SetClipRect(YRect{0, 0, 63, 30}); // glyphs are cut by the clip, not by the layout rectangle
        EXPECT_EQ(drawer.AlignedTextOut(font, rect, text, flags, color, mode), 1);

        YTextSource source(text, &font);
        YTextLayout layout;
        layout.Start(rect, source, flags);
        YTextGlyph glyph;
        int32_t glyphs = 0;
        std::vector<RasterVisit> visits;
        while (layout.NextGlyph(glyph))
        {
            if (glyph.mask == nullptr)
                continue;
            ++glyphs;
            visits.clear();
            for (int32_t my = 0; my < glyph.mask->GetHeight(); ++my)
                for (int32_t mx = 0; mx < glyph.mask->GetWidth(); ++mx)
                {
                    const int32_t x = glyph.glyphX + mx;
                    const int32_t y = glyph.glyphY + my;
                    if (x < 0 || x > 63 || y < 0 || y > 30)
                        continue;
                    const uint8_t c = glyph.mask->GetCoverage()[mx + my * glyph.mask->GetWidth()];
                    visits.push_back({x, y, color, blend::Weight(230, c)});
                }
            test::ApplyRasterVisits(expected, visits, mode);
        }
        EXPECT_GE(glyphs, 10);
        ExpectSameRaster(target, expected, "TextOut", mode);
    }
}

TEST_F(YBitmapRasterTextTest, TextThatDrawsNothing)
{
    YBitmap target(40, 20);
    FillRasterPattern(target);
    const YBitmap before(target);
    YDrawerToYBitmap drawer(&target);
    drawer.AlignedTextOut(font, YRect{0, 0, 39, 19}, YString(""), 0, 0xFF000000u, kBlendCopy);
    drawer.AlignedTextOut(font, YRect{0, 0, 39, 19}, YString("    "), 0, 0xFF000000u, kBlendCopy);
    // Narrower than the first character: nothing, unless single-line.
    drawer.AlignedTextOut(font, YRect{0, 0, 2, 19}, YString("W"), 0, 0xFF000000u, kBlendCopy);
    drawer.AlignedTextOut(font, YRect{0, 0, 39, 19}, YString("W"), 0, 0x00000000u, kBlendAlphaBlend);
    ExpectSameRaster(target, before, "empty text", kBlendCopy);
    drawer.AlignedTextOut(font, YRect{0, 0, 2, 19}, YString("W"), kTextSingleLine, 0xFF000000u, kBlendCopy);
    EXPECT_NE(std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + 800),
              std::vector<uint32_t>(before.GetPixels(), before.GetPixels() + 800));
}

} // namespace
} // namespace corvale
