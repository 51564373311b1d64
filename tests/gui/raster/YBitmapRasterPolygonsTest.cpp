#include "gui/YRasterTestSupport.h"
#include "gui/YPolygonEdge.h"
#include "gui/raster/YBitmapPolygon.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The filled outlines: the span filler's fill rule on its worked examples, the edge lists of the
// triangle and polygon fills, every mode against the blend core, clipping, and coordinates far
// outside the 16.16 range.
namespace corvale
{
namespace raster_polygons_test
{

using test::FillRasterPattern;
using test::RasterPixel;
using test::RasterVisit;

constexpr uint32_t kColor = RasterPixel(30, 140, 220, 200);

// The pixels a fill touches, as rows of '#' and '.', drawn in Copy with an opaque colour onto a
// transparent bitmap.
std::vector<std::string> CoverageMap(int32_t width, int32_t height,
                                     const std::function<void(YDrawerToYBitmap&, const uint32_t&, int32_t)>& draw,
                                     const YRect* clip = nullptr)
{
    YBitmap target(width, height);
    target.Fill(0);
    YDrawerToYBitmap drawer(&target);
    if (clip != nullptr)
        drawer.SetClipRect(*clip);
    const uint32_t color = RasterPixel(1, 2, 3, 255);
    draw(drawer, color, kBlendCopy);
    std::vector<std::string> rows;
    for (int32_t y = 0; y < height; ++y)
    {
        std::string row;
        for (int32_t x = 0; x < width; ++x)
            row += target.GetPixels()[x + y * width] == color ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> PolygonMap(int32_t width, int32_t height, std::vector<YPoint> corners,
                                    YPoint offset = {0, 0})
{
    return CoverageMap(width, height, [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
                       { drawer.FillPolygon(std::span<const YPoint>(corners), color, mode, offset); });
}

// Columns first .. last of a row of the given width.
std::string CoveredRun(int32_t width, int32_t first, int32_t last)
{
    std::string row(width, '.');
    for (int32_t x = first; x <= last; ++x)
        row[x] = '#';
    return row;
}

TEST(YBitmapRasterPolygonsTest, WorkedSpanExamples)
{
    // A rectangle reaches the filler as its two vertical sides: columns 2 to 6 of rows 3 to 8.
    auto rectangle = PolygonMap(10, 10, {{2, 3}, {6, 3}, {6, 8}, {2, 8}});
    for (int32_t y = 0; y < 10; ++y)
        EXPECT_EQ(rectangle[y], (y >= 3 && y <= 8) ? CoveredRun(10, 2, 6) : std::string(10, '.')) << y;

    // The right triangle: columns 0 to 10 - y on each row, 66 pixels, row 10 the single corner.
    auto triangle = PolygonMap(12, 12, {{0, 0}, {10, 0}, {0, 10}});
    for (int32_t y = 0; y <= 10; ++y)
        EXPECT_EQ(triangle[y], CoveredRun(12, 0, 10 - y)) << y;
    EXPECT_EQ(triangle[11], std::string(12, '.'));

    // A side and its reverse: one pixel a row.
    auto sliver = PolygonMap(6, 9, {{1, 1}, {4, 7}});
    const int32_t sliverColumns[] = {1, 2, 2, 3, 3, 4, 4};
    for (int32_t y = 1; y <= 7; ++y)
        EXPECT_EQ(sliver[y], CoveredRun(6, sliverColumns[y - 1], sliverColumns[y - 1])) << y;

    // Crossing sides: the bow tie is split on row 4 and whole on row 5.
    auto bowTie = PolygonMap(12, 12, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    EXPECT_EQ(bowTie[4], "#####.#####.");
    EXPECT_EQ(bowTie[5], CoveredRun(12, 0, 10));

    // A five-pointed star in one stroke: non-zero winding fills its centre.
    auto star = PolygonMap(21, 21, {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}});
    EXPECT_EQ(star[10][10], '#');
    EXPECT_EQ(star[12][10], '#');

    // Float corners are truncated after the offset is added.
    std::vector<YPointF> corners{{0.5, 0.5}, {10.9, 0.2}, {10.9, 10.99}, {0.5, 10.7}};
    auto square = CoverageMap(12, 12, [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
                              { drawer.FillPolygon(std::span<const YPointF>(corners), color, mode, YPoint{0, 0}); });
    EXPECT_EQ(square, PolygonMap(12, 12, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    std::vector<YPointF> nearZero{{-0.5, 2}, {4, 2}, {4, 5}};
    auto shifted = CoverageMap(8, 8, [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
                               { drawer.FillPolygon(std::span<const YPointF>(nearZero), color, mode, YPoint{1, 0}); });
    EXPECT_EQ(shifted, PolygonMap(8, 8, {{0, 2}, {5, 2}, {5, 5}}));

    // Nothing to fill: no corners, one row, a single corner.
    const std::vector<std::string> empty(8, std::string(8, '.'));
    EXPECT_EQ(PolygonMap(8, 8, {}), empty);
    EXPECT_EQ(PolygonMap(8, 8, {{1, 3}, {6, 3}, {4, 3}}), empty);
    EXPECT_EQ(PolygonMap(8, 8, {{1, 3}}), empty);
    // The offset moves every corner.
    EXPECT_EQ(PolygonMap(12, 12, {{-3, 2}, {7, 2}, {-3, 12}}, {3, -2}), triangle);
}

TEST(YBitmapRasterPolygonsTest, TriangleEdgesAreThePolygonsEdges)
{
    YPolygonEdgeList fromTriangle;
    BuildTriangleEdges(fromTriangle, YPoint{0, 0}, YPoint{10, 0}, YPoint{0, 10});
    ASSERT_EQ(fromTriangle.Count(), 2);
    EXPECT_EQ(fromTriangle[0], (YPolygonEdge{0, 0, 0, 0, 10, -1}));
    EXPECT_EQ(fromTriangle[1], (YPolygonEdge{10 << 16, 10, 0, 0, 10, 1}));

    const YPoint corners[][3] = {{{0, 0}, {10, 0}, {0, 10}}, {{3, 1}, {9, 6}, {1, 8}}, {{5, 2}, {5, 2}, {1, 7}}};
    for (const auto& triangle : corners)
    {
        YPolygonEdgeList a;
        YPolygonEdgeList b;
        BuildTriangleEdges(a, triangle[0], triangle[1], triangle[2]);
        BuildPolygonEdges(b, triangle, 3, YPoint{0, 0});
        ASSERT_EQ(a.Count(), b.Count());
        for (int32_t i = 0; i < a.Count(); ++i)
            EXPECT_EQ(a[i], b[i]);
        auto viaTriangle = CoverageMap(12, 12, [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
                                       { drawer.FillTriangle(triangle[0], triangle[1], triangle[2], color, mode); });
        EXPECT_EQ(viaTriangle, PolygonMap(12, 12, {triangle[0], triangle[1], triangle[2]}));
        // The other order negates every direction and fills the same pixels.
        auto reversed = CoverageMap(12, 12, [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
                                    { drawer.FillTriangle(triangle[2], triangle[1], triangle[0], color, mode); });
        EXPECT_EQ(reversed, viaTriangle);
    }
    // Two equal points give a side and its reverse.
    YPolygonEdgeList pair;
    BuildTriangleEdges(pair, YPoint{5, 2}, YPoint{5, 2}, YPoint{1, 7});
    ASSERT_EQ(pair.Count(), 2);
    EXPECT_EQ(pair[0].direction, -1);
    EXPECT_EQ(pair[1].direction, 1);
    // A repeated last corner adds nothing.
    YPolygonEdgeList closed;
    const YPoint repeated[] = {{1, 1}, {6, 2}, {3, 7}, {1, 1}};
    BuildPolygonEdges(closed, repeated, 4, YPoint{0, 0});
    EXPECT_EQ(closed.Count(), 3);
}

// Every mode against the core over the covered pixels, each blended once at the colour's alpha.
void ExpectFillInEveryMode(const char* what, const YRect& clip,
                           const std::function<void(YDrawerToYBitmap&, const uint32_t&, int32_t)>& draw)
{
    const auto map = CoverageMap(16, 14, draw, &clip);
    std::vector<RasterVisit> visits;
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 16; ++x)
            if (map[y][x] == '#')
                visits.push_back({x, y, kColor, kColor >> 24});
    ASSERT_FALSE(visits.empty());
    for (int32_t mode = 1; mode <= 26; ++mode)
    {
        YBitmap target(16, 14);
        FillRasterPattern(target);
        YBitmap expected(target);
        YDrawerToYBitmap drawer(&target);
        drawer.SetClipRect(clip);
        draw(drawer, kColor, mode);
        test::ApplyRasterVisits(expected, visits, mode);
        test::ExpectSameRaster(target, expected, what, mode);
    }
}

TEST(YBitmapRasterPolygonsTest, FillsMatchTheCoreInEveryMode)
{
    // The star's centre is wound twice and its spans meet: each pixel is still blended once.
    const std::vector<YPoint> star{{8, 0}, {13, 13}, {0, 5}, {15, 5}, {2, 13}};
    const std::vector<YPointF> bow{{0.5, 0.2}, {14.7, 12.9}, {14.2, 0.5}, {0.9, 12.1}};
    ExpectFillInEveryMode("FillPolygon", YRect{1, 2, 14, 12},
                          [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
                          { drawer.FillPolygon(std::span<const YPoint>(star), color, mode, YPoint{0, 0}); });
    ExpectFillInEveryMode("FillPolygonF", YRect{0, 0, 15, 13},
                          [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
                          { drawer.FillPolygon(std::span<const YPointF>(bow), color, mode, YPoint{0, 0}); });
    ExpectFillInEveryMode("FillTriangle", YRect{0, 0, 15, 13},
                          [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
                          { drawer.FillTriangle(YPoint{2, 1}, YPoint{14, 6}, YPoint{5, 13}, color, mode); });
}

TEST(YBitmapRasterPolygonsTest, AClippedFillDrawsTheUnclippedPixelsInsideTheClip)
{
    const std::vector<YPoint> star{{20, -6}, {36, 40}, {-4, 10}, {44, 12}, {2, 38}};
    const auto whole = PolygonMap(40, 34, star);
    const YRect clips[] = {{0, 0, 39, 0}, {5, 3, 17, 29}, {30, 20, 39, 33}, {0, 33, 39, 33}, {12, 10, 12, 10}};
    for (const YRect& clip : clips)
    {
        const auto clipped = CoverageMap(
            40, 34, [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
            { drawer.FillPolygon(std::span<const YPoint>(star), color, mode, YPoint{0, 0}); }, &clip);
        for (int32_t y = 0; y < 34; ++y)
            for (int32_t x = 0; x < 40; ++x)
            {
                const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
                ASSERT_EQ(clipped[y][x], inside ? whole[y][x] : '.') << x << ", " << y;
            }
    }
}

TEST(YBitmapRasterPolygonsTest, CornersFarOutsideTheFixedPointRange)
{
    // A triangle whose far corners lie beyond 16.16 columns fills the same pixels near the bitmap
    // as the same shape scaled down would, by its edges' slopes.
    const auto wide = PolygonMap(10, 10, {{-1000000, 0}, {1000000, 0}, {0, 9}});
    for (int32_t y = 0; y < 9; ++y)
        EXPECT_EQ(wide[y], std::string(10, '#')) << y;
    // Corners at the 32-bit limits: the rectangle covers the whole bitmap.
    const auto huge = PolygonMap(8, 8, {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX},
                                        {INT32_MIN, INT32_MAX}});
    EXPECT_EQ(huge, std::vector<std::string>(8, std::string(8, '#')));
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<YPointF> hugeF{{-1e30, -inf}, {1e30, -1e300}, {inf, 1e30}, {-1e300, inf}};
    EXPECT_EQ(CoverageMap(8, 8, [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
                          { drawer.FillPolygon(std::span<const YPointF>(hugeF), color, mode, YPoint{0, 0}); }),
              huge);
    // A corner that is not a number draws nothing.
    std::vector<YPointF> withNaN{{0, 0}, {7, 0}, {std::nan(""), 7}};
    EXPECT_EQ(CoverageMap(8, 8, [&](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
                          { drawer.FillPolygon(std::span<const YPointF>(withNaN), color, mode, YPoint{0, 0}); }),
              std::vector<std::string>(8, std::string(8, '.')));
}

TEST(YBitmapRasterPolygonsTest, OpenOutlinesHandedToTheFillerDropTheUnclosedSpan)
{
    YBitmap target(8, 8);
    target.Fill(0);
    YPolygonEdgeList edges;
    edges.Add(YPolygonEdge{2 << 16, 2, 1, 2, 6, 1});
    const uint32_t color = RasterPixel(1, 2, 3, 255);
    FillSpans_Copy(target, edges, color);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(target.GetPixels()[i], 0u) << i;
}

TEST(YBitmapRasterPolygonsTest, RandomOutlinesWriteNothingOutsideTheClip)
{
    std::mt19937 random(60);
    std::uniform_int_distribution<int32_t> small(-20, 40);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> pick(0, 9);
    const double specials[] = {std::nan(""), 1e300, -1e300, 3e9, -3e9, 0.5};
    for (int32_t round = 0; round < 300; ++round)
    {
        YBitmap target(24, 20);
        FillRasterPattern(target, uint32_t(round));
        const YBitmap before(target);
        YDrawerToYBitmap drawer(&target);
        const YRect clip{3, 2, 19, 16};
        drawer.SetClipRect(clip);
        std::vector<YPoint> corners(1 + pick(random));
        std::vector<YPointF> cornersF(corners.size());
        for (size_t i = 0; i < corners.size(); ++i)
        {
            corners[i] = pick(random) == 0 ? YPoint{any(random), any(random)} : YPoint{small(random), small(random)};
            cornersF[i] = {corners[i].x + 0.25, corners[i].y - 0.75};
            if (pick(random) == 0)
                cornersF[i].x = specials[pick(random) % 6];
        }
        const int32_t mode = 1 + round % 26;
        drawer.FillPolygon(std::span<const YPoint>(corners), kColor, mode, YPoint{any(random) % 3, 0});
        drawer.FillPolygon(std::span<const YPointF>(cornersF), kColor, mode, YPoint{0, 0});
        drawer.FillTriangle(corners[0], corners[corners.size() / 2], corners.back(), kColor, mode);
        test::ExpectUnchangedOutsideClip(target, before, clip);
    }
}

} // namespace raster_polygons_test
} // namespace corvale
