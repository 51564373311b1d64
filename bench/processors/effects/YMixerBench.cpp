// The mixer module per block at 48 kHz stereo, blocks of 64 and 256 samples: three inputs joined
// by "Mix" and by each merge mode of the second and third input, beside a plain scalar loop that
// adds the three inputs ("x_plain" is the module's time over the loop's); "core_pct" the share of
// one core the block takes in real time.
#include "ModuleBenchSupport.h"

#include "processors/effects/YMixer.h"

#include <benchmark/benchmark.h>

namespace corvale
{
namespace mixer_bench
{
namespace
{

void BM_MixerBlock(benchmark::State& state)
{
    const auto mode = int32_t(state.range(0));
    const auto n = int32_t(state.range(1));
    auto* mixer = new YMixer(YPluginCreateInfo{nullptr, YString("Mixer"), YString::Literal("Reverb")});
    mixer->SetInputBusCount(3);
    bench::ModuleRig rig(mixer, n, 3);
    for (int32_t k = 1; k < mixer->GetInputRecordCount(); ++k)
        mixer->GetInput(k).mode.property.Write(mode);
    auto run = [&] {
        rig.RunOperation();
        benchmark::DoNotOptimize(rig.out[0]);
    };
    bench::TimeBlocks(state, n, run);
    const int32_t stride = mixer->GetBusStride();
    auto plain = [&] {
        for (int32_t c = 0; c < 2; ++c)
        {
            const float* a = rig.in[size_t(c)];
            const float* b = rig.in[size_t(stride + c)];
            const float* d = rig.in[size_t(2 * stride + c)];
            float* o = rig.out[size_t(c)];
            for (int32_t i = 0; i < n; ++i)
                o[i] = a[i] + b[i] + d[i];
        }
        benchmark::DoNotOptimize(rig.out[0]);
    };
    const double moduleTime = bench::SecondsPerCall(run);
    state.counters["core_pct"] = bench::CorePercent(moduleTime, n);
    state.counters["x_plain"] = moduleTime / bench::SecondsPerCall(plain);
    state.SetLabel(YSignalMerger::GetModeName(mode));
}
BENCHMARK(BM_MixerBlock)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {64, 256}});

} // namespace
} // namespace mixer_bench
} // namespace corvale
