#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"
#include "dsp/analysis/YTunerAnalysis.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/meters/YTunerDisplay.h"

#include <benchmark/benchmark.h>

namespace tuner_display_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 100;

// One paint of a 300 x 100 tuner display with its own "Roboto" fonts (as the skin's element
// draws) through the software drawer: view 0 the single-pitch view of a note 0.1 semitone sharp,
// view 1 the polyphonic view of six detected strings in rows with their bars. The label compares
// it with a plain fill of the same rectangle.
void BM_TunerDisplayPaint(benchmark::State& state)
{
    const bool chord = state.range(0) == 1;
    bench::YBenchStyle style;
    YControl root;
    YTunerAnalysis analysis;
    auto* display = new YTunerDisplay(&root, YString("Tuner"), &analysis);
    display->clientRect = YRect{0, 0, kWidth - 1, kHeight - 1};
    display->displayFlags = YTunerDisplay::kOwnFonts | (chord ? 0 : YTunerDisplay::kNoChordpitch);
    for (int32_t slot = 1; slot <= 6; ++slot)
    {
        analysis.tuner.detected[slot].store(true);
        analysis.tuner.deviation[slot].store(0.05 * (slot - 3));
    }
    YBitmap target(kWidth, kHeight);
    YControlDrawerToYBitmap drawer(display, &style, 1, &target);
    const YString name("A4");
    const auto paint = [&] {
        if (chord)
            display->Paint(drawer);
        else
            display->PaintSinglePitch(drawer, display->clientRect, 442.55, 0.1, name);
    };
    for (auto _ : state)
    {
        paint();
        benchmark::ClobberMemory();
    }
    const double painted = bench::TimedNanoseconds(paint, 200);
    const double plain = bench::TimedNanoseconds(
        [&] { drawer.FillRectangle(display->clientRect, 0xFF202020u, 1); }, 200);
    state.SetLabel(bench::RatioLabel(painted, plain, "a plain fill of the display"));
}
BENCHMARK(BM_TunerDisplayPaint)->Arg(0)->Arg(1)->ArgName("view")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace tuner_display_bench
