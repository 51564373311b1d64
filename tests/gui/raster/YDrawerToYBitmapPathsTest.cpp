#include "gui/YRasterTestSupport.h"
#include "gui/drawing/YColorPair.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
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
