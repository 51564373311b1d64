/*
 * Times one full repaint of a graph editor showing 128 taps, at scale 1 and 2. A fixture owns the
 * parameters, the tap records pointing at them, the graph and the editor, and is set up once
 * before timing. Each frame then makes a drawer over the fixture's bitmap and paints the editor. A
 * second measurement turns the frame time into microseconds and a share of the GUI tick.
 */
#include "FontBenchSupport.h"
#include "GraphBenchSupport.h"
#include "RatioBenchSupport.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/effects/YTapsGraph.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YTapPoint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace taps_graph_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kTapsEditorWidth = 600;
constexpr int32_t kTapsEditorHeight = 300;
constexpr int32_t kTaps = 128;
constexpr double kTapsGuiTickMicroseconds = 25000.0;

// A 600 x 300 editor (scaled) with labels and grid showing a generator's 128 taps, both sets in
// their colours, every fourth tap selected (rings), painted through the software drawer.
struct TapsEditorFixture
{
    // Font size, bitmap and editor all grow with the scale, so scale 2 paints four times the
    // pixels of scale 1.
    TapsEditorFixture(int32_t scale, YFont* font)
        : bitmap(kTapsEditorWidth * scale, kTapsEditorHeight * scale)
    {
        style.font = font;
        style.scale = scale;
        root.windowLook = &style;
        editor = new YGraphEditor(&root, YString("Taps"));
        editor->size = YSize{kTapsEditorWidth * scale, kTapsEditorHeight * scale};
        editor->clientRect = YRect{0, 0, kTapsEditorWidth * scale - 1, kTapsEditorHeight * scale - 1};
        for (int32_t i = 0; i < kTaps; ++i)
        {
            times[i].property.SetRange(0.0, 1.0);
            levels[i].property.SetRange(-1.0, 1.0);
            // The second 64 taps repeat the times of the first, moved by 0.003: tap 1 lies at
            // 0.015625 and tap 65 at 0.018625. The largest time is 0.987375, inside the range set
            // above.
            times[i].property.Write(double(i % 64) / 64.0 + 0.003 * double(i / 64));
            levels[i].property.Write(0.9 * std::sin(double(i) * 0.37));
            // The records point into the fixture's own arrays, so a copied or moved fixture would
            // still refer to the old one.
            records[i].x = &times[i];
            records[i].y = &levels[i];
            records[i].colour = i < 64 ? 0xFF000080u : 0xFF008000u;
            records[i].selected = i % 4 == 0 ? 1 : 0;
        }
        graph.SetPoints(records, kTaps);
        graph.baseHandleRadius = 5;
        editor->AddGraph(&graph, true);
        editor->UpdatePlotArea();
    }
    // Runs before the members are destroyed, so the editor goes while its graph, parent and style
    // still exist.
    ~TapsEditorFixture() { delete editor; }

    void Paint()
    {
        YControlDrawerToYBitmap drawer(editor, &style, 0, &bitmap);
        editor->Paint(drawer);
    }

    bench::YGraphBenchStyle style;
    YControl root;
    YNumberParameter times[kTaps];
    YNumberParameter levels[kTaps];
    YTapPoint records[kTaps];
    YTapsGraph graph;
    YGraphEditor* editor = nullptr;
    YBitmap bitmap;
};

// One frame of the taps editor.
void BM_TapsGraphPaint(benchmark::State& state)
{
    // Declared before the fixture and therefore destroyed after it, since the style keeps only a
    // plain pointer to the font.
    const std::unique_ptr<YFont> font = bench::LoadDejaVuBenchFont(12.0 * double(state.range(0)));
    if (font == nullptr)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    auto fixture = std::make_unique<TapsEditorFixture>(int32_t(state.range(0)), font.get());
    for (auto _ : state)
        fixture->Paint();
    const double paint = bench::TimedNanoseconds([&] { fixture->Paint(); }, 50);
    state.counters["us_per_frame"] = paint / 1000.0;
    // Nanoseconds become microseconds, then a percentage: 2,500,000 ns is 2,500 microseconds, or
    // 10 percent of the tick.
    state.counters["tick_percent"] = 100.0 * paint / 1000.0 / kTapsGuiTickMicroseconds;
}
BENCHMARK(BM_TapsGraphPaint)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace taps_graph_bench
