#pragma once

// Shared pieces of the processor-module benchmarks: a rig that sets a module up in a silent host
// at 48 kHz for a block size and holds its buses, the timing of one call per block, and the timing
// of a multiband module's block beside its plain form's.
#include "PluginBenchSupport.h"

#include "platform/signalkit/SignalKit.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace corvale::bench
{

inline constexpr double kModuleRate = 48000.0;

// A module attached to a silent host and set up for stereo blocks of n samples, with `buses`
// input buses of sine inputs (one pointer per channel of the bus stride) and a stereo output.
struct ModuleRig
{
    ModuleRig(YAudioPlugin* plugin, int32_t block, int32_t buses = 1) : module(plugin), n(block)
    {
        platform::SetFlushDenormalsToZero(true);
        host.AttachPlugin(module, YString("VST3"));
        host.SetSampleRate(kModuleRate);
        host.SetChannels(2, 2);
        module->SetHostMaxBlockSize(block);
        host.UpdateSetup(false);
        module->Setup();
        const int32_t stride = module->GetBusStride();
        inputs.assign(size_t(buses * stride), std::vector<float>(size_t(block)));
        outputs.assign(size_t(stride), std::vector<float>(size_t(block)));
        for (size_t k = 0; k < inputs.size(); ++k)
        {
            for (int32_t i = 0; i < block; ++i)
                inputs[k][size_t(i)] = float(0.5 * std::sin(0.013 * (i + 1) * double(k + 1)));
            in.push_back(inputs[k].data());
        }
        for (auto& channel : outputs)
            out.push_back(channel.data());
    }

    // The module's audio operation on the rig's buses.
    void RunOperation() { module->ProcessBasicPlugin(in.data(), out.data(), n); }
    // A whole block through the host entry (main bus only).
    void RunHostBlock() { host.ProcessAudio(in.data(), out.data(), n); }

    SilentHost host;
    YAudioPlugin* module = nullptr;
    int32_t n = 0;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> in;
    std::vector<float*> out;
};

// Seconds per call of call(), over repeated calls for at least 20 ms.
inline double SecondsPerCall(const std::function<void()>& call)
{
    using Clock = std::chrono::steady_clock;
    for (int32_t i = 0; i < 50; ++i)
        call();
    int64_t calls = 0;
    const auto start = Clock::now();
    auto now = start;
    while (now - start < std::chrono::milliseconds(20))
    {
        for (int32_t i = 0; i < 32; ++i)
            call();
        calls += 32;
        now = Clock::now();
    }
    return std::chrono::duration<double>(now - start).count() / double(calls);
}

// The share of one core a block of n samples takes in real time, in percent.
inline double CorePercent(double secondsPerBlock, int32_t n)
{
    return 100.0 * secondsPerBlock / (double(n) / kModuleRate);
}

// Runs call once per benchmark iteration, counting n samples an iteration.
template <typename Call>
void TimeBlocks(benchmark::State& state, int32_t n, Call& call)
{
    for (auto _ : state)
        call();
    state.SetItemsProcessed(state.iterations() * n);
}

// Times whole blocks of state.range(0) samples of a multiband module (two input buses) through
// the host's block entry, beside single, the plain module on the whole input (singleBuses input
// buses): "core_pct" the multiband block's share of one core, "x_single" its time over the plain
// module's.
inline void TimeMultibandBlock(benchmark::State& state, YAudioPlugin* multiband, YAudioPlugin* single,
                               int32_t singleBuses)
{
    const auto n = int32_t(state.range(0));
    ModuleRig rig(multiband, n, 2);
    ModuleRig plain(single, n, singleBuses);
    auto run = [&] {
        rig.RunHostBlock();
        benchmark::DoNotOptimize(rig.out[0]);
    };
    TimeBlocks(state, n, run);
    auto whole = [&] {
        plain.RunHostBlock();
        benchmark::DoNotOptimize(plain.out[0]);
    };
    const double time = SecondsPerCall(run);
    state.counters["core_pct"] = CorePercent(time, n);
    state.counters["x_single"] = time / SecondsPerCall(whole);
}

} // namespace corvale::bench
