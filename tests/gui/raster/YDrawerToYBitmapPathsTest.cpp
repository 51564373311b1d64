#include "gui/YRasterTestSupport.h"
#include "gui/drawing/YColorPair.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The chains and graphs of the software drawer: poly-lines as runs of the line workers, graph
// fills as polygons through the drawer's own slots, and single pixels.
namespace corvale
{
namespace drawer_paths_test
{

using test::FillRasterPattern;
using test::RasterPixel;

constexpr uint32_t kColor = RasterPixel(200, 40, 90, 150);

using DrawCall = std::function<void(YDrawerToYBitmap&)>;

// Draws both ways onto the same patterned target and expects the same pixels.
void ExpectSameDrawing(const char* what, int32_t mode, const DrawCall& first, const DrawCall& second)
{
    YBitmap a(16, 12);
    FillRasterPattern(a, 9);
    YBitmap b(a);
    YDrawerToYBitmap drawerA(&a);
    YDrawerToYBitmap drawerB(&b);
    drawerA.SetClipRect(YRect{1, 1, 14, 10});
    drawerB.SetClipRect(YRect{1, 1, 14, 10});
    first(drawerA);
    second(drawerB);
    test::ExpectSameRaster(a, b, what, mode);
}

TEST(YDrawerToYBitmapPathsTest, PolyLinesAreRunsOfTheLineWorkersInEveryMode)
{
    for (int32_t mode = 1; mode <= 26; ++mode)
    {
        const YPen pen{kColor, 1, mode};
        // Integer chain with a repeated point, an offset and a segment back over itself.
        const std::vector<YPoint> chain{{0, 0}, {0, 0}, {9, 4}, {3, 9}, {9, 4}, {15, 11}};
        ExpectSameDrawing("PolyLine", mode,
                          [&](YDrawerToYBitmap& drawer) { drawer.PolyLine(chain, pen, YPoint{1, -1}); },
                          [&](YDrawerToYBitmap& drawer)
                          {
                              drawer.Line(YPoint{1, -1}, YPoint{10, 3}, pen);
                              drawer.Line(YPoint{10, 3}, YPoint{4, 8}, pen);
                              drawer.Line(YPoint{4, 8}, YPoint{10, 3}, pen);
                              drawer.Line(YPoint{10, 3}, YPoint{16, 10}, pen);
                          });
        // Float chain: a point closer than 1e-10 to the last one drawn to is skipped.
        const std::vector<YPointF> chainF{{0.5, 1}, {0.5 + 5e-11, 1 + 5e-11}, {12.25, 3.5}, {2, 10.75}};
        ExpectSameDrawing("PolyLineF", mode,
                          [&](YDrawerToYBitmap& drawer) { drawer.PolyLineF(chainF, pen, YPoint{1, 0}); },
                          [&](YDrawerToYBitmap& drawer)
                          {
                              drawer.LineToF(YPointF{1.5, 1}, YPointF{13.25, 3.5}, pen);
                              drawer.LineToF(YPointF{13.25, 3.5}, YPointF{3, 10.75}, pen);
                          });
    }
}

TEST(YDrawerToYBitmapPathsTest, PolyLinesLeaveTheCurrentPointAtTheLastPointDrawnTo)
{
    YBitmap target(16, 12);
    FillRasterPattern(target);
    const YBitmap before(target);
    YDrawerToYBitmap drawer(&target);
    target.currentPoint = YPoint{7, 7};
    target.currentPointF = YPointF{7.5, 7.5};
    const YPen pen{kColor, 1, kBlendAlphaBlend};
    // Fewer than two points, or a mode outside 1 to 26: nothing drawn, nothing moved.
    drawer.PolyLine(std::vector<YPoint>{}, pen, YPoint{0, 0});
    drawer.PolyLine(std::vector<YPoint>{{3, 3}}, pen, YPoint{0, 0});
    drawer.PolyLine(std::vector<YPoint>{{3, 3}, {9, 9}}, YPen{kColor, 1, 27}, YPoint{0, 0});
    drawer.PolyLineF(std::vector<YPointF>{{3, 3}}, pen, YPoint{0, 0});
    drawer.PolyLineF(std::vector<YPointF>{{3, 3}, {9, 9}}, YPen{kColor, 1, 0}, YPoint{0, 0});
    test::ExpectSameRaster(target, before, "nothing", 1);
    EXPECT_EQ(target.currentPoint, (YPoint{7, 7}));
    EXPECT_EQ(target.currentPointF, (YPointF{7.5, 7.5}));
    // Two equal points draw nothing but move the current point, offset included.
    drawer.PolyLine(std::vector<YPoint>{{3, 3}, {3, 3}}, pen, YPoint{1, 2});
    test::ExpectSameRaster(target, before, "equal points", 1);
    EXPECT_EQ(target.currentPoint, (YPoint{4, 5}));
    drawer.PolyLine(std::vector<YPoint>{{0, 0}, {10, 0}}, YPen{kColor, 10, kBlendAlphaBlend}, YPoint{5, -3});
    EXPECT_EQ(target.currentPoint, (YPoint{15, -3}));
    drawer.PolyLineF(std::vector<YPointF>{{0, 0}, {10, 0.5}}, pen, YPoint{2, 2});
    EXPECT_EQ(target.currentPointF, (YPointF{12, 2.5}));
    // The width is ignored.
    ExpectSameDrawing("width", 1,
                      [&](YDrawerToYBitmap& d) { d.PolyLine(std::vector<YPoint>{{1, 1}, {12, 7}}, YPen{kColor, 10, 1}, {}); },
                      [&](YDrawerToYBitmap& d) { d.PolyLine(std::vector<YPoint>{{1, 1}, {12, 7}}, YPen{kColor, 1, 1}, {}); });
}

// Records the float polygons the graphs hand to the drawer's own slot, then draws them.
class PathsRecordingDrawer : public YDrawerToYBitmap
{
public:
    using YDrawerToYBitmap::YDrawerToYBitmap;
    using YDrawerToYBitmap::FillPolygon;
    void FillPolygon(std::span<const YPointF> points, const uint32_t& color, int32_t blendMode,
                     YPoint offset) override
    {
        polygons.emplace_back(points.begin(), points.end());
        YDrawerToYBitmap::FillPolygon(points, color, blendMode, offset);
    }
    std::vector<std::vector<YPointF>> polygons;
};

TEST(YDrawerToYBitmapPathsTest, GraphsFillThroughTheDrawersOwnPolygonSlot)
{
    const YColorPair colors(RasterPixel(1, 2, 3, 4), kColor);
    for (int32_t mode : {int32_t(kBlendAlphaBlend), int32_t(kBlendAdd), int32_t(kBlendDarkenByContrast)})
    {
        const std::vector<YPointF> curve{{0, 10}, {10, 20}};
        ExpectSameDrawing("PaintHorizontalGraph", mode,
                          [&](YDrawerToYBitmap& d) { d.PaintHorizontalGraph(curve, 3, colors, mode, YPoint{2, -9}); },
                          [&](YDrawerToYBitmap& d)
                          {
                              d.FillPolygon(std::vector<YPointF>{{0, 10}, {10, 20}, {10, 3}, {0, 3}}, kColor, mode,
                                            YPoint{2, -9});
                          });
    }
    YBitmap target(16, 12);
    PathsRecordingDrawer drawer(&target);
    std::vector<YPointF> forty;
    for (int32_t i = 0; i < 40; ++i)
        forty.push_back(YPointF{i * 0.25, 3.0 + (i % 3)});
    drawer.PaintHorizontalGraph(forty, 9, colors, kBlendAlphaBlend, YPoint{0, 0});
    ASSERT_EQ(drawer.polygons.size(), 1u);
    EXPECT_EQ(drawer.polygons[0].size(), 42u);
    EXPECT_EQ(drawer.polygons[0][40], (YPointF{39 * 0.25, 9}));
    EXPECT_EQ(drawer.polygons[0][41], (YPointF{0, 9}));
    // One point draws nothing; the interval graph runs forward along the first curve and back
    // along the second.
    drawer.PaintHorizontalGraph(std::vector<YPointF>{{1, 1}}, 9, colors, kBlendAlphaBlend, YPoint{0, 0});
    drawer.PaintHorizontalIntervalGraph(std::vector<YPointF>{{1, 1}}, forty, kColor, kBlendAlphaBlend, YPoint{0, 0});
    EXPECT_EQ(drawer.polygons.size(), 1u);
    const std::vector<YPointF> upper{{0, 1}, {2, 2}, {4, 1}, {6, 3}, {8, 1}};
    const std::vector<YPointF> lower{{0, 8}, {4, 9}, {8, 8}};
    drawer.PaintHorizontalIntervalGraph(upper, lower, kColor, kBlendAlphaBlend, YPoint{0, 0});
    drawer.PaintHorizontalIntervalGraph(upper, std::vector<YPointF>{}, kColor, kBlendAlphaBlend, YPoint{0, 0});
    ASSERT_EQ(drawer.polygons.size(), 3u);
    EXPECT_EQ(drawer.polygons[1], (std::vector<YPointF>{{0, 1}, {2, 2}, {4, 1}, {6, 3}, {8, 1}, {8, 8}, {4, 9}, {0, 8}}));
    EXPECT_EQ(drawer.polygons[2], upper);
}

TEST(YDrawerToYBitmapPathsTest, ColourPairAnswersItsEndColourAsTheFillColour)
{
    YColorPair pair(RasterPixel(0, 100, 200, 40), RasterPixel(200, 100, 0, 240));
    uint32_t color = 0;
    EXPECT_EQ(pair.GetCurrentColor(color, 0.7f), RasterPixel(200, 100, 0, 240));
    EXPECT_EQ(pair.GetColorAt(color, 0.0f), RasterPixel(0, 100, 200, 40));
    EXPECT_EQ(pair.GetColorAt(color, 0.5f), RasterPixel(100, 100, 100, 140));
    EXPECT_EQ(pair.GetColorAt(color, 2.0f), RasterPixel(200, 100, 0, 240));
    EXPECT_FALSE(pair.GetFlag());
    EXPECT_TRUE(YColorPair(7, 7).GetFlag());
    // Alphas scale and stay within 0 to 255.
    pair.ScaleAlphas(0.5f);
    EXPECT_EQ(pair.GetStart(), RasterPixel(0, 100, 200, 20));
    EXPECT_EQ(pair.GetEnd(), RasterPixel(200, 100, 0, 120));
    pair.ScaleAlphas(3.0f);
    EXPECT_EQ(pair.GetEnd() >> 24, 255u);
    pair.ScaleAlphas(-1.0f);
    EXPECT_EQ(pair.GetEnd(), RasterPixel(200, 100, 0, 0));
}

// A colour source that colours across: colours that change from point to point, with stretches
// of one colour (runs of several columns), alphas from 0 to 255 and a step in every channel.
class PathsAcrossColors : public YColorSource
{
public:
    bool GetFlag() const override { return true; }
    uint32_t& GetColorAt(uint32_t& color, float position) const override
    {
        const uint32_t k = uint32_t(std::clamp(position, 0.0f, 1.0f) * 23.0f);
        const uint32_t alpha = k % 5 == 0 ? 255 : (k % 7 == 3 ? 0 : (k * 41u) & 0xFFu);
        color = RasterPixel((k * 53u) & 0xFFu, (k * 97u + 30u) & 0xFFu, 255 - k * 9u, alpha);
        return color;
    }
    uint32_t& GetCurrentColor(uint32_t& color, float) const override
    {
        color = kColor;
        return color;
    }
    void ScaleAlphas(float) override {}
    bool ColorsAcross() const override { return true; }
};

// The graph coloured across as one fill of the outline for each run of neighbouring columns of
// one colour, in that colour, under a clip of the run's columns: the fill the one walk of the
// edges must match pixel for pixel.
void PaintAcrossRunByRun(YDrawerToYBitmap& drawer, std::span<const YPointF> points, int32_t baseLine,
                         const YColorSource& colors, int32_t mode, YPoint offset)
{
    std::vector<YPointF> shape(points.begin(), points.end());
    shape.push_back(YPointF{points.back().x, double(baseLine)});
    shape.push_back(YPointF{points.front().x, double(baseLine)});
    const size_t n = points.size();
    const float step = 1.0f / float(n);
    std::vector<uint32_t> pointColors(n);
    for (size_t i = 0; i < n; ++i)
        colors.GetColorAt(pointColors[i], float(i) * step);
    YRect saved;
    drawer.GetClipRect(saved);
    double minimumX = points.front().x;
    double maximumX = minimumX;
    for (const YPointF& point : points)
    {
        minimumX = std::min(minimumX, point.x);
        maximumX = std::max(maximumX, point.x);
    }
    const int32_t first = std::max(saved.left, int32_t(std::floor(minimumX + offset.x)) - 1);
    const int32_t last = std::min(saved.right, int32_t(std::ceil(maximumX + offset.x)) + 1);
    const auto columnColor = [&](int32_t column)
    {
        const double centre = double(column) - double(offset.x);
        size_t i = 0;
        while (i + 2 < n && points[i + 1].x <= centre)
            ++i;
        const double span = points[i + 1].x - points[i].x;
        double f = span != 0.0 ? (centre - points[i].x) / span : 0.0;
        f = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
        uint32_t color = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const double from = double((pointColors[i] >> shift) & 0xFFu);
            const double to = double((pointColors[i + 1] >> shift) & 0xFFu);
            color |= uint32_t(std::lround(from + (to - from) * f)) << shift;
        }
        return color;
    };
    for (int32_t column = first; column <= last;)
    {
        const uint32_t color = columnColor(column);
        int32_t end = column;
        while (end < last && columnColor(end + 1) == color)
            ++end;
        drawer.SetClipRect(YRect{column, saved.top, end, saved.bottom});
        drawer.FillPolygon(shape, color, mode, offset);
        column = end + 1;
    }
    drawer.SetClipRect(saved);
}

// Curves of the kinds the graphs draw, for the fills coloured across: x runs one way along each.
struct PathsAcrossShape
{
    const char* name;
    std::vector<YPointF> points;
    int32_t baseLine;
};

std::vector<PathsAcrossShape> PathsAcrossShapes()
{
    std::vector<PathsAcrossShape> shapes;
    uint32_t noise = 7;
    const auto next = [&] { return (noise = noise * 1664525u + 1013904223u) >> 8; };
    // A spectrum: one point a column, spiky, some spikes to the top and below the baseline.
    PathsAcrossShape spectrum{"one point a column", {}, 26};
    for (int32_t x = 0; x < 40; ++x)
        spectrum.points.push_back(YPointF{double(x), x % 9 == 4 ? -3.0 : 4.0 + double(next() % 20)});
    shapes.push_back(spectrum);
    // Several points a column at fractions, reaching past both sides of the bitmap.
    PathsAcrossShape dense{"points at fractions", {}, 20};
    for (int32_t i = 0; i < 130; ++i)
        dense.points.push_back(YPointF{-4.3 + i * 0.37, 2.5 + double(next() % 1700) / 100.0});
    shapes.push_back(dense);
    // Far apart, with steep sides and the baseline above the curve.
    shapes.push_back({"sparse, baseline above",
                      {{1.5, 25.0}, {7.0, 9.25}, {12.5, 27.75}, {18.0, 11.0}, {23.5, 28.5}, {36.75, 14.0}},
                      3});
    // Columns holding several points (vertical stacks) and a flat top.
    shapes.push_back({"stacks in one column",
                      {{2, 20}, {5, 3}, {5, 18}, {5, 7}, {9, 7}, {14, 7}, {14, 22}, {14, 12}, {30, 5}},
                      24});
    // Two points, and a curve drawn from right to left.
    shapes.push_back({"two points", {{3.5, 6.0}, {33.25, 19.5}}, 27});
    shapes.push_back({"right to left", {{36.5, 3}, {30, 17.5}, {30, 8}, {21.25, 22}, {9, 5}, {8.5, 25}}, 12});
    return shapes;
}

TEST(YDrawerToYBitmapPathsTest, AGraphColouredAcrossFillsAsTheOutlineFilledRunByRunUnderAClip)
{
    const PathsAcrossColors colors;
    const YRect clips[] = {YRect{0, 0, 39, 29}, YRect{5, 2, 31, 24}, YRect{17, 0, 17, 29}};
    const YPoint offsets[] = {YPoint{0, 0}, YPoint{3, -2}};
    for (const PathsAcrossShape& shape : PathsAcrossShapes())
        for (const YRect& clip : clips)
            for (const YPoint& offset : offsets)
                for (int32_t mode = 1; mode <= 26; ++mode)
                {
                    SCOPED_TRACE(std::string(shape.name) + ", clip left " + std::to_string(clip.left) +
                                 ", offset x " + std::to_string(offset.x));
                    YBitmap once(40, 30);
                    FillRasterPattern(once, 3);
                    YBitmap byRuns(once);
                    YDrawerToYBitmap drawer(&once);
                    YDrawerToYBitmap reference(&byRuns);
                    drawer.SetClipRect(clip);
                    reference.SetClipRect(clip);
                    drawer.PaintHorizontalGraph(shape.points, shape.baseLine, colors, mode, offset);
                    PaintAcrossRunByRun(reference, shape.points, shape.baseLine, colors, mode, offset);
                    test::ExpectSameRaster(once, byRuns, "graph coloured across", mode);
                    EXPECT_EQ(once.GetClipRect(), byRuns.GetClipRect());
                }
}

// A colour source that fails when asked for its fill colour.
class PathsFailingColors : public YColorSource
{
public:
    bool GetFlag() const override { return true; }
    uint32_t& GetColorAt(uint32_t& color, float) const override { return color; }
    uint32_t& GetCurrentColor(uint32_t&, float) const override { throw std::runtime_error("no colour"); }
    void ScaleAlphas(float) override {}
};

TEST(YDrawerToYBitmapPathsTest, AFailingColourSourceStaysInsideTheGraphCall)
{
    YBitmap target(8, 8);
    FillRasterPattern(target);
    const YBitmap before(target);
    YDrawerToYBitmap drawer(&target);
    PathsFailingColors colors;
    EXPECT_NO_THROW(drawer.PaintHorizontalGraph(std::vector<YPointF>{{0, 1}, {6, 3}}, 7, colors, kBlendAlphaBlend,
                                                YPoint{0, 0}));
    test::ExpectSameRaster(target, before, "failed graph", kBlendAlphaBlend);
}

TEST(YDrawerToYBitmapPathsTest, SetPixelWritesTheWholeColourInsideTheClip)
{
    YBitmap target(6, 6);
    target.Fill(RasterPixel(9, 9, 9, 255));
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect(YRect{1, 1, 4, 4});
    drawer.SetPixel(YPoint{4, 4}, RasterPixel(1, 2, 3, 0));
    EXPECT_EQ(target.GetPixels()[4 + 4 * 6], RasterPixel(1, 2, 3, 0));
    for (const YPoint outside : {YPoint{5, 4}, YPoint{0, 1}, YPoint{1, 0}, YPoint{1, 5}, YPoint{INT32_MIN, INT32_MAX}})
        drawer.SetPixel(outside, RasterPixel(1, 2, 3, 0));
    int32_t changed = 0;
    for (int32_t i = 0; i < 36; ++i)
        changed += target.GetPixels()[i] != RasterPixel(9, 9, 9, 255);
    EXPECT_EQ(changed, 1);
}

} // namespace drawer_paths_test
} // namespace corvale
