/*
 * Draws the same 64 segments with the overlay line and with the alpha-blended line, each into its
 * own bitmap. The benchmark loop times the overlay line; afterwards both are timed once more,
 * outside the loop, for the ratio in the label.
 */
#include "RatioBenchSupport.h"
#include "gui/YBitmap.h"
#include "gui/raster/YBitmapLineF.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

// The Overlay sub-pixel line (the signal generator's preview curve) beside the AlphaBlend float
// line on the same 100-pixel segments in a 256 x 256 bitmap.
namespace line_overlay_bench
{

using namespace corvale;

namespace
{

struct Segment
{
    YPointF from;
    YPointF to;
};

// 64 segments of length 100 at spread angles, all inside the bitmap.
std::vector<Segment> MakeSegments()
{
    std::vector<Segment> segments;
    for (int32_t i = 0; i < 64; ++i)
    {
        // 64 steps of pi / 32 make a full turn, so segment i + 32 is segment i drawn the other
        // way. Each one reaches 50 pixels to both sides of (128.3, 128.7), so x stays within 78.3
        // to 178.3 and y within 78.7 to 178.7.
        const double angle = double(i) * 0.0981747704; // pi / 32
        const YPointF from{128.3 - 50.0 * std::cos(angle), 128.7 - 50.0 * std::sin(angle)};
        segments.push_back({from, YPointF{from.x + 100.0 * std::cos(angle), from.y + 100.0 * std::sin(angle)}});
    }
    return segments;
}

void DrawSegments(YBitmap& bitmap, const std::vector<Segment>& segments, bool overlay)
{
    for (const Segment& segment : segments)
    {
        if (overlay)
            DrawLineF_Overlay(bitmap, segment.from, segment.to, 0xC0E08040u);
        else
            DrawLineF_AlphaBlend(bitmap, segment.from, segment.to, 0xC0E08040u);
    }
}

void LineFOverlay100(benchmark::State& state)
{
    const std::vector<Segment> segments = MakeSegments();
    YBitmap bitmap(256, 256);
    bitmap.Fill(0);
    for (auto _ : state)
    {
        DrawSegments(bitmap, segments, true);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    // Items are segments, 64 for each pass, not pixels.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(segments.size()));
    YBitmap yardstick(256, 256);
    yardstick.Fill(0);
    const double ours = bench::TimedNanoseconds([&] { DrawSegments(bitmap, segments, true); }, 200);
    const double plain = bench::TimedNanoseconds([&] { DrawSegments(yardstick, segments, false); }, 200);
    state.SetLabel(bench::RatioLabel(ours, plain, "the AlphaBlend float line"));
}

} // namespace

BENCHMARK(LineFOverlay100)->Name("RasterLineF/Overlay_64x100px")->Unit(benchmark::kMicrosecond);

} // namespace line_overlay_bench
