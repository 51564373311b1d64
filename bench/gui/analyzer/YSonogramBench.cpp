// The sonogram's paint at 800 x 300 through the software drawer: a full re-render of its 300
// rows (a zoom step renders every row from its stored curve) beside the paint after one new frame
// (one row rendered); both blit the whole ring.
#include "gui/analyzer/YSonogram.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace sonogram_bench
{

using namespace corvale;

namespace
{

// An opaque style colour, so that the rows are blitted at full opacity.
class SonogramBenchStyle : public bench::YBenchStyle
{
public:
    uint32_t& GetColor(uint32_t& color, int32_t, YControl*, uint8_t) override { return color = 0xFFFFFFFFu; }
};

// A sonogram whose frames are one spectrum-like curve (a falling slope with a few peaks).
struct BenchSonogram : YSonogram
{
    BenchSonogram()
    {
        for (int32_t i = 0; i < kPoints; ++i)
            curve[i] = float(0.3 * std::exp(-i / 300.0) * (1.0 + 0.8 * std::sin(i * 0.05)));
    }
    void GetSpectrum(float* output) override { std::copy(curve, curve + kPoints, output); }
    float curve[kPoints] = {};
};

// The sonogram in an 800 x 300 plot painted by the software drawer, its ring full of 300 rows.
struct SonogramFixture
{
    SonogramFixture()
    {
        root.windowLook = &style;
        editor = new YGraphEditor(&root, YString("Graph"));
        editor->flags = 0;
        editor->clientRect = YRect{0, 0, 799, 299};
        editor->UpdatePlotArea();
        bitmap.SetSize(800, 300);
        drawer.paintContext = true;
        drawer.style = &style;
        sonogram.Paint(*editor, drawer);
        for (int32_t i = 0; i < 300; ++i)
            sonogram.OnFrame(source);
        sonogram.Paint(*editor, drawer);
    }

    // A zoom step: every row is rendered again from its curve, then all are blitted.
    void FullRender()
    {
        zoomed = !zoomed;
        editor->SetView(0.0, zoomed ? 0.999 : 1.0, 0.0, 1.0);
        sonogram.Paint(*editor, drawer);
    }
    // One new frame: one row rendered, then all are blitted.
    void RowUpdate()
    {
        sonogram.OnFrame(source);
        sonogram.Paint(*editor, drawer);
    }

    SonogramBenchStyle style;
    YControl root;
    YGraphEditor* editor = nullptr;
    YSpectrumSource source;
    BenchSonogram sonogram;
    YBitmap bitmap;
    YDrawerToYBitmap drawer{&bitmap};
    bool zoomed = false;
};

void BM_SonogramFullRender_300Rows(benchmark::State& state)
{
    SonogramFixture fixture;
    for (auto _ : state)
        fixture.FullRender();
    const double ours = bench::TimedNanoseconds([&] { fixture.FullRender(); }, 10);
    const double yardstick = bench::TimedNanoseconds([&] { fixture.RowUpdate(); }, 100);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "a one-row update"));
}
BENCHMARK(BM_SonogramFullRender_300Rows)->Unit(benchmark::kMicrosecond);

void BM_SonogramRowUpdate(benchmark::State& state)
{
    SonogramFixture fixture;
    for (auto _ : state)
        fixture.RowUpdate();
}
BENCHMARK(BM_SonogramRowUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace sonogram_bench
