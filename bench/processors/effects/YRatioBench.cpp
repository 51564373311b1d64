// The ratio module per block at 48 kHz stereo, blocks of 64 and 256 samples: a constant ratio
// (one pair of gains per block) and a ratio that moves every block (gains per sample along the
// law), beside a plain scalar loop of out = main x gM + side x gS ("x_plain"); "core_pct" the share
// of one core in real time. The multiband form at three bands beside the same module on the whole
// input, both through the host's block entry ("x_single").
#include "ModuleBenchSupport.h"

#include "processors/effects/YRatio.h"

#include <benchmark/benchmark.h>

namespace corvale
{
namespace ratio_bench
{
namespace
{

YPluginCreateInfo Record() { return YPluginCreateInfo{nullptr, YString("Ratio"), YString::Literal("Reverb")}; }

void BM_RatioBlock(benchmark::State& state)
{
    const bool ramped = state.range(0) != 0;
    const auto n = int32_t(state.range(1));
    auto* ratio = new YRatio(Record());
    bench::ModuleRig rig(ratio, n, 2);
    ratio->ratio.property.Write(0.3);
    ratio->ratio.SyncAppliedValue();
    ratio->ratio.SetLastValue(0.3);
    bool up = false;
    auto run = [&] {
        if (ramped)
        {
            // Every block moves the ratio, so every block ramps.
            ratio->ratio.SetLastValue(up ? 0.2 : 0.4);
            up = !up;
        }
        rig.RunOperation();
        benchmark::DoNotOptimize(rig.out[0]);
    };
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * n);
    const int32_t stride = ratio->GetBusStride();
    const float gM = 0.8f, gS = 0.6f;
    auto plain = [&] {
        for (int32_t c = 0; c < 2; ++c)
        {
            const float* main = rig.in[size_t(c)];
            const float* side = rig.in[size_t(stride + c)];
            float* o = rig.out[size_t(c)];
            for (int32_t i = 0; i < n; ++i)
                o[i] = main[i] * gM + side[i] * gS;
        }
        benchmark::DoNotOptimize(rig.out[0]);
    };
    const double moduleTime = bench::SecondsPerCall(run);
    state.counters["core_pct"] = bench::CorePercent(moduleTime, n);
    state.counters["x_plain"] = moduleTime / bench::SecondsPerCall(plain);
    state.SetLabel(ramped ? "ramped" : "constant");
}
BENCHMARK(BM_RatioBlock)->ArgsProduct({{0, 1}, {64, 256}});

void BM_RatioMBBlock(benchmark::State& state)
{
    auto* multiband = new YRatioMB(Record());
    multiband->DefaultBandCount = 3;
    bench::TimeMultibandBlock(state, multiband, new YRatio(Record()), 2);
}
BENCHMARK(BM_RatioMBBlock)->Arg(64)->Arg(256);

} // namespace
} // namespace ratio_bench
} // namespace corvale
