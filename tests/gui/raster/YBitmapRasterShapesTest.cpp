#include "gui/YRasterTestSupport.h"
#include "gui/bitmaps/YLineWalk.h"
#include "gui/raster/YBitmapLineF.h"
#include "gui/raster/YBitmapRectangle.h"
#include "gui/raster/YBitmapRoundRectangle.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// The colour families: filled rectangles, outlines, integer and sub-pixel lines and rounded
// outlines, each checked in all 26 modes against the blend core on the family's own map of weights,
// and the geometry of each against the figures its description gives.
namespace corvale
{
namespace
{

using test::ExpectSameRaster;
using test::FillRasterPattern;
using test::RasterPixel;
using test::RasterVisit;

constexpr uint32_t kShapesColor = RasterPixel(30, 140, 220, 200);

// Draws through the drawer in every mode and compares with the visits (x, y, coverage) applied by
// the core in order.
void ShapesExpectEveryMode(const char* what, int32_t width, int32_t height, const YRect& clip, uint32_t color,
                           const std::vector<std::pair<YPoint, uint32_t>>& coverage,
                           const std::function<void(YDrawerToYBitmap&, int32_t)>& draw)
{
    for (int32_t mode = 1; mode <= 26; ++mode)
    {
        YBitmap target(width, height);
        FillRasterPattern(target);
        YBitmap expected(target);
        YDrawerToYBitmap drawer(&target);
        drawer.SetClipRect(clip);
        draw(drawer, mode);
        std::vector<RasterVisit> visits;
        for (const auto& [point, weight] : coverage)
            if (point.x >= clip.left && point.x <= clip.right && point.y >= clip.top &&
                point.y <= clip.bottom)
                visits.push_back({point.x, point.y, color, blend::Weight(color >> 24, weight)});
        test::ApplyRasterVisits(expected, visits, mode);
        ExpectSameRaster(target, expected, what, mode);
    }
}

TEST(YBitmapRasterShapesTest, FillRectangleMatchesTheCoreInEveryMode)
{
    std::vector<std::pair<YPoint, uint32_t>> coverage;
    for (int32_t y = 2; y <= 6; ++y)
        for (int32_t x = 1; x <= 7; ++x)
            coverage.push_back({YPoint{x, y}, 255});
    ShapesExpectEveryMode("FillRectangle", 10, 9, YRect{0, 2, 7, 8}, kShapesColor, coverage,
                          [](YDrawerToYBitmap& drawer, int32_t mode) {
                              drawer.FillRectangle(YRect{9, 6, 1, 0}, kShapesColor, mode);
                          });
}

TEST(YBitmapRasterShapesTest, OpaqueAlphaBlendFillsAsCopy)
{
    YBitmap target(12, 12);
    target.Fill(RasterPixel(1, 1, 1, 7));
    target.SetChanged(false);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect(YRect{0, 0, 9, 9});
    drawer.FillRectangle(YRect{0, 0, 20, 20}, RasterPixel(5, 6, 7, 255), kBlendAlphaBlend);
    EXPECT_TRUE(target.IsChanged());
    EXPECT_EQ(target.GetPixels()[9 + 9 * 12], RasterPixel(5, 6, 7, 255));
    EXPECT_EQ(target.GetPixels()[10 + 9 * 12], RasterPixel(1, 1, 1, 7));
    EXPECT_EQ(target.GetPixels()[9 + 10 * 12], RasterPixel(1, 1, 1, 7));
    target.SetChanged(false);
    drawer.FillRectangle(YRect{0, 0, 0, 0}, RasterPixel(5, 6, 7, 254), kBlendAlphaBlend);
    EXPECT_FALSE(target.IsChanged());
}

TEST(YBitmapRasterShapesTest, RectangleOutlinesMatchTheCoreInEveryMode)
{
    // (1, 1, 8, 6): rows 1 and 6 in full, columns 1 and 8 over rows 2 to 5.
    std::vector<std::pair<YPoint, uint32_t>> frame;
    for (int32_t y : {1, 6})
        for (int32_t x = 1; x <= 8; ++x)
            frame.push_back({YPoint{x, y}, 255});
    for (int32_t x : {1, 8})
        for (int32_t y = 2; y <= 5; ++y)
            frame.push_back({YPoint{x, y}, 255});
    ShapesExpectEveryMode("Rectangle", 10, 8, YRect{0, 0, 9, 7}, kShapesColor, frame,
                          [](YDrawerToYBitmap& drawer, int32_t mode) {
                              drawer.Rectangle(YRect{8, 6, 1, 1}, kShapesColor, mode);
                          });
    // Cut by the clip: the top edge's row lies outside and is left out.
    ShapesExpectEveryMode("Rectangle clipped", 10, 8, YRect{2, 2, 9, 7}, kShapesColor, frame,
                          [](YDrawerToYBitmap& drawer, int32_t mode) {
                              drawer.Rectangle(YRect{1, 1, 8, 6}, kShapesColor, mode);
                          });
    // One row high: the row is drawn twice; one column wide: the pixels between the ends twice.
    std::vector<std::pair<YPoint, uint32_t>> flat;
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t x = 2; x <= 5; ++x)
            flat.push_back({YPoint{x, 3}, 255});
    ShapesExpectEveryMode("Rectangle one row", 8, 6, YRect{0, 0, 7, 5}, kShapesColor, flat,
                          [](YDrawerToYBitmap& drawer, int32_t mode) {
                              drawer.Rectangle(YRect{2, 3, 5, 3}, kShapesColor, mode);
                          });
    std::vector<std::pair<YPoint, uint32_t>> thin = {{YPoint{4, 1}, 255}, {YPoint{4, 4}, 255}};
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t y = 2; y <= 3; ++y)
            thin.push_back({YPoint{4, y}, 255});
    ShapesExpectEveryMode("Rectangle one column", 8, 6, YRect{0, 0, 7, 5}, kShapesColor, thin,
                          [](YDrawerToYBitmap& drawer, int32_t mode) {
                              drawer.Rectangle(YRect{4, 1, 4, 4}, kShapesColor, mode);
                          });
}

TEST(YBitmapRasterShapesTest, ColumnAndRowRuns)
{
    YBitmap target(8, 12);
    target.Fill(RasterPixel(10, 20, 30, 0));
    target.SetClipRect(YRect{0, 0, 6, 11});
    const uint32_t clear = RasterPixel(1, 2, 3, 0);
    RectangleColumn_Average(target, 3, 10, 4, clear);
    for (int32_t y = 0; y < 12; ++y)
        EXPECT_EQ(target.GetPixels()[3 + y * 8],
                  y >= 4 && y <= 10 ? RasterPixel(1, 2, 3, 0) : RasterPixel(10, 20, 30, 0));
    RectangleColumn_Average(target, 7, 0, 11, clear); // right of the clip: nothing
    EXPECT_EQ(target.GetPixels()[7], RasterPixel(10, 20, 30, 0));
    target.Fill(RasterPixel(10, 20, 30, 255));
    RectangleColumn_DecContrast(target, 2, -5, 5, RasterPixel(0, 0, 255, 255)); // red kept, the rest to 127
    EXPECT_EQ(target.GetPixels()[2 + 5 * 8], RasterPixel(127, 127, 30, 255));
    EXPECT_EQ(target.GetPixels()[2 + 6 * 8], RasterPixel(10, 20, 30, 255));
    RectangleRow_DecContrast(target, 9, 0, -3, RasterPixel(0, 0, 255, 255));
    EXPECT_EQ(target.GetPixels()[6], RasterPixel(127, 127, 30, 255));
    EXPECT_EQ(target.GetPixels()[7], RasterPixel(10, 20, 30, 255));
}

TEST(YBitmapRasterShapesTest, IntegerLinesMatchTheCoreInEveryMode)
{
    // (0, 0) to (4, 1): the worked weights; the same pixels and weights in either direction.
    const std::vector<std::pair<YPoint, uint32_t>> line = {
        {YPoint{0, 0}, 255}, {YPoint{1, 0}, 191}, {YPoint{1, 1}, 64}, {YPoint{2, 1}, 127},
        {YPoint{2, 0}, 128}, {YPoint{3, 1}, 191}, {YPoint{3, 0}, 64}, {YPoint{4, 1}, 255}};
    ShapesExpectEveryMode("Line", 6, 3, YRect{0, 0, 5, 2}, kShapesColor, line,
                          [](YDrawerToYBitmap& drawer, int32_t mode) {
                              drawer.Line(YPoint{0, 0}, YPoint{4, 1}, YPen{kShapesColor, 5, mode});
                          });
    ShapesExpectEveryMode("Line reversed", 6, 3, YRect{0, 0, 5, 2}, kShapesColor, line,
                          [](YDrawerToYBitmap& drawer, int32_t mode) {
                              drawer.Line(YPoint{4, 1}, YPoint{0, 0}, YPen{kShapesColor, 1, mode});
                          });
    // Vertical and diagonal lines: one pixel per step at full weight; a point is one pixel.
    ShapesExpectEveryMode(
        "Line diagonal", 6, 6, YRect{0, 0, 5, 5}, kShapesColor,
        {{YPoint{4, 1}, 255}, {YPoint{3, 2}, 255}, {YPoint{2, 3}, 255}, {YPoint{1, 4}, 255}},
        [](YDrawerToYBitmap& drawer, int32_t mode) {
            drawer.Line(YPoint{1, 4}, YPoint{4, 1}, YPen{kShapesColor, 1, mode});
        });
    ShapesExpectEveryMode("Line point", 6, 6, YRect{0, 0, 5, 5}, kShapesColor, {{YPoint{2, 2}, 255}},
                          [](YDrawerToYBitmap& drawer, int32_t mode) {
                              drawer.Line(YPoint{2, 2}, YPoint{2, 2}, YPen{kShapesColor, 1, mode});
                          });
}

TEST(YBitmapRasterShapesTest, IntegerLinesAreCutAtTheClipWithFullEnds)
{
    YBitmap target(20, 20);
    target.Fill(0);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect(YRect{0, 0, 9, 19});
    drawer.Line(YPoint{-100000, 3}, YPoint{100000, 3}, YPen{0xFFFFFFFFu, 1, kBlendCopy});
    for (int32_t x = 0; x < 20; ++x)
        EXPECT_EQ(target.GetPixels()[x + 3 * 20], x <= 9 ? 0xFFFFFFFFu : 0u);
    // A run of three LineTo calls in Invert restores the shared point's colour.
    target.Fill(RasterPixel(10, 20, 30, 40));
    drawer.LineTo(YPoint{2, 10}, YPen{0xFF000000u, 1, kBlendInvert});
    drawer.LineTo(YPoint{5, 10}, YPen{0xFF000000u, 1, kBlendInvert});
    drawer.LineTo(YPoint{8, 10}, YPen{0xFF000000u, 1, kBlendInvert});
    drawer.EndLineTo();
    EXPECT_EQ(target.GetPixels()[5 + 10 * 20], RasterPixel(10, 20, 30, 40));
    EXPECT_EQ(target.GetPixels()[4 + 10 * 20], RasterPixel(245, 235, 225, 40));
}

// The splats of a float segment with their coverages, in the order the walk lays them.
std::vector<std::pair<YPoint, uint32_t>> ShapesSplats(YPointF from, YPointF to, const YRect& clip)
{
    std::vector<std::pair<YPoint, uint32_t>> splats;
    linewalk::WalkAntialiasedLine<true>(from, to, clip,
                                        [&](int32_t x, int32_t y, uint32_t c) {
                                            splats.push_back({YPoint{x, y}, c});
                                        });
    return splats;
}

TEST(YBitmapRasterShapesTest, SubPixelLinesMatchTheCoreInEveryMode)
{
    const YRect clip{0, 0, 15, 11};
    const YPointF from{1.25, 2.5};
    const YPointF to{13.75, 8.1};
    ShapesExpectEveryMode("LineToF", 16, 12, clip, kShapesColor, ShapesSplats(from, to, clip),
                          [&](YDrawerToYBitmap& drawer, int32_t mode) {
                              drawer.LineToF(to, from, YPen{kShapesColor, 3, mode});
                          });
    // A run of two segments blends the joint twice.
    auto run = ShapesSplats(YPointF{2, 2}, YPointF{6, 2}, clip);
    const auto second = ShapesSplats(YPointF{6, 2}, YPointF{6, 9}, clip);
    run.insert(run.end(), second.begin(), second.end());
    ShapesExpectEveryMode("LineToF run", 16, 12, clip, kShapesColor, run,
                          [](YDrawerToYBitmap& drawer, int32_t mode)
                          {
                              const YPen pen{kShapesColor, 1, mode};
                              drawer.LineToF(YPointF{2, 2}, pen);
                              drawer.LineToF(YPointF{6, 2}, pen);
                              drawer.LineToF(YPointF{6, 9}, pen);
                              drawer.EndLineTo();
                          });
}

TEST(YBitmapRasterShapesTest, SubPixelLineGeometry)
{
    const YRect clip{0, 0, 999, 999};
    using Splats = std::vector<std::pair<YPoint, uint32_t>>;
    // (10, 5) to (13, 5): one full splat per whole pixel; to (12.5, 5): none at 13.
    EXPECT_EQ(
        ShapesSplats(YPointF{10, 5}, YPointF{13, 5}, clip),
        (Splats{{YPoint{10, 5}, 255}, {YPoint{11, 5}, 255}, {YPoint{12, 5}, 255}, {YPoint{13, 5}, 255}}));
    EXPECT_EQ(ShapesSplats(YPointF{10, 5}, YPointF{12.5, 5}, clip).size(), 3u);
    // A splat half-way: (11, 5) gets 127, (10, 5) 128.
    EXPECT_EQ(ShapesSplats(YPointF{10.5, 5}, YPointF{10.5, 5}, clip),
              (Splats{{YPoint{11, 5}, 127}, {YPoint{10, 5}, 128}}));
    // A vertical segment either way: eleven splats from (5, 0) down.
    const Splats down = ShapesSplats(YPointF{5, 0}, YPointF{5, 10}, clip);
    EXPECT_EQ(down.size(), 11u);
    EXPECT_EQ(ShapesSplats(YPointF{5, 10}, YPointF{5, 0}, clip), down);
    EXPECT_EQ(down.front().first, (YPoint{5, 0}));
    // A nearly vertical rising segment is walked from its upper end, as the falling one is.
    EXPECT_EQ(ShapesSplats(YPointF{5, 900}, YPointF{5.5, 0}, clip),
              ShapesSplats(YPointF{5.5, 0}, YPointF{5, 900}, clip));
    // A clip one column wide takes no float line.
    EXPECT_TRUE(ShapesSplats(YPointF{3, 0}, YPointF{3, 9}, YRect{3, 0, 3, 9}).empty());
    // Drawn in Add (DrawLineF_Add), the rising segment equals the falling one pixel for pixel.
    YBitmap rising(8, 950);
    YBitmap falling(8, 950);
    rising.Fill(0);
    falling.Fill(0);
    DrawLineF_Add(rising, YPointF{5, 900}, YPointF{5.5, 0}, 0xFF406080u);
    DrawLineF_Add(falling, YPointF{5.5, 0}, YPointF{5, 900}, 0xFF406080u);
    ExpectSameRaster(rising, falling, "rising Add line", kBlendAdd);
}

// (0, 0, 6, 6) with radius 3: the worked map of weights (a dot, -1, is a pixel not visited).
const int32_t kShapesRoundMap[7][7] = {
    {-1, 60, 211, 255, 211, 60, -1}, {60, 195, 44, -1, 44, 195, 60}, {211, 44, -1, -1, -1, 44, 211},
    {255, -1, -1, -1, -1, -1, 255},  {211, 44, -1, -1, -1, 44, 211}, {60, 195, 44, -1, 44, 195, 60},
    {-1, 60, 211, 255, 211, 60, -1},
};

// The rounded outline's weights by pixel, read back through Copy: a colour of alpha 255 writes each
// visited pixel's weight into its alpha byte (a pixel of weight 0 keeps the colour's blue). For
// r >= 1 every pixel is visited at most once.
std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>>
ShapesRoundVisits(const YRect& rect, int32_t radius, int32_t width, int32_t height)
{
    YBitmap marks(width, height);
    marks.Fill(0x00000000u);
    RoundRectangle_Copy(marks, rect, radius, 0xFF0000FFu);
    std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>> visits;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t mark = marks.GetPixels()[x + y * width];
            if (mark != 0)
                visits[{x, y}].push_back(mark >> 24);
        }
    return visits;
}

TEST(YBitmapRasterShapesTest, RoundRectangleWeightsOfTheWorkedCorners)
{
    const auto visits = ShapesRoundVisits(YRect{0, 0, 6, 6}, 3, 7, 7);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x)
        {
            const auto found = visits.find({x, y});
            if (kShapesRoundMap[y][x] < 0)
            {
                EXPECT_EQ(found, visits.end()) << x << ", " << y;
            }
            else if (found != visits.end())
            {
                EXPECT_EQ(int32_t(found->second.front()), kShapesRoundMap[y][x]) << x << ", " << y;
            }
            else
            {
                ADD_FAILURE() << x << ", " << y << " not visited";
            }
        }
    // Radius 2 on (0, 0, 4, 4): corners not visited; 186 and 69 on the arc; side middles 255.
    const auto two = ShapesRoundVisits(YRect{0, 0, 4, 4}, 2, 5, 5);
    EXPECT_EQ(two.count({0, 0}), 0u);
    EXPECT_EQ(two.at({1, 0}).front(), 186u);
    EXPECT_EQ(two.at({4, 3}).front(), 186u);
    EXPECT_EQ(two.at({1, 1}).front(), 69u);
    EXPECT_EQ(two.at({2, 0}).front(), 255u);
    // A radius above the clamp: (0, 0, 11, 7) with 100 draws with 3.
    const auto clamped = ShapesRoundVisits(YRect{0, 0, 11, 7}, 100, 12, 8);
    EXPECT_EQ(clamped.at({1, 0}).front(), 60u);
    EXPECT_EQ(clamped.at({6, 0}).front(), 255u);
    EXPECT_EQ(clamped.count({0, 0}), 0u);
}

TEST(YBitmapRasterShapesTest, RoundRectangleZeroWeightsAndPlainOutlines)
{
    // Radius 5 on (0, 0, 10, 10): the circle passes through pixel centres; Copy writes weight 0.
    YBitmap target(11, 11);
    target.Fill(0x11223344u);
    RoundRectangle_Copy(target, YRect{0, 0, 10, 10}, 5, RasterPixel(1, 2, 3, 255));
    EXPECT_EQ(target.GetPixels()[2], RasterPixel(1, 2, 3, 0));            // (2, 0) weight 0
    EXPECT_EQ(target.GetPixels()[2 + 1 * 11], RasterPixel(1, 2, 3, 255)); // (2, 1) weight 255
    EXPECT_EQ(target.GetPixels()[1 + 1 * 11], RasterPixel(1, 2, 3, 0));   // last step, weight 0
    // Radius 1: the corner pixels are visited with weight 0 and stay in AlphaBlend.
    target.Fill(0x11223344u);
    RoundRectangle_AlphaBlend(target, YRect{0, 0, 10, 10}, 1, RasterPixel(1, 2, 3, 255));
    EXPECT_EQ(target.GetPixels()[0], 0x11223344u);
    EXPECT_EQ(target.GetPixels()[1], RasterPixel(1, 2, 3, 0x11));
    // Radius 0 and a negative radius draw the plain outline, the corners blended twice.
    for (int32_t radius : {0, -2})
    {
        YBitmap plain(8, 8);
        plain.Fill(RasterPixel(0, 0, 0, 9));
        YDrawerToYBitmap drawer(&plain);
        drawer.RoundRectangle(YRect{1, 1, 6, 6}, radius, RasterPixel(0, 0, 100, 255), kBlendAdd);
        EXPECT_EQ(plain.GetPixels()[1 + 1 * 8], RasterPixel(0, 0, 200, 9)) << radius;
        EXPECT_EQ(plain.GetPixels()[6 + 6 * 8], RasterPixel(0, 0, 200, 9)) << radius;
        EXPECT_EQ(plain.GetPixels()[3 + 1 * 8], RasterPixel(0, 0, 100, 9)) << radius;
        EXPECT_EQ(plain.GetPixels()[0], RasterPixel(0, 0, 0, 9)) << radius;
        EXPECT_EQ(plain.GetPixels()[7 + 7 * 8], RasterPixel(0, 0, 0, 9)) << radius;
    }
}

TEST(YBitmapRasterShapesTest, RoundRectangleMatchesTheCoreInEveryMode)
{
    // The visits of (1, 1, 9, 8) with radius 3, each once, read back through Copy.
    const YRect rect{1, 1, 9, 8};
    std::vector<std::pair<YPoint, uint32_t>> coverage;
    for (const auto& [point, weights] : ShapesRoundVisits(rect, 3, 11, 10))
        coverage.push_back({YPoint{point.first, point.second}, weights.front()});
    ShapesExpectEveryMode("RoundRectangle", 11, 10, YRect{0, 0, 8, 9}, kShapesColor, coverage,
                          [&](YDrawerToYBitmap& drawer, int32_t mode) {
                              drawer.RoundRectangle(YRect{9, 8, 1, 1}, 3, kShapesColor, mode);
                          });
}

TEST(YBitmapRasterShapesTest, RoundRectangleBeyondTheThirtyTwoBitSquare)
{
    // Radius 50,000: (r + 1)(r - 1) does not fit 32 bits; the first arc step still lies on the
    // circle, next to the end pixel at the top edge's middle.
    YBitmap target(50010, 2);
    target.Fill(0);
    RoundRectangle_Copy(target, YRect{0, 0, 100000, 100000}, 50000, 0xFFFFFFFFu);
    EXPECT_EQ(target.GetPixels()[50000], 0xFFFFFFFFu); // end pixel
    EXPECT_EQ(target.GetPixels()[49999], 0xFFFFFFFFu); // inner arc pixel, weight 255
    EXPECT_EQ(target.GetPixels()[50001], 0xFFFFFFFFu);
    EXPECT_EQ(target.GetPixels()[50005 + 50010], 0u); // row 1 near the middle is not on the circle
}

TEST(YBitmapRasterShapesTest, RoundRectangleInAClipDrawsWhatTheWholeOneDrawsThere)
{
    // Clips across the arcs, the edges and the diagonal steps, and one away from everything: each
    // clipped drawing equals the whole drawing inside its clip and leaves the rest untouched.
    const YRect rect{2, 3, 61, 50};
    const uint32_t background = RasterPixel(10, 20, 30, 255);
    const uint32_t color = RasterPixel(200, 100, 50, 180);
    YBitmap whole(64, 56);
    whole.Fill(background);
    RoundRectangle_AlphaBlend(whole, rect, 20, color);
    // The first four each reach the arc through one corner centre's offset only (right, left,
    // bottom, top of the arc's steps).
    const YRect clips[] = {{45, 0, 52, 6}, {10, 0, 18, 6},  {58, 35, 63, 40}, {0, 12, 5, 18}, {0, 0, 10, 10},
                           {40, 30, 63, 55}, {20, 0, 40, 5}, {5, 5, 6, 6},     {25, 25, 30, 30}};
    for (const YRect& clip : clips)
    {
        YBitmap part(64, 56);
        part.Fill(background);
        part.SetClipRect(clip);
        RoundRectangle_AlphaBlend(part, rect, 20, color);
        for (int32_t y = 0; y < 56; ++y)
            for (int32_t x = 0; x < 64; ++x)
            {
                const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
                ASSERT_EQ(part.GetPixels()[x + y * 64], inside ? whole.GetPixels()[x + y * 64] : background)
                    << clip.left << "," << clip.top << " at " << x << ", " << y;
            }
    }
}

TEST(YBitmapRasterShapesTest, OverlayLinesBuildUpAlphaSplatBySplat)
{
    // A zero-length segment is one splat; on a pixel corner it touches only that pixel at full
    // coverage. A transparent target takes the colour with alpha a = 255 x 129 / 256 = 128, and
    // a second draw adds alpha up to 255 while mixing the colour into itself.
    YBitmap dot(8, 8);
    dot.Fill(0);
    DrawLineF_Overlay(dot, YPointF{3, 4}, YPointF{3, 4}, 0x80102030u);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(dot.GetPixels()[x + y * 8], x == 3 && y == 4 ? 0x80102030u : 0u) << x << "," << y;
    DrawLineF_Overlay(dot, YPointF{3, 4}, YPointF{3, 4}, 0x80102030u);
    EXPECT_EQ(dot.GetPixels()[3 + 4 * 8], 0xFF0F1F2Fu);

    // Through the pixel centres y = 10.5 the line spreads over rows 10 and 11 as 128 to 127.
    YBitmap row(10, 14);
    row.Fill(0);
    DrawLineF_Overlay(row, YPointF{2, 10.5}, YPointF{6, 10.5}, 0xFF204060u);
    for (int32_t x = 0; x < 10; ++x)
    {
        const bool inside = x >= 2 && x <= 6;
        EXPECT_EQ(row.GetPixels()[x + 10 * 10], inside ? 0x80204060u : 0u) << x;
        EXPECT_EQ(row.GetPixels()[x + 11 * 10], inside ? 0x7F204060u : 0u) << x;
        EXPECT_EQ(row.GetPixels()[x + 9 * 10] | row.GetPixels()[x + 12 * 10], 0u) << x;
    }

    // Alpha accumulates in splat order, yet a near-vertical segment drawn upwards lays the same
    // pixels as drawn downwards.
    YBitmap down(12, 48);
    YBitmap up(12, 48);
    down.Fill(0);
    up.Fill(0);
    DrawLineF_Overlay(down, YPointF{5.3, 2.2}, YPointF{5.31, 40.7}, 0xC0A05030u);
    DrawLineF_Overlay(up, YPointF{5.31, 40.7}, YPointF{5.3, 2.2}, 0xC0A05030u);
    ExpectSameRaster(up, down, "rising Overlay line", 13);
}

} // namespace
} // namespace corvale
