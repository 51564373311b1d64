#include "ControlBenchSupport.h"
#include "FontBenchSupport.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/YGraphEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace graph_editor_bench
{

using namespace corvale;

namespace
{

// The GUI timer's tick that a frame shares with everything else the editor window paints.
constexpr double kGuiTickSeconds = 0.025;

// The bench style at a scale factor, with DejaVu Sans for the labels and light-grey style colours
// whose metrics give the grid and labels their usual alphas.
class GraphBenchStyle : public bench::YBenchStyle
{
public:
    YFont* GetFont(int32_t, YControl*, uint8_t) override { return font; }
    uint32_t& GetColor(uint32_t& color, int32_t, YControl*, uint8_t) override { return color = 0xFFD0D0D0u; }
    int32_t GetMetric(int32_t index) override { return index == 40 ? 200 : index == 38 ? 90 : 45; }
    int32_t ScaleValue(int32_t pixels) override { return pixels * scale; }
    int32_t ScaleSize(int32_t pixels) override { return pixels * scale; }
    double GetScaleFactor() override { return double(scale); }

    YFont* font = nullptr;
    int32_t scale = 1;
};

// One paint of a 600 x 300 graph editor (in style pixels; 1200 x 600 at scale 2) with its default
// display: generated x and left labels, both grids and axis lines, no items, through the software
// drawer. "tick%" is the frame's share of the 25 ms GUI tick.
void BM_GraphEditorPaint(benchmark::State& state)
{
    const int32_t scale = int32_t(state.range(0));
    const std::unique_ptr<YFont> font = bench::LoadDejaVuBenchFont(11.0 * scale);
    if (font == nullptr)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    GraphBenchStyle style;
    style.font = font.get();
    style.scale = scale;
    // The editor is a window of its own, so that its margins scale with the style.
    YControl root;
    root.SetFlag(control_flags::kWindowContainer, true);
    const auto editor = std::make_unique<YGraphEditor>(&root, YString("Graph"));
    editor->windowLook = &style;
    const int32_t width = 600 * scale;
    const int32_t height = 300 * scale;
    editor->clientRect = YRect{0, 0, width - 1, height - 1};
    editor->UpdatePlotArea();
    YBitmap target(width, height);
    target.Fill(0xFF202020u);
    YControlDrawerToYBitmap drawer(editor.get(), &style, 1, &target);
    for (auto _ : state)
    {
        editor->Paint(drawer);
        benchmark::DoNotOptimize(target.GetPixels()[0]);
    }
    state.counters["tick%"] = benchmark::Counter(kGuiTickSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_GraphEditorPaint)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace graph_editor_bench
