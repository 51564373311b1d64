// The early-reflection tap renderer: time per sample of one stereo generator in each of the
// seven modes at 1, 8, 30 and 64 taps (blocks of 256 at 48 kHz, length 50 ms, taps spread over
// the length with alternating signs), so that the growth with the tap count shows per mode.
#include "KernelBenchSupport.h"

#include "processors/reverb/YEarlyReflectionRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace early_reflection_renderer_bench
{

using namespace corvale;

namespace
{

template <typename Parameter>
void Set(Parameter& parameter, double value)
{
    parameter.property.Write(value);
    parameter.SyncAppliedValue();
}

void BM_EarlyReflectionRenderer(benchmark::State& state)
{
    constexpr int32_t kCount = 256;
    constexpr double kRate = 48000.0;
    const auto mode = static_cast<int32_t>(state.range(0));
    const auto taps = static_cast<int32_t>(state.range(1));
    auto generator = std::make_unique<YReverbEarlyGenerator>();
    uint64_t seed = 0x27659335;
    generator->Setup(2, 240, seed);
    generator->mode.property.Write(mode);
    Set(generator->complexity, double(taps));
    Set(generator->length, 0.05);
    Set(generator->decay, -6.0);
    Set(generator->deform, 0.0);
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t i = 0; i < YReverbEarlyGenerator::kTapsPerSet; ++i)
        {
            Set(generator->Time(s, i), (i + 1.0 + 0.5 * s) / 66.0);
            Set(generator->Level(s, i), i % 2 ? -0.7 : 0.8);
        }
    YEarlyReflectionRenderer::SizeLines(*generator, 2, kRate);
    std::mt19937 random(5);
    std::vector<float> left(kCount), right(kCount), outLeft(kCount), outRight(kCount), chunk(kCount);
    bench::FillNoise(random, left.data(), kCount);
    bench::FillNoise(random, right.data(), kCount);
    const float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    auto render = [&] {
        benchmark::DoNotOptimize(
            YEarlyReflectionRenderer::Render(*generator, inputs, outputs, 2, kCount, kRate, chunk.data()));
        benchmark::DoNotOptimize(outLeft.data());
    };
    for (auto _ : state)
        render();
    state.SetItemsProcessed(state.iterations() * kCount);
    const double time = bench::NanosecondsPerSample(kCount, render);
    state.counters["ns_per_sample"] = time;
    state.counters["ns_per_tap_sample"] = time / double(taps);
}
BENCHMARK(BM_EarlyReflectionRenderer)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1, 8, 30, 64}});

} // namespace

} // namespace early_reflection_renderer_bench
