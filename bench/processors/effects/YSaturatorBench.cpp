// The saturator per block at 48 kHz stereo, blocks of 64 and 256 samples: each curve kind alone,
// and Soft 1 with the compander or the harmonics on, beside a plain loop of the waveshaper's
// per-sample curve in the same run ("x_scalar"); "core_pct" the share of one core in real time.
// The deferred set-up with one compander parameter moved per call; the multiband form at three
// bands beside the plain module on the whole input ("x_single").
#include "ModuleBenchSupport.h"

#include "processors/effects/YSaturator.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace corvale
{
namespace saturator_bench
{
namespace
{

YPluginCreateInfo Record(const char* product = "Saturator")
{
    return YPluginCreateInfo{nullptr, YString(product), YString::Literal("Distortion")};
}

template <typename Parameter>
void Set(Parameter& parameter, double value)
{
    parameter.property.Write(value);
    parameter.SyncAppliedValue();
    parameter.SetLastValue(parameter.GetAppliedValue());
}

enum Extra
{
    kPlain = 0,
    kCompander = 1,
    kHarmonics = 2,
};

const char* const kExtraNames[3] = {"", ", compander", ", harmonics"};

void BM_SaturatorBlock(benchmark::State& state)
{
    const auto kind = int32_t(state.range(0));
    const auto extra = int32_t(state.range(1));
    const auto n = int32_t(state.range(2));
    auto* module = new YSaturator(Record());
    bench::ModuleRig rig(module, n);
    module->mode.property.Write(kind);
    Set(module->inputGain, 6.0);
    if (extra == kCompander)
        module->companderSwitch.Write(true);
    if (extra == kHarmonics)
    {
        module->harmonics.Write(true);
        Set(module->harmonicAmounts[0], 0.3);
        Set(module->harmonicAmounts[1], 0.2);
    }
    module->DeferredSetup();
    auto run = [&] {
        rig.RunOperation();
        benchmark::DoNotOptimize(rig.out[0]);
    };
    bench::TimeBlocks(state, n, run);

    // The yardstick: the same curve sample by sample through its per-sample operation.
    YWaveshaper shaper = module->GetCore().shaper;
    YWaveshaperState states[2] = {};
    const float gain = float(std::pow(10.0, 6.0 / 20.0));
    auto scalar = [&] {
        for (int32_t c = 0; c < 2; ++c)
        {
            const float* in = rig.in[size_t(c)];
            float* o = rig.out[size_t(c)];
            for (int32_t i = 0; i < n; ++i)
                o[i] = shaper.ProcessSample(&states[c], in[i] * gain);
        }
        benchmark::DoNotOptimize(rig.out[0]);
    };
    const double moduleTime = bench::SecondsPerCall(run);
    state.counters["core_pct"] = bench::CorePercent(moduleTime, n);
    state.counters["x_scalar"] = moduleTime / bench::SecondsPerCall(scalar);
    std::string label = kWaveshaperKindNames[kind];
    label += kExtraNames[extra];
    state.SetLabel(label);
}
BENCHMARK(BM_SaturatorBlock)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {kPlain}, {64, 256}})
    ->ArgsProduct({{0}, {kCompander, kHarmonics}, {64, 256}});

// The deferred set-up as automation gives it, with the compander on: its ratio moved before each
// call, so the curve is rebuilt and the detector set up again every time.
void BM_SaturatorDeferredSetup(benchmark::State& state)
{
    auto* module = new YSaturator(Record());
    bench::ModuleRig rig(module, 256);
    module->companderSwitch.Write(true);
    double ratio = 2.0;
    for (auto _ : state)
    {
        ratio = ratio > 8.0 ? 2.0 : ratio + 0.01;
        Set(module->companderRatio, ratio);
        module->DeferredSetup();
        benchmark::DoNotOptimize(module->GetCompander().gainScale);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaturatorDeferredSetup);

void BM_SaturatorMBBlock(benchmark::State& state)
{
    auto* multiband = new YSaturatorMB(Record("SatMB"));
    multiband->DefaultBandCount = 3;
    bench::TimeMultibandBlock(state, multiband, new YSaturator(Record()), 1);
}
BENCHMARK(BM_SaturatorMBBlock)->Arg(64)->Arg(256);

} // namespace
} // namespace saturator_bench
} // namespace corvale
