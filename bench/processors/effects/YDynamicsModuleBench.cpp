// The dynamics module per block at 48 kHz stereo, blocks of 64 and 256 samples, with Processor 1
// alone (a 4 : 1 compressor) and with look-ahead and the secondary input on, beside a plain scalar
// compressor (squared level, one-pole follower, gain from a decibel curve) in the same run
// ("x_scalar"); "core_pct" the share of one core in real time. The deferred set-up with one
// parameter moved per block; the multiband form at three bands beside the plain module on the
// whole input ("x_single").
#include "ModuleBenchSupport.h"

#include "processors/effects/YDynamics.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace corvale
{
namespace dynamics_module_bench
{
namespace
{

YPluginCreateInfo Record(const char* product = "Dynamics")
{
    return YPluginCreateInfo{nullptr, YString(product), YString::Literal("Dynamics")};
}

template <typename Parameter>
void Set(Parameter& parameter, double value)
{
    parameter.property.Write(value);
    parameter.SyncAppliedValue();
}

void Configure(YDynamics& module, bool extras)
{
    Set(module.ratio[0], 4.0);
    Set(module.threshold[0], 0.3);
    if (extras)
    {
        Set(module.lookAhead, 0.003);
        module.sideChainPanel.Write(true);
        module.sideChainPanel.SyncAppliedValue();
        module.useSecondaryInput.Write(true);
        module.useSecondaryInput.SyncAppliedValue();
    }
    module.ApplySettings(bench::kModuleRate, bench::kModuleRate);
}

void BM_DynamicsBlock(benchmark::State& state)
{
    const bool extras = state.range(0) != 0;
    const auto n = int32_t(state.range(1));
    auto* module = new YDynamics(Record());
    bench::ModuleRig rig(module, n, 2);
    Configure(*module, extras);
    auto run = [&] {
        rig.RunOperation();
        benchmark::DoNotOptimize(rig.out[0]);
    };
    bench::TimeBlocks(state, n, run);

    // The scalar compressor: squared level, one-pole follower, 4 : 1 above -10.5 dB in decibels.
    const double attack = std::exp(-1.0 / (0.01 * bench::kModuleRate));
    const double threshold = 20.0 * std::log10(0.3 * 0.3);
    double level[2] = {0.0, 0.0};
    auto scalar = [&] {
        for (int32_t c = 0; c < 2; ++c)
        {
            const float* in = rig.in[size_t(c)];
            float* o = rig.out[size_t(c)];
            double e = level[c];
            for (int32_t i = 0; i < n; ++i)
            {
                const double x = double(in[i]) * in[i];
                e = x + attack * (e - x);
                const double db = 10.0 * std::log10(e + 1e-30);
                const double over = db > threshold ? (db - threshold) * (1.0 - 1.0 / 4.0) : 0.0;
                o[i] = float(in[i] * std::pow(10.0, -over / 20.0));
            }
            level[c] = e;
        }
        benchmark::DoNotOptimize(rig.out[0]);
    };
    const double moduleTime = bench::SecondsPerCall(run);
    state.counters["core_pct"] = bench::CorePercent(moduleTime, n);
    state.counters["x_scalar"] = moduleTime / bench::SecondsPerCall(scalar);
    state.SetLabel(extras ? "look-ahead, side chain" : "processor 1");
}
BENCHMARK(BM_DynamicsBlock)->ArgsProduct({{0, 1}, {64, 256}});

// The deferred set-up as automation gives it: one parameter moved before each call.
void BM_DynamicsApplySettings(benchmark::State& state)
{
    auto* module = new YDynamics(Record());
    bench::ModuleRig rig(module, 256, 2);
    Configure(*module, false);
    double ratio = 2.0;
    for (auto _ : state)
    {
        ratio = ratio > 8.0 ? 2.0 : ratio + 0.01;
        Set(module->ratio[0], ratio);
        module->ApplySettings(bench::kModuleRate, bench::kModuleRate);
        benchmark::DoNotOptimize(module->GetProcessor().outputGain);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DynamicsApplySettings);

void BM_DynamicsMBBlock(benchmark::State& state)
{
    auto* multiband = new YDynamicsMB(Record("DynMB"));
    multiband->DefaultBandCount = 3;
    bench::TimeMultibandBlock(state, multiband, new YDynamics(Record()), 2);
}
BENCHMARK(BM_DynamicsMBBlock)->Arg(64)->Arg(256);

} // namespace
} // namespace dynamics_module_bench
} // namespace corvale
