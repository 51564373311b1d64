#include "FontBenchSupport.h"
#include "GraphBenchSupport.h"
#include "RatioBenchSupport.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "gui/analyzer/YSpectrumAnalyzerItems.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/YGraphEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace spectrum_analyzer_graph_bench
{

using namespace corvale;

namespace
{

constexpr double kFrameNanoseconds = 25e6;
// The whole paint of the view's software drawing, as a share of a frame.
constexpr double kPaintGoalPercent = 10.0;

// An analyzer showing everything at once: the four kinds of both sources (left and right), the
// comparison curve and the sonogram, fed a second of a chord in noise, with its display part
// attached to an 800 x 300 graph view painted by the software drawer.
class AnalyzerScene
{
public:
    AnalyzerScene() : target(800, 300)
    {
        // The peak labels' font (without DejaVu Sans the labels are left out).
        font = bench::LoadDejaVuBenchFont(11.0);
        style.font = font.get();
        analyzer = std::make_unique<YSpectrumAnalyzer>();
        for (bool& enabled : analyzer->CurveEnabled)
            enabled = true;
        analyzer->AnalyzerChannelMode = 3;
        analyzer->ComparisonEnable = true;
        analyzer->SonogramEnabled = true;
        for (int32_t i = 0; i < YSpectrumAnalyzer::kPoints; ++i)
            analyzer->ComparisonCurve[i] = float(0.05 + 0.04 * std::sin(i * 0.02));
        root.SetFlag(control_flags::kWindowContainer, true);
        view = std::make_unique<YGraphEditor>(&root, YString("Graph"));
        view->windowLook = &style;
        view->flags = 0;
        drawer = std::make_unique<YControlDrawerToYBitmap>(view.get(), &style, 1, &target);
        items = GetAnalyzerItems(*analyzer);
        items->AttachView(*view);
        analyzer->Setup(48000.0, true);
        std::vector<float> left(512);
        std::vector<float> right(512);
        const float* channels[] = {left.data(), right.data()};
        uint32_t noise = 1;
        for (int32_t b = 0; b < 94; ++b)
        {
            for (int32_t n = 0; n < 512; ++n)
            {
                const double t = (b * 512 + n) / 48000.0;
                noise = noise * 1664525u + 1013904223u;
                const double hiss = (double(noise >> 8) / 16777216.0 - 0.5) * 0.01;
                left[size_t(n)] =
                    float(0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 1320 * t) + hiss);
                right[size_t(n)] =
                    float(0.3 * std::sin(2 * M_PI * 330 * t) + 0.1 * std::sin(2 * M_PI * 5000 * t) + hiss);
            }
            analyzer->Feed(channels, 512, 2);
        }
        // The plot is the whole view (set after the set-up's layout requests).
        view->clientRect = YRect{0, 0, 799, 299};
        view->UpdatePlotArea();
        plot = view->plotRect;
    }
    ~AnalyzerScene()
    {
        items->DetachView(*view);
        drawer.reset();
        view.reset();
    }

    void Paint() { view->Paint(*drawer); }
    void PlainFill() { drawer->FillRectangle(plot, 0xFF203040u, 1); }
    float Refresh() { return items->RefreshShownItems(true); }

    std::unique_ptr<YFont> font;
    bench::YGraphBenchStyle style;
    YControl root;
    YBitmap target;
    std::unique_ptr<YControlDrawerToYBitmap> drawer;
    std::unique_ptr<YSpectrumAnalyzer> analyzer;
    std::unique_ptr<YGraphEditor> view;
    YSpectrumAnalyzerItems* items = nullptr;
    YRect plot;
};

std::string FrameLabel(double nanoseconds, const char* what)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.2f%% of a 25 ms frame%s", nanoseconds / kFrameNanoseconds * 100.0,
                  what);
    return text;
}

// One paint of the analyzer's view (the shown items refreshed, then the eight curves with their
// rainbow fills, the comparison curve and the sonogram drawn), in the label as a share of the
// 25 ms GUI frame beside its goal and against a plain fill of the same plot.
void BM_AnalyzerViewPaint(benchmark::State& state)
{
    AnalyzerScene scene;
    for (auto _ : state)
    {
        scene.Paint();
        benchmark::DoNotOptimize(scene.target.GetPixels()[0]);
    }
    const double paint = bench::TimedNanoseconds([&] { scene.Paint(); }, 20);
    const double fill = bench::TimedNanoseconds([&] { scene.PlainFill(); }, 200);
    char goal[48];
    std::snprintf(goal, sizeof goal, " (goal <= %.0f%%), ", kPaintGoalPercent);
    state.SetLabel(FrameLabel(paint, goal) + bench::RatioLabel(paint, fill, "a plain fill of the 800 x 300 plot"));
}
BENCHMARK(BM_AnalyzerViewPaint)->Unit(benchmark::kMicrosecond);

// The refresh of the shown items alone (eight curves and the comparison curve rendered, held and
// processed), as a share of the frame.
void BM_AnalyzerRefresh(benchmark::State& state)
{
    AnalyzerScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Refresh());
    const double refresh = bench::TimedNanoseconds([&] { scene.Refresh(); }, 50);
    const double paint = bench::TimedNanoseconds([&] { scene.Paint(); }, 20);
    state.SetLabel(FrameLabel(refresh, ", ") + bench::RatioLabel(refresh, paint, "the whole paint"));
}
BENCHMARK(BM_AnalyzerRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace spectrum_analyzer_graph_bench
