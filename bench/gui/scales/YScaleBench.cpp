#include "FontBenchSupport.h"
#include "gui/scales/YScale.h"

#include <benchmark/benchmark.h>

namespace scale_bench
{

using namespace corvale;

namespace
{

// One layout of the 20 Hz to 20 kHz frequency scale along a 1,000-pixel axis, as an analyzer's
// or equalizer's axis painter does it on every repaint: clear the cache, lay out the labels.
void LayoutFrequencyAxis(benchmark::State& state, double start, double end)
{
    auto font = bench::LoadDejaVuBenchFont(12.0);
    if (!font)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    bench::FontBenchDrawer drawer(font.get());
    YScale scale;
    scale.BuildFrequencySteps(20, 20000);
    YAxisCache cache;
    const YRect axis{0, 0, 999, 15};
    const YScaleLabelOptions options{4, true};
    for (auto _ : state)
    {
        ClearAxisCache(cache);
        benchmark::DoNotOptimize(scale.LayoutLabels(drawer, axis, 1, cache, options, start, end, 3));
    }
    state.counters["labels"] = double(cache.labels.Count());
    state.counters["ticks"] = double(cache.ticks.Count());
}

void BM_ScaleLayoutFrequencyWhole(benchmark::State& state)
{
    LayoutFrequencyAxis(state, 0.0, 1.0);
}
BENCHMARK(BM_ScaleLayoutFrequencyWhole)->Unit(benchmark::kMicrosecond);

// Zoomed to a twentieth of the scale: every level is measured and tried.
void BM_ScaleLayoutFrequencyZoomed(benchmark::State& state)
{
    LayoutFrequencyAxis(state, 0.45, 0.5);
}
BENCHMARK(BM_ScaleLayoutFrequencyZoomed)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace scale_bench
