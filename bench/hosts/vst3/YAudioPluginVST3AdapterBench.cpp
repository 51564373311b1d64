// What the VST3 adapter adds to a block: a light plug-in (gain on two channels) processed through
// the audio processor's process call with a process context, an empty parameter change list and
// empty event lists, as hosts call it. Compare with BM_DirectProcessAudio (the same plug-in
// through the interface's ProcessAudio): the difference of the rows is the adapter's overhead.
// Blocks of 64 and 256 samples at 48 kHz.
#include "PluginBenchSupport.h"

#include "hosts/YPluginDispatch.h"
#include "hosts/vst3/YVST3Dispatch.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace corvale
{
namespace audio_plugin_vst3_adapter_bench
{
namespace
{

void BM_VST3AdapterProcess(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const YProductPluginFactory previous = SetProductPluginFactory(&bench::CreateHalfGainPlugin);
    {
        bench::Vst3Instance instance(YVST3DispatchCreateInstance(nullptr, "Bench", "Reverb"), n, 48000.0);
        std::vector<std::vector<float>> data(4, std::vector<float>(size_t(n), 0.25f));
        bench::Vst3StereoBlock block(data[0].data(), data[1].data(), data[2].data(), data[3].data(), n, 48000.0);
        for (auto _ : state)
        {
            instance.processor->process(block.data);
            block.Advance(n);
            benchmark::DoNotOptimize(data[2][0]);
        }
    }
    SetProductPluginFactory(previous);
}
BENCHMARK(BM_VST3AdapterProcess)->Arg(64)->Arg(256);

} // namespace
} // namespace audio_plugin_vst3_adapter_bench
} // namespace corvale
