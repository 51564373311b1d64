#include "gui/controls/YControl.h"
#include "gui/dialogs/YColorField.h"

#include <benchmark/benchmark.h>

namespace color_field_bench
{

using namespace corvale;

namespace
{

// One rendering of the colour field's 256 x 256 square (65,536 HSV conversions) in a mode
// (0 hue, 1 saturation, 2 value on the bar).
void BM_ColorFieldRenderSquare(benchmark::State& state)
{
    YControl root;
    auto* field = new YColorField(&root, YString("field"));
    field->SetHSV(40, 200, 150);
    field->SetMode(int32_t(state.range(0)));
    for (auto _ : state)
    {
        field->RenderSquare();
        benchmark::DoNotOptimize(field->GetSquare().GetPixels()[0]);
    }
}
BENCHMARK(BM_ColorFieldRenderSquare)->DenseRange(0, 2)->ArgName("mode")->Unit(benchmark::kMicrosecond);

// One rendering of the 24 x 256 bar (256 conversions, each row filled).
void BM_ColorFieldRenderBar(benchmark::State& state)
{
    YControl root;
    auto* field = new YColorField(&root, YString("field"));
    field->SetHSV(40, 200, 150);
    field->SetMode(int32_t(state.range(0)));
    for (auto _ : state)
    {
        field->RenderBar();
        benchmark::DoNotOptimize(field->GetBar().GetPixels()[0]);
    }
}
BENCHMARK(BM_ColorFieldRenderBar)->DenseRange(0, 2)->ArgName("mode")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace color_field_bench
