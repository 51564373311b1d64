#include "FontBenchSupport.h"
#include "GraphBenchSupport.h"
#include "RatioBenchSupport.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/YGraphEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace envelope_graph_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kEditorWidth = 600;
constexpr int32_t kEditorHeight = 300;
constexpr int32_t kEnvelopePoints = 100;
constexpr double kGuiTickMicroseconds = 25000.0;

// An envelope of 100 points across the range, alternating segment types with some curvature and
// smoothing, so that every kind of segment kernel takes part.
void FillBenchEnvelope(YEnvelope& envelope)
{
    for (int32_t i = 0; i < kEnvelopePoints; ++i)
    {
        const double x = double(i) / (kEnvelopePoints - 1);
        const double y = 0.5 + 0.4 * std::sin(i * 0.7);
        auto* point = new YEnvelopePoint(x, y, 0.3 * std::cos(i * 1.3));
        point->type = i % 6 == 5 ? YEnvelopePoint::kSines : i % 3;
        point->SmoothX1 = i % 4 == 0 ? 0.5 : 0.0;
        envelope.AddPoint(point);
    }
    envelope.Update();
}

// A 600 x 300 editor (scaled) with labels, grid and one envelope graph of 100 points, painted
// through the software drawer.
struct EditorFixture
{
    explicit EditorFixture(int32_t scale, YFont* font)
        : bitmap(kEditorWidth * scale, kEditorHeight * scale)
    {
        style.font = font;
        style.scale = scale;
        root.windowLook = &style;
        editor = new YGraphEditor(&root, YString("Graph"));
        editor->size = YSize{kEditorWidth * scale, kEditorHeight * scale};
        editor->clientRect = YRect{0, 0, kEditorWidth * scale - 1, kEditorHeight * scale - 1};
        FillBenchEnvelope(envelope);
        graph.SetEnvelope(&envelope, false);
        editor->AddGraph(&graph, true);
        editor->UpdatePlotArea();
    }
    ~EditorFixture() { delete editor; }

    void Paint()
    {
        YControlDrawerToYBitmap drawer(editor, &style, 0, &bitmap);
        editor->Paint(drawer);
    }

    bench::YGraphBenchStyle style;
    YControl root;
    YEnvelope envelope;
    YEnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
    YBitmap bitmap;
};

// One frame of the editor, beside the evaluator's ramp over the same plot columns alone (the
// curve's share of the work is the ratio's inverse).
void BM_EnvelopeGraphEditorPaint(benchmark::State& state)
{
    const std::unique_ptr<YFont> font = bench::LoadDejaVuBenchFont(12.0 * double(state.range(0)));
    if (font == nullptr)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    EditorFixture fixture(int32_t(state.range(0)), font.get());
    for (auto _ : state)
        fixture.Paint();

    const YRect plot = fixture.editor->plotRect;
    const int32_t columns = plot.right - plot.left + 1;
    std::vector<double> samples(size_t(std::max(columns, 1)));
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(fixture.envelope, true, true);
    const double step = 1.0 / columns;
    const double paint = bench::TimedNanoseconds([&] { fixture.Paint(); }, 50);
    const double ramp = bench::TimedNanoseconds(
        [&] {
            evaluator.EvaluateRamp(samples.data(), 0.0, step, columns);
            benchmark::DoNotOptimize(samples.data());
        },
        2000);
    state.counters["us_per_frame"] = paint / 1000.0;
    state.counters["tick_percent"] = 100.0 * paint / 1000.0 / kGuiTickMicroseconds;
    state.SetLabel(bench::RatioLabel(paint, ramp, "the ramp of its columns"));
}
BENCHMARK(BM_EnvelopeGraphEditorPaint)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace envelope_graph_bench
