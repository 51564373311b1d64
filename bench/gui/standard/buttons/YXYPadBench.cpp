#include "ControlBenchSupport.h"
#include "FontBenchSupport.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/standard/buttons/YXYPad.h"
#include "plugin/parameters/YNumberProperty.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace xy_pad_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kPadSide = 300;

// The bench style with DejaVu Sans for the pad's read-out and names.
class PadBenchStyle : public bench::YBenchStyle
{
public:
    YFont* GetFont(int32_t, YControl*, uint8_t) override { return font; }
    YFont* font = nullptr;
};

// One paint of a 300 x 300 XY pad with its read-out and axis names through the software drawer,
// with 4 banks (grid, axes, corner lines) or 16 (outline, dots, lines).
void BM_XYPadPaint(benchmark::State& state)
{
    const std::unique_ptr<YFont> font = bench::LoadDejaVuBenchFont(14.0);
    if (font == nullptr)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    PadBenchStyle style;
    style.font = font.get();
    YControl root;
    YNumberProperty first;
    YNumberProperty second;
    first.SetNormalized(0.3);
    second.SetNormalized(0.7);
    auto* pad = new YXYPad(&root, YString("Pad"), YString("Cutoff"), &first, YString("Resonance"), &second, 0, false,
                           int32_t(state.range(0)));
    pad->clientRect = YRect{0, 0, kPadSide - 1, kPadSide - 1};
    YBitmap target(kPadSide, kPadSide);
    target.Fill(0xFF202020u);
    YControlDrawerToYBitmap drawer(pad, &style, 1, &target);
    for (auto _ : state)
        benchmark::DoNotOptimize(pad->Paint(drawer, 0xFFE0E0E0u, true, true));
}
BENCHMARK(BM_XYPadPaint)->Arg(4)->Arg(16)->ArgName("banks")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace xy_pad_bench
