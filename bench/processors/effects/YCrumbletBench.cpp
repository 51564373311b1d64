// The bit-crusher at 48 kHz stereo, blocks of 64 and 256 samples. The bit operations one by one
// (quantise, XOR against a control signal, OR of fixed bits, dequantise) beside a plain scalar
// loop of the same formula ("x_plain"); the module's whole audio operation with a 1 ms control
// delay beside the scalar quantise-and-back loop; the multiband form at three bands beside the
// same module on the whole input, both through the host's block entry ("x_single"). "core_pct" is
// the share of one core a block takes in real time.
#include "KernelBenchSupport.h"
#include "ModuleBenchSupport.h"

#include "processors/effects/YCrumblet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace corvale
{
namespace crumblet_bench
{
namespace
{

YPluginCreateInfo Record()
{
    return YPluginCreateInfo{nullptr, YString("Crumblet"), YString::Literal("Reverb")};
}

enum Stage : int32_t
{
    kQuantise = 0,
    kXor = 1,
    kOr = 2,
    kDequantise = 3,
};
constexpr const char* kStageNames[] = {"quantise", "XOR", "OR", "dequantise"};

void BM_BitOperations(benchmark::State& state)
{
    const auto stage = int32_t(state.range(0));
    const auto n = int32_t(state.range(1));
    std::mt19937 random(5);
    std::vector<float> samples(static_cast<size_t>(n));
    bench::FillNoise(random, samples.data(), samples.size());
    std::vector<float> back(static_cast<size_t>(n));
    std::vector<uint32_t> work(static_cast<size_t>(n));
    std::vector<uint32_t> control(static_cast<size_t>(n));
    YBitOperations::Quantise(samples.data(), work.data(), n, 8);
    for (size_t i = 0; i < control.size(); ++i)
        control[i] = uint32_t(random()) & 255u;
    YBitOperations operations;
    operations.bits = 8;
    operations.operations[YBitOperations::kXor] = {stage == kXor, 1, true, 0x5Au};
    operations.operations[YBitOperations::kOr] = {stage == kOr, 0, true, 0x81u};
    auto run = [&] {
        switch (stage)
        {
        case kQuantise:
            YBitOperations::Quantise(samples.data(), work.data(), n, 8);
            break;
        case kDequantise:
            YBitOperations::Dequantise(work.data(), back.data(), n, 8);
            break;
        default:
            operations.Apply(work.data(), stage == kXor ? control.data() : nullptr, n);
            break;
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::DoNotOptimize(back.data());
    };
    bench::TimeBlocks(state, n, run);
    auto plain = [&] {
        for (int32_t i = 0; i < n; ++i)
        {
            switch (stage)
            {
            case kQuantise:
                work[size_t(i)] = uint32_t(std::lrint(std::clamp(samples[size_t(i)] + 1.0f, 0.0f, 2.0f) * 255.0f)) >> 1;
                break;
            case kDequantise:
                back[size_t(i)] = float(work[size_t(i)] & 255u) * (2.0f / 255.0f) - 1.0f;
                break;
            case kXor:
            {
                const uint32_t s = control[size_t(i)];
                work[size_t(i)] ^= (((s >> 1) | (s << 7)) & 255u) & 0x5Au;
                break;
            }
            default:
                work[size_t(i)] |= 0x81u;
                break;
            }
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::DoNotOptimize(back.data());
    };
    const double time = bench::SecondsPerCall(run);
    state.counters["ns_per_sample"] = 1e9 * time / n;
    state.counters["x_plain"] = time / bench::SecondsPerCall(plain);
    state.SetLabel(kStageNames[stage]);
}
BENCHMARK(BM_BitOperations)->ArgsProduct({{kQuantise, kXor, kOr, kDequantise}, {64, 256}});

void BM_CrumbletBlock(benchmark::State& state)
{
    const auto n = int32_t(state.range(0));
    auto* crumblet = new YCrumblet(Record());
    bench::ModuleRig rig(crumblet, n, 2);
    crumblet->delay.property.Write(0.001);
    crumblet->delay.SyncAppliedValue();
    crumblet->bitToggles[YBitOperations::kXor][3].Write(true);
    auto run = [&] {
        rig.RunOperation();
        benchmark::DoNotOptimize(rig.out[0]);
    };
    bench::TimeBlocks(state, n, run);
    auto plain = [&] {
        for (int32_t c = 0; c < 2; ++c)
        {
            const float* in = rig.in[size_t(c)];
            float* o = rig.out[size_t(c)];
            for (int32_t i = 0; i < n; ++i)
            {
                const uint32_t code = uint32_t(std::lrint(std::clamp(in[i] + 1.0f, 0.0f, 2.0f) * 255.0f)) >> 1;
                o[i] = float(code) * (2.0f / 255.0f) - 1.0f;
            }
        }
        benchmark::DoNotOptimize(rig.out[0]);
    };
    const double time = bench::SecondsPerCall(run);
    state.counters["core_pct"] = bench::CorePercent(time, n);
    state.counters["x_plain"] = time / bench::SecondsPerCall(plain);
}
BENCHMARK(BM_CrumbletBlock)->Arg(64)->Arg(256);

void BM_CrumbletMBBlock(benchmark::State& state)
{
    auto* multiband = new YCrumbletMB(Record());
    multiband->DefaultBandCount = 3;
    bench::TimeMultibandBlock(state, multiband, new YCrumblet(Record()), 2);
}
BENCHMARK(BM_CrumbletMBBlock)->Arg(64)->Arg(256);

} // namespace
} // namespace crumblet_bench
} // namespace corvale
