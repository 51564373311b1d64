/*
 * Compares painting a harmonics graph whose labels must be rendered with painting one that already
 * has them cached. The fixture holds the editor, the harmonic values and the bitmap, and paints a
 * graph item given to it. A fresh item per paint gives the first case, and one item kept across
 * paints gives the second. An item has to be added to the editor before it is painted and removed
 * before it is destroyed.
 */
#include "ControlBenchSupport.h"
#include "FontBenchSupport.h"
#include "RatioBenchSupport.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/generators/YSignalGeneratorGraph.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace signal_generator_graph_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kGraphWidth = 600;
constexpr int32_t kGraphHeight = 300;
constexpr int32_t kHarmonics = 256;

// Any font request gets the one font, which is null until the fixture sets it. Colour indices wrap
// around five entries, so index 7 gives entry 2.
class HarmonicsBenchStyle : public bench::YBenchStyle
{
public:
    YFont* GetFont(int32_t, YControl*, uint8_t) override { return font; }
    uint32_t& GetColor(uint32_t& color, int32_t index, YControl*, uint8_t) override
    {
        static constexpr uint32_t colors[] = {0xFF101418u, 0xFFE0E0E0u, 0xFF80A0FFu, 0xFF40C040u, 0xFFC04040u};
        return color = colors[uint32_t(index) % 5u];
    }
    YFont* font = nullptr;
};

// A 600 x 300 graph editor without labels or zoomers showing 256 harmonics (nine octaves with
// labels), painted through the software drawer.
struct HarmonicsFixture
{
    explicit HarmonicsFixture(YFont* font) : bitmap(kGraphWidth, kGraphHeight)
    {
        style.font = font;
        root.windowLook = &style;
        editor = new YGraphEditor(&root, YString("Magnitudes"));
        editor->flags = 0;
        editor->size = YSize{kGraphWidth, kGraphHeight};
        editor->clientRect = YRect{0, 0, kGraphWidth - 1, kGraphHeight - 1};
        editor->UpdatePlotArea();
        for (int32_t i = 0; i < kHarmonics; ++i)
            values[i] = float(1.0 / std::sqrt(double(i + 1)));
    }
    ~HarmonicsFixture() { delete editor; }

    void Paint(YSignalGeneratorGraph& graph)
    {
        YControlDrawerToYBitmap drawer(editor, &style, 0, &bitmap);
        // The item is painted directly, not through the editor's own Paint, so the time covers
        // this graph and the making of the drawer only.
        graph.Paint(*editor, drawer);
    }
    // A new item, so that every label is rendered again.
    void PaintFirst()
    {
        YSignalGeneratorGraph graph;
        graph.values = values;
        graph.count = &count;
        editor->AddGraph(&graph, false);
        Paint(graph);
        // The graph is a local object, so it must leave the editor before it goes out of scope, or
        // the editor would keep a dangling pointer.
        editor->RemoveGraph(&graph);
    }

    HarmonicsBenchStyle style;
    YControl root;
    YGraphEditor* editor = nullptr;
    YBitmap bitmap;
    float values[kHarmonics] = {};
    int32_t count = kHarmonics;
};

// The first paint of the harmonics graph (its nine labels rendered into the cache), beside a
// paint that finds them cached.
void BM_HarmonicsGraphFirstPaint_256(benchmark::State& state)
{
    const std::unique_ptr<YFont> font = bench::LoadDejaVuBenchFont(12.0);
    if (font == nullptr)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    HarmonicsFixture fixture(font.get());
    for (auto _ : state)
        fixture.PaintFirst();

    YSignalGeneratorGraph cachedGraph;
    cachedGraph.values = fixture.values;
    cachedGraph.count = &fixture.count;
    // This item stays in the editor while PaintFirst is timed, but Paint draws only the graph it
    // is passed, so it adds no drawing to that figure.
    fixture.editor->AddGraph(&cachedGraph, false);
    const double first = bench::TimedNanoseconds([&] { fixture.PaintFirst(); }, 50);
    const double cached = bench::TimedNanoseconds([&] { fixture.Paint(cachedGraph); }, 200);
    fixture.editor->RemoveGraph(&cachedGraph);
    // Nanoseconds become microseconds, the unit the benchmark itself is reported in.
    state.counters["cached_us"] = cached / 1000.0;
    state.SetLabel(bench::RatioLabel(first, cached, "a paint with cached labels"));
}
BENCHMARK(BM_HarmonicsGraphFirstPaint_256)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace signal_generator_graph_bench
