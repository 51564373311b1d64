/*
 * Times the software drawer on synthetic pictures with Google Benchmark: filled shapes, a graph, a
 * clipped circle, bitmap stretches and a turning knob. Each benchmark builds its bitmaps and
 * geometry first, runs one drawing call per pass of the state loop, and in most cases times the
 * same lambda again afterwards to build a label. The shape benchmarks go through ShapesRow, which
 * pairs a shape with a plain rectangle fill. The others hold their own loop and, where they have a
 * yardstick, run it on the same target. Targets are not cleared between calls, so each call blends
 * over what the previous one left.
 */
#include "RasterBenchSupport.h"
#include "RatioBenchSupport.h"
#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"
#include "gui/drawing/YColorPair.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#if defined(CORVALE_HAVE_PIXMAN)
#include <pixman.h>
#endif

// The software drawer's filled shapes beside FillRectangle of as many pixels in the same mode,
// its scaled blits beside pixman's bilinear transform, and the knob blits per call and per tick of
// 30 knobs.
namespace drawer_shapes_bench
{

using namespace corvale;

namespace
{

// The top byte 0xA0 is the alpha, 160 of 255, so the fills have to mix with the pixels already
// there instead of just overwriting them. Both sides of a ratio use this one colour.
constexpr uint32_t kShapesColor = 0xA0336699u;

// Runs the shape in the loop; the label gives its time against FillRectangle of as many pixels in
// the same mode.
void ShapesRow(benchmark::State& state, YBitmap& target, int64_t pixels, int32_t mode,
               const std::function<void(YDrawerToYBitmap&)>& shape)
{
    YDrawerToYBitmap drawer(&target);
    auto ours = [&]
    {
        shape(drawer);
        // Makes the compiler assume memory is read here, so it cannot drop or postpone the pixel
        // writes, which nothing else in the loop looks at.
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    // Turns the reported item rate into pixels per second. The iteration count is final only after
    // the loop has ended, so this has to stay below it.
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
    const int32_t width = std::min<int32_t>(target.GetWidth(), int32_t(std::sqrt(double(pixels))) + 1);
    const int32_t height = int32_t((pixels + width - 1) / width);
    const YRect block{0, 0, width - 1, height - 1};
    auto rectangle = [&]
    {
        drawer.FillRectangle(block, kShapesColor, mode);
        benchmark::ClobberMemory();
    };
    // The state loop gives the benchmark's own time; the ratio comes from two separate runs
    // through the same helper, so both sides are measured alike. They are function arguments, so
    // C++ leaves open which is timed first.
    state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(ours, 20), bench::TimedNanoseconds(rectangle, 20),
                                     "FillRectangle"));
}

void ShapesFillCircle(benchmark::State& state, int32_t radius, int32_t mode)
{
    // A circle of radius r around (r, r) spans 0 to 2r, hence the extra pixel: r = 64 needs 129
    // columns, 0 to 128.
    YBitmap target = bench::MakeRasterPicture(2 * radius + 1, 2 * radius + 1, false);
    // The count is the ideal area cut to a whole number, not the pixels really drawn: for r = 64,
    // pi * 4096 gives 12867.
    const int64_t pixels = int64_t(std::numbers::pi * radius * radius);
    ShapesRow(state, target, pixels, mode,
              [&](YDrawerToYBitmap& drawer) { drawer.FillCircle(YPoint{radius, radius}, radius, kShapesColor, mode); });
}
// The second macro argument only names the case, and those after it are passed to the function.
// Name() then replaces the name built from both, so filters must use the RasterShapes/ form.
BENCHMARK_CAPTURE(ShapesFillCircle, r64_AlphaBlend, 64, int32_t(kBlendAlphaBlend))
    ->Name("RasterShapes/FillCircle_r64_AlphaBlend")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShapesFillCircle, r64_ModulateScreen, 64, int32_t(kBlendModulateScreen))
    ->Name("RasterShapes/FillCircle_r64_ModulateScreen")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShapesFillCircle, r500_AlphaBlend, 500, int32_t(kBlendAlphaBlend))
    ->Name("RasterShapes/FillCircle_r500_AlphaBlend")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShapesFillCircle, r500_ModulateScreen, 500, int32_t(kBlendModulateScreen))
    ->Name("RasterShapes/FillCircle_r500_ModulateScreen")->Unit(benchmark::kMicrosecond);

void ShapesFillRoundRectangle(benchmark::State& state, int32_t mode)
{
    YBitmap target = bench::MakeRasterPicture(400, 200, false);
    // The count is the full 80,000 pixels. Corners of radius 12 leave out about (4 - pi) * 144 =
    // 124 of them, under 0.2 %.
    ShapesRow(state, target, 400 * 200, mode,
              [&](YDrawerToYBitmap& drawer)
              {
                  // Rectangles hold their last column and row, not one past them: 0 to 399 is 400
                  // columns.
                  YRect rect{0, 0, 399, 199};
                  drawer.FillRoundRectangle(rect, 12, kShapesColor, mode);
              });
}
BENCHMARK_CAPTURE(ShapesFillRoundRectangle, AlphaBlend, int32_t(kBlendAlphaBlend))
    ->Name("RasterShapes/FillRoundRectangle_400x200_r12_AlphaBlend")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShapesFillRoundRectangle, ModulateScreen, int32_t(kBlendModulateScreen))
    ->Name("RasterShapes/FillRoundRectangle_400x200_r12_ModulateScreen")->Unit(benchmark::kMicrosecond);

// A star of 32 points (64 corners) across 400 x 400, and the area under a 1,000-point graph.
std::vector<YPoint> ShapesStar()
{
    std::vector<YPoint> corners;
    for (int32_t k = 0; k < 64; ++k)
    {
        // 64 steps of pi / 32 make one full turn. Even corners lie on the outer radius and odd
        // ones on the inner: k = 0 gives (399, 200), k = 1 gives (289, 208) after truncation. With
        // 199 around 200, the coordinates stay within 1 to 399, inside the 400 x 400 target.
        const double angle = k * std::numbers::pi / 32;
        const double radius = (k % 2 == 0) ? 199.0 : 90.0;
        corners.push_back(YPoint{int32_t(200 + radius * std::cos(angle)), int32_t(200 + radius * std::sin(angle))});
    }
    return corners;
}

void ShapesFillPolygonStar(benchmark::State& state, int32_t mode)
{
    YBitmap target = bench::MakeRasterPicture(400, 400, false);
    // Built once, before the timing, so the sines and cosines are not part of the measured fill.
    const std::vector<YPoint> star = ShapesStar();
    // About the star's area: half of the square between its two radii.
    ShapesRow(state, target, int64_t(std::numbers::pi * 140 * 140), mode,
              [&](YDrawerToYBitmap& drawer) { drawer.FillPolygon(star, kShapesColor, mode, YPoint{0, 0}); });
}
BENCHMARK_CAPTURE(ShapesFillPolygonStar, AlphaBlend, int32_t(kBlendAlphaBlend))
    ->Name("RasterShapes/FillPolygon_star64_AlphaBlend")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShapesFillPolygonStar, ModulateScreen, int32_t(kBlendModulateScreen))
    ->Name("RasterShapes/FillPolygon_star64_ModulateScreen")->Unit(benchmark::kMicrosecond);

void ShapesFillGraph(benchmark::State& state, int32_t mode)
{
    YBitmap target = bench::MakeRasterPicture(1000, 300, false);
    std::vector<YPointF> graph;
    double area = 0;
    for (int32_t k = 0; k < 1000; ++k)
    {
        // The two waves add at most 120, so y stays between 30 and 270. That is above the base
        // line at 290, which keeps each term of the area positive, and inside the 300 rows. Each
        // point stands for a column one pixel wide: k = 0 has y = 150 and adds 140.
        const double y = 150 + 100 * std::sin(k * 0.05) + 20 * std::sin(k * 0.7);
        graph.push_back(YPointF{double(k), y});
        area += 290 - y;
    }
    // The base corners go right, then left, continuing from the last point at x = 999. In the
    // other order the outline would cross itself.
    graph.push_back(YPointF{999, 290});
    graph.push_back(YPointF{0, 290});
    ShapesRow(state, target, int64_t(area), mode,
              [&](YDrawerToYBitmap& drawer) { drawer.FillPolygon(graph, kShapesColor, mode, YPoint{0, 0}); });
}
BENCHMARK_CAPTURE(ShapesFillGraph, AlphaBlend, int32_t(kBlendAlphaBlend))
    ->Name("RasterShapes/FillPolygon_graph1000_AlphaBlend")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShapesFillGraph, ModulateScreen, int32_t(kBlendModulateScreen))
    ->Name("RasterShapes/FillPolygon_graph1000_ModulateScreen")->Unit(benchmark::kMicrosecond);

// A graph's colours across its width, a new colour every column or two (the analyzer's rainbow).
class ShapesAcrossColors : public YColorSource
{
public:
    bool GetFlag() const override { return true; }
    // Writes into the caller's variable and returns that same reference, so the source stores
    // nothing and can stay const.
    uint32_t& GetColorAt(uint32_t& color, float position) const override
    {
        // With 1,000 columns over positions 0 to 1, k moves on every 1.67 columns. The channels
        // wrap at 256, and 255 - k wraps as unsigned arithmetic: position 0.5 gives k = 300, red
        // 0x2C, green 0xD3, blue 0x84, so 0xA02CD384. The alpha equals that of kShapesColor, so
        // both graphs blend with the same opacity.
        const uint32_t k = uint32_t(position * 600.0f);
        color = 0xA0000000u | (k & 0xFFu) << 16 | ((255 - k) & 0xFFu) << 8 | ((k * 3) & 0xFFu);
        return color;
    }
    uint32_t& GetCurrentColor(uint32_t& color, float) const override
    {
        color = kShapesColor;
        return color;
    }
    // Ignoring the factor keeps the colours the same from one call to the next.
    void ScaleAlphas(float) override {}
    bool ColorsAcross() const override { return true; }
};

// The area under a 1,000-point graph coloured across, beside the same graph in one colour; goal:
// at most twice its time (a fill per column took about a thousand times it).
constexpr double kAcrossGoalRatio = 2.0;

void ShapesFillGraphAcross(benchmark::State& state)
{
    YBitmap target = bench::MakeRasterPicture(1000, 300, false);
    YDrawerToYBitmap drawer(&target);
    std::vector<YPointF> graph;
    for (int32_t k = 0; k < 1000; ++k)
        graph.push_back(YPointF{double(k), 150 + 100 * std::sin(k * 0.05) + 20 * std::sin(k * 0.7)});
    const ShapesAcrossColors across;
    const YColorPair single(kShapesColor, kShapesColor);
    auto ours = [&]
    {
        drawer.PaintHorizontalGraph(graph, 290, across, kBlendAlphaBlend, YPoint{0, 0});
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    auto yardstick = [&]
    {
        drawer.PaintHorizontalGraph(graph, 290, single, kBlendAlphaBlend, YPoint{0, 0});
        benchmark::ClobberMemory();
    };
    char goal[48];
    // The goal is only printed next to the ratio; exceeding it does not fail the run.
    std::snprintf(goal, sizeof goal, " (goal <= %.1fx)", kAcrossGoalRatio);
    state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(ours, 20), bench::TimedNanoseconds(yardstick, 20),
                                     "the graph in one colour") +
                   goal);
}
BENCHMARK(ShapesFillGraphAcross)->Name("RasterShapes/PaintHorizontalGraph_across1000_AlphaBlend")
    ->Unit(benchmark::kMicrosecond);

void ShapesCircleClipped(benchmark::State& state)
{
    YBitmap target = bench::MakeRasterPicture(64, 64, false);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect(YRect{20, 20, 29, 29});
    for (auto _ : state)
    {
        // The circle's rightmost point is -975 + 1000 = 25, at row 25, the middle of the clip.
        // Over rows 20 to 29 the edge bends by less than a pixel, so about 10 pixels of a
        // circumference near 6,283 are visible, and the row shows what the hidden rest costs.
        drawer.Circle(YPoint{-975, 25}, 1000, kShapesColor, kBlendAlphaBlend);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ShapesCircleClipped)->Name("RasterShapes/Circle_r1000_in_10x10_clip")->Unit(benchmark::kMicrosecond);

#if defined(CORVALE_HAVE_PIXMAN)
pixman_image_t* ShapesPixmanImage(YBitmap& bitmap)
{
    // Wraps the bitmap's own pixels without copying, so the bitmap must outlive the image, and the
    // caller must unref the result. The stride is in bytes, four per pixel with no padding between
    // rows.
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetPixels(),
                                    bitmap.GetWidth() * 4);
}
#endif

void ShapesStretchBilinear(benchmark::State& state, int32_t size)
{
    YBitmap source = bench::MakeRasterPicture(256, 256, true);
    YBitmap target = bench::MakeRasterPicture(size, size, false);
    YDrawerToYBitmap drawer(&target);
    const YRect destination{0, 0, size - 1, size - 1};
    auto ours = [&]
    {
        drawer.StretchBlt(destination, source, YRect{0, 0, 255, 255}, 255, kBlendAlphaBlend);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
#if defined(CORVALE_HAVE_PIXMAN)
    pixman_image_t* src = ShapesPixmanImage(source);
    pixman_image_t* dst = ShapesPixmanImage(target);
    pixman_transform_t transform;
    // Pixman's transform leads from target to source coordinates, so enlarging takes a factor
    // below 1: 255 / 511 = 0.499 for 512, and 255 / 127 = 2.008 for 128.
    const double scale = 255.0 / double(size - 1);
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    auto yardstick = [&]
    { pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, size, size); };
    state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(ours, 20), bench::TimedNanoseconds(yardstick, 20),
                                     "pixman bilinear OVER"));
    // Only after the label, since the yardstick draws through both images. This frees the
    // wrappers; the pixels still belong to the bitmaps.
    pixman_image_unref(src);
    pixman_image_unref(dst);
#endif
}
BENCHMARK_CAPTURE(ShapesStretchBilinear, to512, 512)->Name("RasterStretch/Bilinear_256_to_512")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShapesStretchBilinear, to128, 128)->Name("RasterStretch/Bilinear_256_to_128")->Unit(benchmark::kMicrosecond);

// The edge pieces of a nine-part skin: a 64 x 8 top edge stretched across 600 pixels, a 8 x 64
// side stretched down 400.
void ShapesSkinEdges(benchmark::State& state, bool across)
{
    YBitmap skin = bench::MakeRasterPicture(80, 80, true);
    YBitmap target = bench::MakeRasterPicture(640, 480, false);
    YDrawerToYBitmap drawer(&target);
    for (auto _ : state)
    {
        // The stretched source runs from 8 to 71, the 64 pixels left between two 8-pixel corners
        // of the 80-pixel skin.
        if (across)
            drawer.StretchBltH(YRect{20, 0, 619, 7}, skin, YRect{8, 0, 71, 7}, 255, kBlendAlphaBlend);
        else
            drawer.StretchBltV(YRect{0, 20, 7, 419}, skin, YRect{0, 8, 7, 71}, 255, kBlendAlphaBlend);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 600 * 8);
}
BENCHMARK_CAPTURE(ShapesSkinEdges, H, true)->Name("RasterStretch/StretchBltH_skin_edge_600x8")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShapesSkinEdges, V, false)->Name("RasterStretch/StretchBltV_skin_edge_8x400")->Unit(benchmark::kMicrosecond);

// A 128 x 128 knob turned (or its arc drawn) per call; the label gives 30 knobs against a 25 ms tick.
void ShapesKnob(benchmark::State& state, bool arc)
{
    YBitmap knob = bench::MakeRasterPicture(128, 128, true);
    YBitmap target = bench::MakeRasterPicture(128, 128, false);
    YDrawerToYBitmap drawer(&target);
    const YRect whole{0, 0, 127, 127};
    // Captured by reference, so it goes on growing from the state loop into the timing after it,
    // and successive calls draw different angles. For the arc, the start stays at 0.6 and only the
    // end moves.
    float angle = 0.0f;
    auto ours = [&]
    {
        angle += 0.01f;
        if (arc)
            drawer.StretchBltArc(whole, knob, whole, 0.6, 0.6 + angle, 255, kBlendAlphaBlend);
        else
            drawer.RotatedBlt(whole, knob, whole, angle, 255, kBlendAlphaBlend);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    const double perKnob = bench::TimedNanoseconds(ours, 20);
    char label[96];
    // Nanoseconds for one knob, times 30, over 1e6 gives milliseconds: 100,000 ns per knob prints
    // as 3.00 ms.
    std::snprintf(label, sizeof label, "30 knobs: %.2f ms of a 25 ms tick", perKnob * 30 / 1e6);
    state.SetLabel(label);
}
BENCHMARK_CAPTURE(ShapesKnob, Rotated, false)->Name("RasterKnob/RotatedBlt_128x128")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShapesKnob, Arc, true)->Name("RasterKnob/StretchBltArc_128x128")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace drawer_shapes_bench
