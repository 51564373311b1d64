#include "gui/YRasterTestSupport.h"
#include "gui/raster/YBitmapStretchBlt.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// The scaled blits (stretched, one-axis stretched, rotated, arc): their mappings on the worked
// positions, every mode against the blend core over the samples the Copy member writes, clipping,
// and rectangles that reach far outside both bitmaps.
namespace corvale
{
namespace raster_scaled_blits_test
{

using test::FillRasterPattern;
using test::RasterPixel;
using test::RasterVisit;

using BlitCall = std::function<void(YDrawerToYBitmap&, YBitmap&, int32_t mode, uint8_t alpha)>;

// A source whose every pixel is visible (alpha 1 and above), so the Copy member's output shows which
// pixels a blit draws.
YBitmap VisibleSource(int32_t width, int32_t height, uint32_t seed)
{
    YBitmap source(width, height);
    FillRasterPattern(source, seed);
    for (int32_t i = 0; i < width * height; ++i)
        source.GetPixels()[i] |= 0x01000000u;
    return source;
}

// What the blit draws in Copy at alpha 255 onto a cleared target: each drawn pixel holds its sample.
YBitmap DrawnSamples(int32_t width, int32_t height, const YRect& clip, YBitmap& source, const BlitCall& blit)
{
    YBitmap samples(width, height);
    samples.Fill(0);
    YDrawerToYBitmap drawer(&samples);
    drawer.SetClipRect(clip);
    blit(drawer, source, kBlendCopy, 255);
    return samples;
}

// Every mode against the core: the samples of the Copy member blended in the image form.
void ExpectBlitInEveryMode(const char* what, const YRect& clip, YBitmap& source, const BlitCall& blit)
{
    const YBitmap samples = DrawnSamples(20, 16, clip, source, blit);
    for (uint8_t alpha : {uint8_t(255), uint8_t(170)})
    {
        std::vector<RasterVisit> visits;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x)
            {
                const uint32_t sample = samples.GetPixels()[x + y * 20];
                if (sample != 0)
                    visits.push_back({x, y, sample, blend::Weight(sample >> 24, alpha)});
            }
        ASSERT_GT(visits.size(), 20u) << what;
        for (int32_t mode = 1; mode <= 26; ++mode)
        {
            YBitmap target(20, 16);
            FillRasterPattern(target, 5);
            YBitmap expected(target);
            YDrawerToYBitmap drawer(&target);
            drawer.SetClipRect(clip);
            blit(drawer, source, mode, alpha);
            test::ApplyRasterVisits(expected, visits, mode);
            test::ExpectSameRaster(target, expected, what, mode);
        }
    }
}

TEST(YBitmapRasterScaledBlitsTest, EveryFamilyMatchesTheCoreInEveryMode)
{
    YBitmap source = VisibleSource(7, 6, 2);
    const YRect clip{1, 2, 18, 14};
    ExpectBlitInEveryMode("StretchBlt", clip, source,
                          [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
                          { drawer.StretchBlt(YRect{-2, 0, 19, 15}, bitmap, YRect{1, 0, 6, 5}, alpha, mode); });
    ExpectBlitInEveryMode("StretchBltH", clip, source,
                          [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
                          { drawer.StretchBltH(YRect{0, 0, 17, 15}, bitmap, YRect{0, 1, 6, 3}, alpha, mode); });
    ExpectBlitInEveryMode("StretchBltV", clip, source,
                          [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
                          { drawer.StretchBltV(YRect{0, 0, 19, 15}, bitmap, YRect{2, 0, 5, 5}, alpha, mode); });
    ExpectBlitInEveryMode("StretchBltArc", clip, source,
                          [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
                          { drawer.StretchBltArc(YRect{0, 0, 19, 15}, bitmap, YRect{0, 0, 6, 5}, 5.5, 1.0, alpha, mode); });
    ExpectBlitInEveryMode("RotatedBlt", clip, source,
                          [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
                          { drawer.RotatedBlt(YRect{0, 0, 19, 15}, bitmap, YRect{0, 0, 6, 5}, 0.6f, alpha, mode); });
}

// The source columns a one-row stretch draws, read back from a source whose pixel i is i + 1.
std::vector<int32_t> StretchedColumns(int32_t sourceWidth, const YRect& destination, const YRect& area,
                                      const YRect& clip = YRect{0, 0, 19, 0})
{
    YBitmap source(sourceWidth, 1);
    for (int32_t i = 0; i < sourceWidth; ++i)
        source.GetPixels()[i] = 0xFF000000u | uint32_t(i + 1);
    YBitmap target(20, 1);
    target.Fill(0);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect(clip);
    drawer.StretchBlt(destination, source, area, 255, kBlendCopy);
    std::vector<int32_t> columns;
    for (int32_t x = 0; x < 20; ++x)
        columns.push_back(int32_t(target.GetPixels()[x] & 0xFFFFFF) - 1);
    return columns;
}

TEST(YBitmapRasterScaledBlitsTest, StretchMappingsAtTheEdges)
{
    // A source one pixel high samples the nearest column, halves to even.
    auto nearest = StretchedColumns(4, YRect{0, 0, 6, 0}, YRect{0, 0, 3, 0});
    EXPECT_EQ(std::vector<int32_t>(nearest.begin(), nearest.begin() + 8), (std::vector<int32_t>{0, 0, 1, 2, 2, 2, 3, -1}));
    // Reduction takes point samples.
    auto reduced = StretchedColumns(4, YRect{0, 0, 1, 0}, YRect{0, 0, 3, 0});
    EXPECT_EQ(reduced[0], 0);
    EXPECT_EQ(reduced[1], 3);
    // A negative source start moves the destination edge by whole columns.
    auto negative = StretchedColumns(10, YRect{0, 0, 4, 0}, YRect{-3, 0, 5, 0});
    EXPECT_EQ(std::vector<int32_t>(negative.begin(), negative.begin() + 5), (std::vector<int32_t>{-1, 0, 2, 4, 6}));
    // Past the source's last column the destination ends at the last position inside it.
    auto beyond = StretchedColumns(5, YRect{0, 0, 9, 0}, YRect{0, 0, 9, 0});
    EXPECT_EQ(std::vector<int32_t>(beyond.begin(), beyond.begin() + 6), (std::vector<int32_t>{0, 1, 2, 3, 4, -1}));
    // One destination column samples the source left.
    auto single = StretchedColumns(10, YRect{3, 0, 3, 0}, YRect{6, 0, 9, 0});
    EXPECT_EQ(single[3], 6);
    // Left of the clip the source start moves on by the cut columns.
    auto cut = StretchedColumns(10, YRect{0, 0, 18, 0}, YRect{0, 0, 9, 0}, YRect{2, 0, 19, 0});
    EXPECT_EQ(cut[1], -1);
    EXPECT_EQ(cut[2], 1);
    // A source rectangle starting past the last column samples that column and stays in the clip.
    auto past = StretchedColumns(5, YRect{0, 0, 3, 0}, YRect{5, 0, 9, 0}, YRect{0, 0, 2, 0});
    EXPECT_EQ(past[0], 4);
    EXPECT_EQ(past[1], -1);
    EXPECT_EQ(StretchedColumns(5, YRect{0, 0, 3, 0}, YRect{7, 0, 9, 0}, YRect{0, 0, 2, 0}), std::vector<int32_t>(20, -1));
    // Reversed or empty rectangles draw nothing.
    const std::vector<int32_t> none(20, -1);
    EXPECT_EQ(StretchedColumns(5, YRect{4, 0, 1, 0}, YRect{0, 0, 4, 0}), none);
    EXPECT_EQ(StretchedColumns(5, YRect{0, 0, 4, 0}, YRect{3, 0, 1, 0}), none);
}

TEST(YBitmapRasterScaledBlitsTest, BilinearEnlargementWeights)
{
    YBitmap source(2, 2);
    source.GetPixels()[0] = source.GetPixels()[2] = RasterPixel(0, 0, 0, 255);
    source.GetPixels()[1] = source.GetPixels()[3] = RasterPixel(255, 0, 0, 255);
    YBitmap target(4, 1);
    target.Fill(0);
    YDrawerToYBitmap drawer(&target);
    drawer.StretchBlt(YRect{0, 0, 3, 0}, source, YRect{0, 0, 1, 0}, 255, kBlendCopy);
    // Weights 0, 85, 170 and 255: the end columns are the source's, the inner ones its mix.
    const uint32_t weights[] = {0, 85, 170, 255};
    for (int32_t x = 0; x < 4; ++x)
    {
        const uint32_t w = weights[x];
        const uint32_t alpha = (w == 0 || w == 255) ? 255 : (255 * 255) >> 8;
        EXPECT_EQ(target.GetPixels()[x], RasterPixel(w == 255 ? 255 : (255 * w) >> 8, 0, 0, alpha)) << x;
    }
    // An empty source returns before the worker; an unscaled AlphaBlend copies opaque pixels.
    YBitmap empty;
    drawer.StretchBlt(YRect{0, 0, 3, 0}, empty, YRect{0, 0, 1, 0}, 255, kBlendAlphaBlend);
    target.Fill(RasterPixel(9, 9, 9, 9));
    drawer.StretchBlt(YRect{2, 0, 3, 0}, source, YRect{0, 0, 1, 0}, 255, kBlendAlphaBlend);
    EXPECT_EQ(target.GetPixels()[2], RasterPixel(0, 0, 0, 9));
    EXPECT_EQ(target.GetPixels()[3], RasterPixel(255, 0, 0, 9));
}

// The source rows of a StretchBltH column, read back from a source whose row r is r + 1.
std::vector<int32_t> RepeatedRows(const YRect& destination, const YRect& area, const YRect& clip)
{
    YBitmap source(3, 4);
    for (int32_t i = 0; i < 12; ++i)
        source.GetPixels()[i] = 0xFF000000u | uint32_t(i / 3 + 1);
    YBitmap target(4, 9);
    target.Fill(0);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect(clip);
    drawer.StretchBltH(destination, source, area, 255, kBlendCopy);
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < 9; ++y)
        rows.push_back(int32_t(target.GetPixels()[2 + y * 4] & 0xFFFFFF) - 1);
    return rows;
}

TEST(YBitmapRasterScaledBlitsTest, OneAxisStretchesRepeatFromTheEdgeAsPassed)
{
    EXPECT_EQ(RepeatedRows(YRect{0, 1, 2, 7}, YRect{0, 0, 2, 2}, YRect{0, 0, 3, 8}),
              (std::vector<int32_t>{-1, 0, 1, 2, 0, 1, 2, 0, -1}));
    EXPECT_EQ(RepeatedRows(YRect{0, 1, 2, 7}, YRect{0, 0, 2, 2}, YRect{0, 2, 3, 8}),
              (std::vector<int32_t>{-1, -1, 1, 2, 0, 1, 2, 0, -1}));
    // Rows partly outside the source repeat only those inside; none inside draws nothing.
    EXPECT_EQ(RepeatedRows(YRect{0, 0, 2, 5}, YRect{0, -2, 2, 1}, YRect{0, 0, 3, 8}),
              (std::vector<int32_t>{0, 1, 0, 1, 0, 1, -1, -1, -1}));
    EXPECT_EQ(RepeatedRows(YRect{0, 0, 2, 5}, YRect{0, 4, 2, 9}, YRect{0, 0, 3, 8}), std::vector<int32_t>(9, -1));
    EXPECT_EQ(RepeatedRows(YRect{0, 0, 2, 5}, YRect{0, -5, 2, -1}, YRect{0, 0, 3, 8}), std::vector<int32_t>(9, -1));

    // StretchBltV is the transpose: columns repeat across, rows scale down.
    YBitmap source = VisibleSource(4, 3, 7);
    YBitmap across(9, 3);
    across.Fill(0);
    YDrawerToYBitmap drawer(&across);
    drawer.StretchBltV(YRect{1, 0, 7, 2}, source, YRect{1, 0, 2, 2}, 255, kBlendCopy);
    for (int32_t x = 1; x <= 7; ++x)
        for (int32_t y = 0; y < 3; ++y)
            EXPECT_EQ(across.GetPixels()[x + y * 9], source.GetPixels()[1 + (x - 1) % 2 + y * 4]) << x << ", " << y;
}

TEST(YBitmapRasterScaledBlitsTest, RotationMapsFromTheRectangleAsPassed)
{
    YBitmap source = VisibleSource(9, 9, 4);
    // Angle 0 draws the bilinear stretch of the same rectangles.
    const BlitCall rotated = [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
    { drawer.RotatedBlt(YRect{1, 1, 17, 17}, bitmap, YRect{0, 0, 8, 8}, 0.0f, alpha, mode); };
    const BlitCall stretched = [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
    { drawer.StretchBlt(YRect{1, 1, 17, 17}, bitmap, YRect{0, 0, 8, 8}, alpha, mode); };
    const YRect whole{0, 0, 19, 19};
    const YBitmap a = DrawnSamples(20, 20, whole, source, rotated);
    const YBitmap b = DrawnSamples(20, 20, whole, source, stretched);
    test::ExpectSameRaster(a, b, "angle 0", kBlendCopy);

    // A quarter turn puts the source's bottom edge on the right of the window.
    YBitmap marked(5, 5);
    marked.Fill(RasterPixel(1, 1, 1, 255));
    for (int32_t x = 0; x < 5; ++x)
        marked.GetPixels()[x + 4 * 5] = RasterPixel(200, 0, 0, 255);
    const BlitCall quarter = [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
    { drawer.RotatedBlt(YRect{0, 0, 4, 4}, bitmap, YRect{0, 0, 4, 4}, std::numbers::pi_v<float> / 2, alpha, mode); };
    const YBitmap turned = DrawnSamples(5, 5, YRect{0, 0, 4, 4}, marked, quarter);
    EXPECT_EQ(turned.GetPixels()[4 + 2 * 5], RasterPixel(200, 0, 0, 255));
    EXPECT_EQ(turned.GetPixels()[0 + 2 * 5], RasterPixel(1, 1, 1, 255));
    // A quarter turn of an even square covers its whole window, pixel (x, y) from source pixel
    // (9 - y, x): the rounding of the sine and cosine puts half of an edge column a few millionths
    // outside the source, which still counts as on its edge.
    YBitmap even = VisibleSource(10, 10, 2);
    const YBitmap covered =
        DrawnSamples(10, 10, YRect{0, 0, 9, 9}, even,
                     [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
                     {
                         drawer.RotatedBlt(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 9, 9},
                                           std::numbers::pi_v<float> / 2, alpha, mode);
                     });
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(covered.GetPixels()[x + y * 10], even.GetPixels()[(9 - y) + x * 10]) << x << ", " << y;

    // Inside the clip a clipped rotation draws what the unclipped one draws.
    const BlitCall knob = [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
    { drawer.RotatedBlt(YRect{-3, 2, 16, 19}, bitmap, YRect{0, 0, 8, 8}, 0.7f, alpha, mode); };
    const YBitmap full = DrawnSamples(20, 20, whole, source, knob);
    const YRect clip{4, 6, 11, 15};
    const YBitmap part = DrawnSamples(20, 20, clip, source, knob);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
        {
            const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
            ASSERT_EQ(part.GetPixels()[x + y * 20], inside ? full.GetPixels()[x + y * 20] : 0u) << x << ", " << y;
        }

    // A window without width or height draws nothing; a source rectangle beyond the bitmap is
    // drawn only where it maps inside the bitmap; a one-pixel source is sampled as it is.
    const YBitmap flat = DrawnSamples(20, 20, whole, source,
                                      [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
                                      { drawer.RotatedBlt(YRect{2, 5, 12, 5}, bitmap, YRect{0, 0, 8, 8}, 0.3f, alpha, mode); });
    EXPECT_EQ(flat.GetPixels()[7 + 5 * 20], 0u);
    const YBitmap beyond = DrawnSamples(20, 20, whole, source,
                                        [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
                                        { drawer.RotatedBlt(YRect{0, 0, 19, 19}, bitmap, YRect{-9, -9, 8, 8}, 0.0f, alpha, mode); });
    EXPECT_EQ(beyond.GetPixels()[0], 0u);
    EXPECT_EQ(beyond.GetPixels()[19 + 19 * 20], source.GetPixels()[80]);
    YBitmap dot = VisibleSource(1, 1, 3);
    const YBitmap spread = DrawnSamples(20, 20, whole, dot,
                                        [](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
                                        { drawer.RotatedBlt(YRect{0, 0, 3, 3}, bitmap, YRect{0, 0, 0, 0}, 0.2f, alpha, mode); });
    EXPECT_EQ(spread.GetPixels()[2 + 2 * 20], dot.GetPixels()[0]);
}

// Which pixels of a 5 x 5 (centre on a pixel) or 6 x 6 destination an arc window draws.
std::vector<std::string> ArcWindow(int32_t size, double angle1, double angle2, const YRect& clip = YRect{0, 0, 5, 5})
{
    YBitmap source = VisibleSource(size, size, 1);
    const YBitmap drawn = DrawnSamples(6, 6, clip, source,
                                       [&](YDrawerToYBitmap& drawer, YBitmap& bitmap, int32_t mode, uint8_t alpha)
                                       {
                                           drawer.StretchBltArc(YRect{0, 0, size - 1, size - 1}, bitmap,
                                                                YRect{0, 0, size - 1, size - 1}, angle1, angle2,
                                                                alpha, mode);
                                       });
    std::vector<std::string> rows;
    for (int32_t y = 0; y < size; ++y)
    {
        std::string row;
        for (int32_t x = 0; x < size; ++x)
        {
            const uint32_t pixel = drawn.GetPixels()[x + y * 6];
            row += pixel == 0 ? '.' : (pixel == source.GetPixels()[x + y * size] ? '#' : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(YBitmapRasterScaledBlitsTest, ArcWindowsAboutTheCentre)
{
    const double pi = std::numbers::pi;
    // The whole turn draws everything, pixel for pixel at equal sizes.
    EXPECT_EQ(ArcWindow(5, 0, 2 * pi), std::vector<std::string>(5, "#####"));
    // From pi to 2 pi: on or right of the centre column, the centre included.
    EXPECT_EQ(ArcWindow(5, pi, 2 * pi), (std::vector<std::string>{"..###", "..###", "..###", "..###", "..###"}));
    // From 0 to pi: left of it and the column straight above, but not below nor the centre.
    EXPECT_EQ(ArcWindow(5, 2 * pi - 2 * pi, pi), (std::vector<std::string>{"###..", "###..", "##...", "##...", "##..."}));
    // The order of the angles does not matter; beyond 2 pi nothing wraps round.
    EXPECT_EQ(ArcWindow(5, 2 * pi, pi), ArcWindow(5, pi, 2 * pi));
    EXPECT_EQ(ArcWindow(5, 1.5 * pi, 7.0), ArcWindow(5, 1.5 * pi, 2 * pi));
    // Equal angles: only the pixels exactly at that direction.
    EXPECT_EQ(ArcWindow(5, pi, pi), (std::vector<std::string>{"..#..", "..#..", ".....", ".....", "....."}));
    // An even size puts the centre between pixels; the upper half from the left to the right.
    EXPECT_EQ(ArcWindow(6, pi / 2, 1.5 * pi),
              (std::vector<std::string>{"######", "######", "######", "......", "......", "......"}));
    // A clipped call keeps the slice's apex at the centre of the whole rectangle.
    const auto whole = ArcWindow(6, 0.3, 2.9);
    const auto clipped = ArcWindow(6, 0.3, 2.9, YRect{1, 2, 4, 5});
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(clipped[y][x], (x >= 1 && x <= 4 && y >= 2) ? whole[y][x] : '.') << x << ", " << y;
}

TEST(YBitmapRasterScaledBlitsTest, GlobalAlphaZeroLeavesTheTargetExceptInCopy)
{
    YBitmap source = VisibleSource(6, 6, 5);
    const std::vector<BlitCall> families = {
        [](YDrawerToYBitmap& d, YBitmap& b, int32_t mode, uint8_t alpha)
        { d.StretchBlt(YRect{0, 0, 9, 9}, b, YRect{0, 0, 5, 5}, alpha, mode); },
        [](YDrawerToYBitmap& d, YBitmap& b, int32_t mode, uint8_t alpha)
        { d.StretchBltH(YRect{0, 0, 9, 9}, b, YRect{0, 0, 5, 5}, alpha, mode); },
        [](YDrawerToYBitmap& d, YBitmap& b, int32_t mode, uint8_t alpha)
        { d.StretchBltV(YRect{0, 0, 9, 9}, b, YRect{0, 0, 5, 5}, alpha, mode); },
        [](YDrawerToYBitmap& d, YBitmap& b, int32_t mode, uint8_t alpha)
        { d.RotatedBlt(YRect{0, 0, 9, 9}, b, YRect{0, 0, 5, 5}, 0.4f, alpha, mode); },
        [](YDrawerToYBitmap& d, YBitmap& b, int32_t mode, uint8_t alpha)
        { d.StretchBltArc(YRect{0, 0, 9, 9}, b, YRect{0, 0, 5, 5}, 0.0, 7.0, alpha, mode); }};
    for (const BlitCall& family : families)
    {
        YBitmap target(10, 10);
        target.Fill(RasterPixel(9, 8, 7, 255));
        const YBitmap before(target);
        YDrawerToYBitmap drawer(&target);
        family(drawer, source, kBlendAlphaBlend, 0);
        test::ExpectSameRaster(target, before, "alpha 0", kBlendAlphaBlend);
        family(drawer, source, kBlendCopy, 0);
        EXPECT_EQ(target.GetPixels()[5 + 5 * 10] >> 24, 0u);
        EXPECT_NE(target.GetPixels()[5 + 5 * 10], before.GetPixels()[5 + 5 * 10]);
    }
}

TEST(YBitmapRasterScaledBlitsTest, AStretchOntoItsOwnBitmapReadsEarlierWrites)
{
    YBitmap bitmap = VisibleSource(12, 10, 8);
    YBitmap expected(bitmap);
    const uint32_t color = 0xC8FFFFFFu;
    // Pixel by pixel, row after row: nearest source pixel of the bitmap as it is at that moment.
    for (int32_t y = 2; y <= 9; ++y)
        for (int32_t x = 3; x <= 11; ++x)
        {
            const float sx = float(x - 3) * (8.0f / 8.0f) + 1.0f;
            const float sy = float(y - 2) * 1.0f + 2.0f;
            const uint32_t sample = expected.GetPixels()[int32_t(std::nearbyint(sy)) * 12 + int32_t(std::nearbyint(sx))];
            blend::Add::Blend(expected.GetPixels()[x + y * 12], sample, blend::Weight(sample >> 24, color >> 24));
        }
    YRect destination{3, 2, 11, 9};
    // Each row reads its own row two columns back, already written from column 5 on.
    StretchBlt_Add(bitmap, destination, bitmap, 1.0f, 2.0f, 9.0f, 9.0f, color, 0);
    test::ExpectSameRaster(bitmap, expected, "self stretch", kBlendAdd);
}

TEST(YBitmapRasterScaledBlitsTest, RandomBlitsStayInsideTheClipAndTheSource)
{
    std::mt19937 random(6060);
    std::uniform_int_distribution<int32_t> small(-30, 50);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> pick(0, 7);
    auto coordinate = [&] { return pick(random) == 0 ? any(random) : small(random); };
    const float angles[] = {0.0f, 1.0f, -2.5f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), 3.14159f, 100.0f};
    for (int32_t round = 0; round < 400; ++round)
    {
        YBitmap source = VisibleSource(1 + pick(random) * 3, 1 + pick(random) * 2, uint32_t(round));
        YBitmap target(24, 20);
        FillRasterPattern(target, uint32_t(round));
        const YBitmap before(target);
        YDrawerToYBitmap drawer(&target);
        const YRect clip{3, 2, 19, 16};
        drawer.SetClipRect(clip);
        const YRect destination{coordinate(), coordinate(), coordinate(), coordinate()};
        const YRect area{coordinate(), coordinate(), coordinate(), coordinate()};
        const int32_t mode = 1 + round % 26;
        drawer.StretchBlt(destination, source, area, 200, mode);
        drawer.StretchBltH(destination, source, area, 200, mode);
        drawer.StretchBltV(destination, source, area, 200, mode);
        drawer.RotatedBlt(destination, source, area, angles[pick(random)], 200, mode);
        drawer.StretchBltArc(destination, source, area, -1.0, 7.0, 200, mode);
        test::ExpectUnchangedOutsideClip(target, before, clip);
    }
}

} // namespace raster_scaled_blits_test
} // namespace corvale
