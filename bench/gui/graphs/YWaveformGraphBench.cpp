#include "audiofiles/YSampleBuffer.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/YWaveformGraph.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace waveform_graph_bench
{

using namespace corvale;

namespace
{

// A light grey style colour, so that the waveform is blitted at the item's alpha of 0.75.
class YWaveformBenchStyle : public bench::YBenchStyle
{
public:
    uint32_t& GetColor(uint32_t& color, int32_t, YControl*, uint8_t) override { return color = 0xFFC0C0C0u; }
};

// 10 s of stereo at 48 kHz (two detuned sines under a slow swell) in a 600 x 200 plot.
struct WaveformFixture
{
    WaveformFixture()
    {
        root.windowLook = &style;
        editor = new YGraphEditor(&root, YString("Graph"));
        editor->flags = 0;
        editor->clientRect = YRect{0, 0, 599, 199};
        editor->UpdatePlotArea();
        sample.Allocate(2, 480000);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 480000; ++i)
                sample.GetChannel(c)[i] = float(std::sin(i * (0.031 + 0.002 * c)) * (0.2 + 0.7 * i / 480000.0));
        graph.SetSample(&sample);
        editor->AddGraph(&graph, false);
        bitmap.SetSize(600, 200);
        drawer.paintContext = true;
        drawer.style = &style;
        graph.Paint(*editor, drawer);
    }

    // A view change: the bitmap is rendered again, then blitted.
    void Rebuild()
    {
        graph.UpdateMapping(*editor);
        graph.Paint(*editor, drawer);
    }
    // A repaint of an unchanged view: only the blit.
    void Repaint() { graph.Paint(*editor, drawer); }

    YWaveformBenchStyle style;
    YControl root;
    YGraphEditor* editor = nullptr;
    YSampleBuffer sample;
    YWaveformGraph graph;
    YBitmap bitmap;
    YDrawerToYBitmap drawer{&bitmap};
};

void BM_WaveformGraphRebuild(benchmark::State& state)
{
    WaveformFixture fixture;
    for (auto _ : state)
        fixture.Rebuild();
    const double ours = bench::TimedNanoseconds([&] { fixture.Rebuild(); }, 20);
    const double yardstick = bench::TimedNanoseconds([&] { fixture.Repaint(); }, 200);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "a repaint that only blits"));
    state.SetItemsProcessed(state.iterations() * 2 * 480000);
}
BENCHMARK(BM_WaveformGraphRebuild)->Unit(benchmark::kMicrosecond);

void BM_WaveformGraphRepaint(benchmark::State& state)
{
    WaveformFixture fixture;
    for (auto _ : state)
        fixture.Repaint();
}
BENCHMARK(BM_WaveformGraphRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace waveform_graph_bench
