// The reverb processor's block process at 48 kHz stereo in blocks of 64, 256 and 1,024 samples:
// time per sample, the share of one core it takes to keep up with real time, and the 99th
// percentile and worst block, at the default state and at a heavy one (four early generators of
// 64 taps in four structures, six late generators with their default algorithms).
#include "KernelBenchSupport.h"

#include "modules/YLumbrookPlugin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

using namespace corvale;

namespace
{

constexpr double kRate = 48000.0;

template <typename Parameter>
void Set(Parameter& parameter, double value)
{
    parameter.property.Write(value);
    parameter.SyncAppliedValue();
}

std::unique_ptr<YLumbrookPlugin> MakeReverb(bool heavy)
{
    const YPluginCreateInfo record{nullptr, YString("Lumbrook bench"), YString("Reverb")};
    std::unique_ptr<YLumbrookPlugin> reverb(static_cast<YLumbrookPlugin*>(YLumbrookPlugin::Create(record)));
    reverb->Initialize();
    reverb->SetHostSampleRate(kRate);
    reverb->SetHostMaxBlockSize(1024);
    if (heavy)
    {
        for (int32_t g = 0; g < YLumbrookPlugin::kEarlyGeneratorCount; ++g)
        {
            YReverbEarlyGenerator& early = reverb->earlyGenerators[g];
            early.early.Write(true);
            early.mode.property.Write(g + 1);
            Set(early.complexity, 64.0);
        }
        for (YReverbLateGenerator& late : reverb->lateGenerators)
            late.lateSwitch.Write(true);
    }
    reverb->Setup();
    reverb->SetChannelCount(2);
    reverb->SetupProcessing();
    reverb->RunDeferredSetup();
    return reverb;
}

void BM_LumbrookBlock(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    const bool heavy = state.range(1) != 0;
    std::unique_ptr<YLumbrookPlugin> reverb = MakeReverb(heavy);
    std::mt19937 random(3);
    std::vector<float> in[2] = {std::vector<float>(size_t(n)), std::vector<float>(size_t(n))};
    std::vector<float> out[2] = {std::vector<float>(size_t(n)), std::vector<float>(size_t(n))};
    for (auto& channel : in)
        bench::FillNoise(random, channel.data(), size_t(n), 0.25f);
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    // A second of audio first, so that the tails are running.
    for (int32_t done = 0; done < int32_t(kRate); done += n)
        reverb->ProcessBasicPlugin(inputs, outputs, n);
    std::vector<double> blocks;
    blocks.reserve(1 << 20);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        reverb->ProcessBasicPlugin(inputs, outputs, n);
        benchmark::DoNotOptimize(out[0].data());
        const auto end = std::chrono::steady_clock::now();
        if (blocks.size() < blocks.capacity())
            blocks.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    state.SetItemsProcessed(state.iterations() * n);
    reverb->Shutdown();
    if (blocks.empty())
        return;
    double total = 0.0;
    for (double b : blocks)
        total += b;
    std::sort(blocks.begin(), blocks.end());
    const double perSample = total / (double(blocks.size()) * n);
    state.counters["ns_per_sample"] = perSample;
    state.counters["core_percent"] = perSample * kRate * 1e-9 * 100.0;
    state.counters["p99_block_us"] = blocks[std::min(blocks.size() - 1, blocks.size() * 99 / 100)] * 1e-3;
    state.counters["worst_block_us"] = blocks.back() * 1e-3;
}
BENCHMARK(BM_LumbrookBlock)->ArgsProduct({{64, 256, 1024}, {0, 1}})->ArgNames({"block", "heavy"});

} // namespace
