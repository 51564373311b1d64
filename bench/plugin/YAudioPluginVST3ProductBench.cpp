// The VST3 adapter's share of a block of the product: each iteration processes one block of the
// product through the adapter's process call (with a process context and empty parameter and
// event lists, as hosts call it) and one block of a second product instance through a direct call
// of the interface's ProcessAudio. Both instances are made and set up as a host makes them,
// through the module's dispatch and the adapter's calls, so that the message thread's tick never
// runs beside their making. The row's time is the adapter path's; "ratio" is its total time over
// the direct path's. Blocks of 64 and 256 samples at 48 kHz, stereo.
#include "PluginBenchSupport.h"

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Dispatch.h"
#include "product/YProductStartup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace corvale
{
namespace audio_plugin_vst3_product_bench
{
namespace
{

constexpr double kRate = 48000.0;

void BM_VST3ProductProcess(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    RegisterProductKinds();

    platform::vst3::FUnknown* instance = YVST3DispatchCreateInstance(nullptr, "Corvale", "Reverb");
    platform::vst3::FUnknown* second = YVST3DispatchCreateInstance(nullptr, "Corvale", "Reverb");
    if (instance == nullptr || second == nullptr)
    {
        for (platform::vst3::FUnknown* made : {instance, second})
        {
            if (made != nullptr)
                made->release();
        }
        state.SkipWithError("the product could not be created");
        return;
    }
    bench::Vst3Instance adapted(instance, n, kRate);
    bench::Vst3Instance other(second, n, kRate);
    // The second instance's blocks go straight into the interface under its adapter.
    YAudioPluginInterface& direct = *static_cast<YAudioPluginVST3Adapter*>(other.component);

    std::vector<std::vector<float>> data(6, std::vector<float>(size_t(n), 0.0f));
    for (int32_t i = 0; i < n; i += 97)
        data[0][size_t(i)] = data[1][size_t(i)] = 0.5f;
    float* directInputs[2] = {data[0].data(), data[1].data()};
    float* directOutputs[2] = {data[4].data(), data[5].data()};
    bench::Vst3StereoBlock block(data[0].data(), data[1].data(), data[2].data(), data[3].data(), n, kRate);

    using Clock = std::chrono::steady_clock;
    double adapterSeconds = 0.0;
    double directSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        adapted.processor->process(block.data);
        const auto middle = Clock::now();
        direct.ProcessAudio(directInputs, directOutputs, n);
        const auto end = Clock::now();
        const double adapter = std::chrono::duration<double>(middle - start).count();
        adapterSeconds += adapter;
        directSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(adapter);
        block.Advance(n);
        benchmark::DoNotOptimize(data[2][0]);
        benchmark::DoNotOptimize(data[4][0]);
    }
    state.counters["ratio"] = directSeconds > 0.0 ? adapterSeconds / directSeconds : 0.0;
}
BENCHMARK(BM_VST3ProductProcess)->Arg(64)->Arg(256)->UseManualTime();

} // namespace
} // namespace audio_plugin_vst3_product_bench
} // namespace corvale
