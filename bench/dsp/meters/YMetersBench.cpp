#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"
#include "dsp/meters/YMeters.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/meters/YLevelMeter.h"
#include "gui/meters/YMeterCurveGraph.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace meters_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 200;
constexpr int32_t kBars = 8;
constexpr double kTickMicroseconds = 25000.0;

// The bench style with a palette, segments of 3 and the scale the run asks for.
class MeterBenchStyle : public bench::YBenchStyle
{
public:
    uint32_t& GetColor(uint32_t& color, int32_t index, YControl*, uint8_t) override
    {
        static constexpr uint32_t kPalette[4] = {0xFF101010u, 0xFF40C040u, 0xFFE04040u, 0xFFE0C040u};
        return color = kPalette[uint32_t(index) % 4u];
    }
    int32_t GetMetric(int32_t index) override { return index == 29 ? 3 : 0; }
    int32_t ScaleValue(int32_t pixels) override { return pixels * scale; }
    int32_t ScaleSize(int32_t pixels) override { return pixels * scale; }
    double GetScaleFactor() override { return double(scale); }
    int32_t scale = 1;
};

// Eight level bars of an 8-channel source side by side and a time-graph editor with two curves
// of a full plot's history, both 400 x 200 (times the scale).
struct MetersScene
{
    explicit MetersScene(int32_t scale)
        : width(kWidth * scale), height(kHeight * scale), target(width, height), curveDrawer(&target), meters(48.0)
    {
        style.scale = scale;
        root.SetFlag(control_flags::kWindowContainer, true);
        window = new YControl(&root, YString("W"));
        window->windowLook = &style;
        auto* processor = new YLevelMeterProcessor();
        meters.AddSource(std::unique_ptr<YMeterProcessor>(processor));
        auto record = std::make_unique<YMeterSource>(YString());
        record->dataSource = processor;
        meters.AddMeterView(std::move(record));
        for (const char* name : {"Input", "Output"})
        {
            auto curve = std::make_unique<YTimeGraph>(YString(name));
            curve->dataSource = processor;
            curve->graph.fillFactor = 0.5;
            meters.AddCurve(std::move(curve));
        }
        meters.levelOptions = 0;
        meters.Setup(kBars, 48000.0);
        meters.active = true;
        meters.historyLength = width;
        // Some history and levels to show.
        std::vector<float> block(480);
        std::vector<const float*> pointers(kBars);
        for (int32_t step = 0; step < width; ++step)
        {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = float(0.5 + 0.4 * std::sin(0.05 * step + 0.001 * double(i)));
            for (const float*& pointer : pointers)
                pointer = block.data();
            processor->FeedChannels(pointers.data(), int32_t(block.size()), kBars);
        }
        view = std::make_unique<YLevelMeter>(meters, meters.GetView(0));
        view->SetChannels(kBars);
        view->CreatePanel(window);
        const int32_t barWidth = width / kBars;
        for (int32_t i = 0; i < kBars; ++i)
        {
            YIndicatorControl* bar = view->GetBars()[i];
            bar->clientRect = YRect{i * barWidth, 0, (i + 1) * barWidth - 2, height - 1};
            bars.push_back(bar);
        }
        editor = new YGraphEditor(window, YString("graph"));
        editor->flags = 0;
        editor->clientRect = YRect{0, 0, width - 1, height - 1};
        editor->UpdatePlotArea();
        for (int32_t i = 0; i < meters.GetCurveCount(); ++i)
            items.emplace_back(AttachToGraph(meters.GetCurve(i), *editor));
        curveDrawer.paintContext = true;
        curveDrawer.style = &style;
    }
    ~MetersScene()
    {
        items.clear();
        view.reset();
        delete window;
    }

    // One GUI tick: the update pass, then the bars and the curves painted.
    void Frame()
    {
        meters.Update();
        view->UpdateValues();
        PaintBars();
        for (const std::unique_ptr<YMeterCurveGraph>& item : items)
            item->Paint(*editor, curveDrawer);
    }
    void PaintBars()
    {
        for (YIndicatorControl* bar : bars)
        {
            YControlDrawerToYBitmap drawer(bar, &target);
            bar->Paint(drawer);
        }
    }
    // The same bars as two plain rectangles each, the level and the peak mark.
    void PlainBars()
    {
        YDrawerToYBitmap drawer(&target);
        for (int32_t i = 0; i < kBars; ++i)
        {
            const YRect& r = bars[size_t(i)]->clientRect;
            const int32_t top = r.bottom - int32_t(0.6 * (r.bottom - r.top));
            drawer.FillRectangle(YRect{r.left, top, r.right, r.bottom}, 0xFF40C040u, 1);
            drawer.FillRectangle(YRect{r.left, top - 8, r.right, top - 6}, 0xFFE0C040u, 1);
        }
    }

    int32_t width;
    int32_t height;
    YBitmap target;
    YDrawerToYBitmap curveDrawer;
    MeterBenchStyle style;
    YControl root;
    YControl* window = nullptr;
    YMeters meters;
    std::unique_ptr<YLevelMeter> view;
    std::vector<YIndicatorControl*> bars;
    YGraphEditor* editor = nullptr;
    std::vector<std::unique_ptr<YMeterCurveGraph>> items;
};

// One meters update with the repaint of eight segmented level bars and two time-graph curves at
// scale 1 and 2, in microseconds and in percent of the GUI's 25 ms tick; the label compares the
// bars' paint alone with the same bars as plain rectangles.
void BM_MetersFrame(benchmark::State& state)
{
    MetersScene scene(int32_t(state.range(0)));
    for (auto _ : state)
    {
        scene.Frame();
        benchmark::ClobberMemory();
    }
    const double frame = bench::TimedNanoseconds([&] { scene.Frame(); }, 50);
    const double bars = bench::TimedNanoseconds([&] { scene.PaintBars(); }, 200);
    const double plain = bench::TimedNanoseconds([&] { scene.PlainBars(); }, 200);
    state.counters["us_per_frame"] = frame / 1000.0;
    state.counters["pct_of_25ms_tick"] = frame / 1000.0 / kTickMicroseconds * 100.0;
    state.SetLabel("bars " + bench::RatioLabel(bars, plain, "plain FillRectangle bars"));
}
BENCHMARK(BM_MetersFrame)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace meters_bench
