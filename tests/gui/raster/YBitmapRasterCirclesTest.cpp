#include "gui/YRasterTestSupport.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

// Discs, circle outlines and filled rounded rectangles: their coverage maps on the worked radii,
// every mode against the blend core over those maps, clipping, and radii and centres beyond the
// 32-bit squares.
namespace corvale
{
namespace raster_circles_test
{

using test::FillRasterPattern;
using test::RasterPixel;
using test::RasterVisit;

using ShapeCall = std::function<void(YDrawerToYBitmap&, const uint32_t&, int32_t mode)>;

constexpr int32_t kSize = 24;
constexpr uint32_t kMarker = RasterPixel(1, 2, 3, 255);

// The coverage of every visited pixel, read from the alpha bytes a Copy draw leaves on a cleared
// bitmap (a visit at coverage 0 still writes the colour with alpha 0); -1 where nothing was drawn.
std::vector<int32_t> CoverageOf(const ShapeCall& draw, const YRect& clip = YRect{0, 0, kSize - 1, kSize - 1})
{
    YBitmap target(kSize, kSize);
    target.Fill(0);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect(clip);
    draw(drawer, kMarker, kBlendCopy);
    std::vector<int32_t> coverage(kSize * kSize, -1);
    for (int32_t i = 0; i < kSize * kSize; ++i)
        if ((target.GetPixels()[i] & 0xFFFFFFu) == (kMarker & 0xFFFFFFu))
            coverage[i] = int32_t(target.GetPixels()[i] >> 24);
    return coverage;
}

int32_t At(const std::vector<int32_t>& coverage, int32_t x, int32_t y)
{
    return coverage[x + y * kSize];
}

int32_t VisitedCount(const std::vector<int32_t>& coverage)
{
    int32_t count = 0;
    for (int32_t value : coverage)
        count += value >= 0;
    return count;
}

// Expects the coverage at (dx, dy) from the centre (12, 12) for all sign combinations, and with the
// offsets exchanged when mirrored.
void ExpectSymmetric(const std::vector<int32_t>& coverage, int32_t dx, int32_t dy, int32_t expected, bool mirrored)
{
    for (int32_t sx : {-1, 1})
        for (int32_t sy : {-1, 1})
        {
            EXPECT_EQ(At(coverage, 12 + sx * dx, 12 + sy * dy), expected) << dx << ", " << dy;
            if (mirrored)
            {
                EXPECT_EQ(At(coverage, 12 + sx * dy, 12 + sy * dx), expected) << dy << ", " << dx;
            }
        }
}

ShapeCall Disc(int32_t radius, YPoint centre = {12, 12})
{
    return [=](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
    { drawer.FillCircle(centre, radius, color, mode); };
}

ShapeCall Ring(int32_t radius, YPoint centre = {12, 12})
{
    return [=](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode)
    { drawer.Circle(centre, radius, color, mode); };
}

ShapeCall Rounded(YRect rect, int32_t radius)
{
    return [=](YDrawerToYBitmap& drawer, const uint32_t& color, int32_t mode) mutable
    { drawer.FillRoundRectangle(rect, radius, color, mode); };
}

TEST(YBitmapRasterCirclesTest, DiscCoverageMaps)
{
    const auto one = CoverageOf(Disc(1));
    EXPECT_EQ(VisitedCount(one), 9);
    ExpectSymmetric(one, 1, 1, 149, false);
    ExpectSymmetric(one, 0, 1, 255, true);
    EXPECT_EQ(At(one, 12, 12), 255);

    const auto two = CoverageOf(Disc(2));
    EXPECT_EQ(VisitedCount(two), 21);
    ExpectSymmetric(two, 1, 2, 195, true);
    ExpectSymmetric(two, 0, 2, 255, true);
    ExpectSymmetric(two, 1, 1, 255, false);

    const auto five = CoverageOf(Disc(5));
    EXPECT_EQ(VisitedCount(five), 101);
    const int32_t halfWidths[] = {2, 4, 4, 5, 5, 5, 5, 5, 4, 4, 2};
    for (int32_t i = -5; i <= 5; ++i)
    {
        const int32_t h = halfWidths[i + 5];
        EXPECT_GE(At(five, 12 - h, 12 + i), 0) << i;
        EXPECT_EQ(At(five, 12 - h - 1, 12 + i), -1) << i;
    }
    const int32_t top[] = {157, 230, 255, 230, 157};
    for (int32_t j = -2; j <= 2; ++j)
        EXPECT_EQ(At(five, 12 + j, 7), top[j + 2]) << j;
    EXPECT_EQ(At(five, 8, 8), 88);
    EXPECT_EQ(At(five, 16, 8), 88);

    // Radius 0 or below and modes outside 1 to 26 draw nothing.
    for (const auto& nothing : {CoverageOf(Disc(0)), CoverageOf(Disc(-3)), CoverageOf(Ring(4), YRect{0, 0, -1, -1})})
        EXPECT_EQ(VisitedCount(nothing), 0);
}

TEST(YBitmapRasterCirclesTest, DiscEdgeRowsUnderAClip)
{
    // The disc's bottom row just reaching the clip's top edge is drawn as an edge row.
    const auto touching = CoverageOf(Disc(3, {12, 5}), YRect{0, 8, kSize - 1, kSize - 1});
    EXPECT_EQ(VisitedCount(touching), 5);
    EXPECT_EQ(At(touching, 12, 8), 255);
    EXPECT_LT(At(touching, 14, 8), 255);
    // A clip top above the centre makes the first visible row an edge row: radius 100, 90 rows
    // above the centre, offsets 44 and 45.
    const auto cut = CoverageOf(Disc(100, {12, 100}), YRect{0, 10, kSize - 1, 10});
    EXPECT_EQ(At(cut, 12 + 0, 10), 255);
    const auto far = CoverageOf(Disc(100, {-32, 100}), YRect{0, 10, kSize - 1, 10});
    EXPECT_EQ(At(far, 12, 10), 209);  // offset 44
    EXPECT_EQ(At(far, 13, 10), 96);   // offset 45
    EXPECT_EQ(At(far, 14, 10), -1);
    // Unclipped, that row is a middle row: its offset-44 pixel is a run pixel.
    const auto whole = CoverageOf(Disc(100, {-32, 100}), YRect{0, 0, kSize - 1, kSize - 1});
    EXPECT_EQ(At(whole, 12, 10), 255);
    EXPECT_EQ(At(whole, 13, 10), 96);
}

TEST(YBitmapRasterCirclesTest, CircleCoverageMaps)
{
    const auto one = CoverageOf(Ring(1));
    ExpectSymmetric(one, 0, 1, 255, true);
    ExpectSymmetric(one, 1, 1, 0, false);
    EXPECT_EQ(VisitedCount(one), 8);
    const auto two = CoverageOf(Ring(2));
    EXPECT_EQ(VisitedCount(two), 16);
    ExpectSymmetric(two, 0, 2, 255, true);
    ExpectSymmetric(two, 1, 2, 186, true);
    ExpectSymmetric(two, 1, 1, 69, false);
    const auto three = CoverageOf(Ring(3));
    EXPECT_EQ(VisitedCount(three), 32);
    ExpectSymmetric(three, 1, 3, 211, true);
    ExpectSymmetric(three, 1, 2, 44, true);
    ExpectSymmetric(three, 2, 3, 60, true);
    ExpectSymmetric(three, 2, 2, 195, false);
    const auto five = CoverageOf(Ring(5));
    EXPECT_EQ(VisitedCount(five), 56);
    const int32_t table[][3] = {{0, 5, 255}, {1, 5, 229}, {1, 4, 26}, {2, 5, 148}, {2, 4, 107}, {3, 5, 0}, {3, 4, 255}};
    for (const auto& row : table)
        ExpectSymmetric(five, row[0], row[1], row[2], true);
    ExpectSymmetric(five, 4, 4, 0, false);
    // A negative radius draws the same pixels when its square lies inside the clip, else nothing.
    EXPECT_EQ(CoverageOf(Ring(-5)), five);
    EXPECT_EQ(VisitedCount(CoverageOf(Ring(-5, {3, 12}))), 0);
    // Only the rightmost column through.
    const auto column = CoverageOf(Ring(5), YRect{17, 0, kSize - 1, kSize - 1});
    const int32_t rightmost[] = {255, 229, 148, 0};
    for (int32_t dy = 0; dy <= 3; ++dy)
    {
        EXPECT_EQ(At(column, 17, 12 + dy), rightmost[dy]);
        EXPECT_EQ(At(column, 17, 12 - dy), rightmost[dy]);
    }
    EXPECT_EQ(VisitedCount(column), 7);
}

TEST(YBitmapRasterCirclesTest, RadiusZeroBlendsTheCentreFourTimes)
{
    YBitmap target(3, 3);
    target.Fill(RasterPixel(0, 0, 0, 255));
    YDrawerToYBitmap drawer(&target);
    drawer.Circle(YPoint{1, 1}, 0, RasterPixel(255, 0, 0, 128), kBlendAlphaBlend);
    EXPECT_EQ(target.GetPixels()[4], RasterPixel(237, 0, 0, 255));
}

TEST(YBitmapRasterCirclesTest, RoundRectangleCoverageMaps)
{
    const auto one = CoverageOf(Rounded(YRect{2, 3, 9, 8}, 1));
    EXPECT_EQ(VisitedCount(one), 48);
    for (const YPoint corner : {YPoint{2, 3}, YPoint{9, 3}, YPoint{2, 8}, YPoint{9, 8}})
        EXPECT_EQ(At(one, corner.x, corner.y), 149);
    EXPECT_EQ(At(one, 3, 3), 255);

    const auto two = CoverageOf(Rounded(YRect{2, 3, 11, 10}, 2));
    const int32_t topRow[] = {44, 195, 255, 255, 255, 255, 255, 255, 195, 44};
    for (int32_t x = 2; x <= 11; ++x)
    {
        EXPECT_EQ(At(two, x, 3), topRow[x - 2]) << x;
        EXPECT_EQ(At(two, x, 10), topRow[x - 2]) << x;
    }
    EXPECT_EQ(At(two, 2, 4), 195);
    EXPECT_EQ(At(two, 11, 9), 195);
    EXPECT_EQ(At(two, 2, 5), 255);

    const auto four = CoverageOf(Rounded(YRect{2, 2, 15, 12}, 4));
    EXPECT_EQ(VisitedCount(four), 146);
    EXPECT_EQ(At(four, 3, 2), -1);
    EXPECT_EQ(At(four, 4, 2), 135);
    EXPECT_EQ(At(four, 5, 2), 224);
    EXPECT_EQ(At(four, 13, 12), 135);
    EXPECT_EQ(At(four, 2, 3), 0);
    EXPECT_EQ(At(four, 15, 11), 0);
    EXPECT_EQ(At(four, 2, 4), 135);
    EXPECT_EQ(At(four, 2, 5), 224);
    EXPECT_EQ(At(four, 2, 6), 255);

    // Small sides limit the radius: 3 or 4 pixels to 1, 1 or 2 to a plain fill.
    EXPECT_EQ(CoverageOf(Rounded(YRect{2, 2, 9, 5}, 9)), CoverageOf(Rounded(YRect{2, 2, 9, 5}, 1)));
    const auto plain = CoverageOf(Rounded(YRect{2, 2, 9, 3}, 5));
    EXPECT_EQ(VisitedCount(plain), 16);
    EXPECT_EQ(At(plain, 2, 2), 255);
    EXPECT_EQ(CoverageOf(Rounded(YRect{4, 4, 4, 4}, -2))[4 + 4 * kSize], 255);
    // Reversed corners draw the sorted rectangle; the caller's rectangle is sorted, in every mode.
    EXPECT_EQ(CoverageOf(Rounded(YRect{15, 12, 2, 2}, 4)), four);
    YBitmap target(4, 4);
    YDrawerToYBitmap drawer(&target);
    for (int32_t mode : {0, 1, 27})
    {
        YRect rect{3, 3, 0, 1};
        drawer.FillRoundRectangle(rect, 1, kMarker, mode);
        EXPECT_EQ(rect, (YRect{0, 1, 3, 3}));
    }
}

// Every mode against the core over the shape's coverage map, each pixel blended once.
void ExpectShapeInEveryMode(const char* what, const ShapeCall& draw, const YRect& clip)
{
    const uint32_t color = RasterPixel(200, 60, 20, 170);
    const auto coverage = CoverageOf(draw, clip);
    std::vector<RasterVisit> visits;
    for (int32_t i = 0; i < kSize * kSize; ++i)
        if (coverage[i] >= 0)
            visits.push_back({i % kSize, i / kSize, color, blend::Weight(color >> 24, uint32_t(coverage[i]))});
    ASSERT_GT(visits.size(), 10u);
    for (int32_t mode = 1; mode <= 26; ++mode)
    {
        YBitmap target(kSize, kSize);
        FillRasterPattern(target, 3);
        YBitmap expected(target);
        YDrawerToYBitmap drawer(&target);
        drawer.SetClipRect(clip);
        draw(drawer, color, mode);
        test::ApplyRasterVisits(expected, visits, mode);
        test::ExpectSameRaster(target, expected, what, mode);
    }
}

TEST(YBitmapRasterCirclesTest, ShapesMatchTheCoreInEveryMode)
{
    const YRect clip{2, 1, 20, 19};
    ExpectShapeInEveryMode("FillCircle", Disc(9, {11, 8}), clip);
    ExpectShapeInEveryMode("Circle", Ring(9, {11, 8}), clip);
    ExpectShapeInEveryMode("FillRoundRectangle", Rounded(YRect{0, 3, 22, 17}, 6), clip);
}

TEST(YBitmapRasterCirclesTest, AClippedShapeDrawsTheUnclippedPixelsInsideTheClip)
{
    const YRect whole{0, 0, kSize - 1, kSize - 1};
    const YRect clips[] = {{5, 4, 16, 9}, {0, 13, kSize - 1, 13}, {12, 0, 12, kSize - 1}, {20, 20, 23, 23}};
    for (const ShapeCall& shape : {Disc(10, {12, 11}), Ring(10, {12, 11}), Ring(7, {3, 20}),
                                   Rounded(YRect{1, 2, 22, 21}, 7)})
    {
        const auto full = CoverageOf(shape, whole);
        for (const YRect& clip : clips)
        {
            const auto part = CoverageOf(shape, clip);
            for (int32_t y = 0; y < kSize; ++y)
                for (int32_t x = 0; x < kSize; ++x)
                {
                    const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
                    ASSERT_EQ(At(part, x, y), inside ? At(full, x, y) : -1) << x << ", " << y;
                }
        }
    }
}

TEST(YBitmapRasterCirclesTest, RadiiAndCentresBeyondThe32BitSquares)
{
    // A circle of radius 100,000 whose rightmost column passes through the bitmap: the axis pixel
    // at full coverage, its neighbours on the arc as the formula gives them.
    const auto big = CoverageOf(Ring(100000, {-100000 + 12, 12}));
    EXPECT_EQ(At(big, 12, 12), 255);
    EXPECT_GE(VisitedCount(big), kSize);
    const auto disc = CoverageOf(Disc(100000, {-100000 + 12, 12}));
    EXPECT_EQ(At(disc, 12, 12), 255);
    EXPECT_EQ(At(disc, 0, 0), 255);
    EXPECT_EQ(At(disc, 13, 12), -1);

    // Random shapes near the limits write nothing outside the clip.
    std::mt19937 random(60);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> small(-40, 60);
    std::uniform_int_distribution<int32_t> pick(0, 3);
    auto value = [&] { return pick(random) == 0 ? any(random) : small(random); };
    for (int32_t round = 0; round < 200; ++round)
    {
        YBitmap target(kSize, kSize);
        FillRasterPattern(target, uint32_t(round));
        const YBitmap before(target);
        YDrawerToYBitmap drawer(&target);
        const YRect clip{4, 3, 19, 18};
        drawer.SetClipRect(clip);
        const int32_t mode = 1 + round % 26;
        const uint32_t color = RasterPixel(9, 99, 199, 140);
        drawer.FillCircle(YPoint{value(), value()}, value(), color, mode);
        drawer.Circle(YPoint{value(), value()}, value(), color, mode);
        YRect rect{value(), value(), value(), value()};
        drawer.FillRoundRectangle(rect, value(), color, mode);
        test::ExpectUnchangedOutsideClip(target, before, clip);
    }
}

} // namespace raster_circles_test
} // namespace corvale
