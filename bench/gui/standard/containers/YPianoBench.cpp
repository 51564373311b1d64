#include "FontBenchSupport.h"
#include "GraphBenchSupport.h"
#include "RatioBenchSupport.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/standard/containers/YPiano.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace piano_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kPianoWidth = 800;
constexpr int32_t kPianoHeight = 70;
constexpr double kPianoGuiTickMicroseconds = 25000.0;

// An 800 x 70 piano (scaled) fitting its 128 keys, a key marked and one hovered, with octave
// labels, painted through the software drawer.
struct PianoFixture
{
    PianoFixture(int32_t scale, YFont* font) : bitmap(kPianoWidth * scale, kPianoHeight * scale)
    {
        style.font = font;
        style.scale = scale;
        root.windowLook = &style;
        piano = new YPiano(&root, YString("Piano"), YPiano::kFitToWidth);
        piano->size = YSize{kPianoWidth * scale, kPianoHeight * scale};
        piano->clientRect = YRect{0, 0, kPianoWidth * scale - 1, kPianoHeight * scale - 1};
        piano->SetSelectedKeys(YBoundValue<int32_t>(69), false);
        piano->hoverKey = 60;
    }
    ~PianoFixture() { delete piano; }

    void Paint()
    {
        YControlDrawerToYBitmap drawer(piano, &style, 0, &bitmap);
        piano->Paint(drawer);
    }
    // The yardstick: one plain fill of the piano's area.
    void Fill()
    {
        YControlDrawerToYBitmap drawer(piano, &style, 0, &bitmap);
        drawer.FillRectangle(piano->clientRect, 0xFFF0F0F0u, 1);
    }

    bench::YGraphBenchStyle style;
    YControl root;
    YPiano* piano = nullptr;
    YBitmap bitmap;
};

// One paint of the whole keyboard, against a plain fill of the same area.
void BM_PianoPaint(benchmark::State& state)
{
    const std::unique_ptr<YFont> font = bench::LoadDejaVuBenchFont(10.0 * double(state.range(0)));
    if (font == nullptr)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    auto fixture = std::make_unique<PianoFixture>(int32_t(state.range(0)), font.get());
    for (auto _ : state)
        fixture->Paint();
    const double paint = bench::TimedNanoseconds([&] { fixture->Paint(); }, 100);
    const double fill = bench::TimedNanoseconds([&] { fixture->Fill(); }, 100);
    state.SetLabel(bench::RatioLabel(paint, fill, "a plain fill of the area"));
    state.counters["tick_percent"] = 100.0 * paint / 1000.0 / kPianoGuiTickMicroseconds;
}
BENCHMARK(BM_PianoPaint)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace piano_bench
