/*
 * Times three parts of the signal generator's interface: painting its preview, drawing the
 * pictures of its type menu, and reading a shape table into a ramp. Each benchmark runs its work
 * in the timed loop, then times the same lambda again beside a cheaper reference and puts the
 * ratio of the two in the label. The setup stays outside both timings, so buffers, tables and
 * cached pictures are ready before measuring starts.
 */
#include "ControlBenchSupport.h"
#include "RatioBenchSupport.h"
#include "generators/YSignalGenerator.h"
#include "generators/YSignalShapeTables.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/generators/YSignalGeneratorEditor.h"
#include "gui/graphs/generators/YSignalGeneratorPreview.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace signal_generator_editor_bench
{

using namespace corvale;

namespace
{

// Colour requests wrap around a palette of three, so an index of 4 gives entry 1. The cast to
// unsigned comes before the remainder, which keeps a negative index inside the array.
class PreviewBenchStyle : public bench::YBenchStyle
{
public:
    uint32_t& GetColor(uint32_t& color, int32_t index, YControl*, uint8_t) override
    {
        static constexpr uint32_t colors[] = {0xFF101418u, 0xFFE0E0E0u, 0xFF80A0FFu};
        return color = colors[uint32_t(index) % 3u];
    }
};

// A 400 x 170 preview of a default generator painted by the software drawer, beside rendering
// the generator's table alone (what every paint starts with).
void BM_SignalGeneratorPreviewPaint_400x170(benchmark::State& state)
{
    PreviewBenchStyle style;
    YControl root;
    root.windowLook = &style;
    YSignalGenerator generator;
    generator.editedShape.position = 7.3;
    auto* preview = new YSignalGeneratorPreview(&root, YString("Viewer"), &generator, &generator.editedShape.Phase);
    preview->size = YSize{400, 170};
    YBitmap bitmap(400, 170);
    const auto paint = [&] {
        // The bitmap is reused, so every paint first covers the previous one. This fill is part of
        // the measured time.
        bitmap.Fill(0xFF101418u);
        YControlDrawerToYBitmap drawer(preview, &style, 0, &bitmap);
        preview->Paint(drawer);
    };
    for (auto _ : state)
        paint();
    std::vector<float> table(YSignalGenerator::kTableSize);
    const double painted = bench::TimedNanoseconds(paint, 50);
    // The table goes into a separate buffer and nothing is drawn, which shows how much of a paint
    // is spent on rendering the table.
    const double rendered = bench::TimedNanoseconds([&] { generator.RenderTo(table.data()); }, 50);
    state.counters["render_us"] = rendered / 1000.0;
    state.SetLabel(bench::RatioLabel(painted, rendered, "RenderTo alone"));
}
BENCHMARK(BM_SignalGeneratorPreviewPaint_400x170)->Unit(benchmark::kMicrosecond);

// The first opening of the type menu draws its 16 pictures; a second one only builds the 16
// captions over the cached pictures.
void BM_SignalTypeMenuPictures_16(benchmark::State& state)
{
    const YSignalShapeTables& tables = InitSignalShapeTables();
    const auto draw = [&] {
        for (int32_t i = 0; i < 16; ++i)
            delete YSignalGeneratorEditor::DrawMenuPicture(tables.waves[i], 61, 41, 20, 0xFFE0E0E0u);
    };
    for (auto _ : state)
        draw();
    // These pictures live until the function returns, since the captions lambda hands out plain
    // pointers to them. Drawing them here keeps their cost out of the captions' time.
    std::vector<std::unique_ptr<YBitmap>> cached;
    for (int32_t i = 0; i < 16; ++i)
        cached.emplace_back(YSignalGeneratorEditor::DrawMenuPicture(tables.waves[i], 61, 41, 20, 0xFFE0E0E0u));
    const auto captions = [&] {
        for (int32_t i = 0; i < 16; ++i)
            benchmark::DoNotOptimize(MakePictureCaption(GetSignalShapeName(i), cached[size_t(i)].get(), 3));
    };
    const double first = bench::TimedNanoseconds(draw, 50);
    const double second = bench::TimedNanoseconds(captions, 500);
    state.counters["second_us"] = second / 1000.0;
    state.SetLabel(bench::RatioLabel(first, second, "a second opening's captions"));
}
BENCHMARK(BM_SignalTypeMenuPictures_16)->Unit(benchmark::kMicrosecond);

// RenderShapeRamp reading the table (type 0) beside a plain linear table loop of the same ramp.
void BM_RenderShapeRamp(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    // One cycle of 8192 entries with one guard entry before it and two after it. Since table
    // points at block[1], table[-1] repeats wave[8191], while table[8192] and table[8193] repeat
    // wave[0] and wave[1]. Interpolation can thus read neighbours across the seam without wrapping
    // an index.
    std::vector<float> block(8195);
    const float* wave = InitSignalShapeTables().waves[5];
    for (int32_t i = 0; i < 8192; ++i)
        block[size_t(i) + 1] = wave[i];
    block[0] = wave[8191];
    block[8193] = wave[0];
    block[8194] = wave[1];
    const float* table = block.data() + 1;
    std::vector<float> out(static_cast<size_t>(count));
    // The whole run spans one cycle whatever the count: 1024 samples advance 8 table entries each,
    // 4096 samples advance 2.
    const double increment = 1.0 / count;
    const auto ramp = [&] { RenderShapeRamp(table, 0, out.data(), 0.0, increment, 0.0, 0.0, count, false); };
    for (auto _ : state)
    {
        ramp();
        benchmark::DoNotOptimize(out.data());
    }
    const auto plain = [&] {
        for (int32_t i = 0; i < count; ++i)
        {
            const double position = double(i) * increment * 8192.0;
            const int32_t index = int32_t(position);
            const float fraction = float(position - index);
            out[size_t(i)] = table[index] + (table[index + 1] - table[index]) * fraction;
        }
        // Both loops write the same output buffer, and this keeps the compiler from dropping the
        // stores as unused.
        benchmark::DoNotOptimize(out.data());
    };
    const double ours = bench::TimedNanoseconds(ramp, 2000);
    const double loop = bench::TimedNanoseconds(plain, 2000);
    state.SetLabel(bench::RatioLabel(ours, loop, "a plain table loop"));
}
BENCHMARK(BM_RenderShapeRamp)->Arg(1024)->Arg(4096);

} // namespace

} // namespace signal_generator_editor_bench
