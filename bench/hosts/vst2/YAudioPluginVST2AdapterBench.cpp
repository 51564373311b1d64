// What the VST2 adapter adds to a block: a light plug-in (gain on two channels, four parameters)
// processed through the effect record's processReplacing with the host's time information, and
// the same plug-in through a direct call of the interface's ProcessAudio; the difference of the two
// rows is the adapter's overhead. Blocks of 64 and 256 samples at 48 kHz.
#include "PluginBenchSupport.h"

#include "hosts/vst2/YAudioPluginVST2Adapter.h"
#include "hosts/YPluginDispatch.h"
#include "hosts/vst2/YVST2Dispatch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{
namespace audio_plugin_vst_adapter_bench
{
namespace
{

namespace vst2 = platform::vst2;

constexpr float kRate = 48000.0f;

vst2::TimeInfo hostTime{};

intptr_t BenchHost(vst2::Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode)
    {
    case vst2::kHostVersion:
        return 2400;
    case vst2::kHostGetTime:
        return reinterpret_cast<intptr_t>(&hostTime);
    case vst2::kHostGetCurrentProcessLevel:
        return vst2::kProcessLevelRealtime;
    default:
        return 0;
    }
}

struct Buffers
{
    explicit Buffers(int32_t n) : data(4, std::vector<float>(size_t(n), 0.25f)) {}
    std::vector<std::vector<float>> data;
    float* inputs[2] = {data[0].data(), data[1].data()};
    float* outputs[2] = {data[2].data(), data[3].data()};
};

void BM_VST2AdapterProcessReplacing(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const YProductPluginFactory previous = SetProductPluginFactory(&bench::CreateHalfGainPlugin);
    vst2::Effect* effect = CreateVST2Effect(&BenchHost, "Bench", "Reverb", vst2::FourCharCode('B', 'n', 'c', 'h'));
    effect->dispatcher(effect, vst2::kEffSetSampleRate, 0, 0, nullptr, kRate);
    effect->dispatcher(effect, vst2::kEffSetBlockSize, 0, n, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::kEffMainsChanged, 0, 1, nullptr, 0.0f);
    hostTime = {};
    hostTime.tempo = 120.0;
    hostTime.flags = vst2::kTempoValid | vst2::kPpqPosValid | vst2::kTransportPlaying;
    Buffers buffers(n);
    for (auto _ : state)
    {
        effect->processReplacing(effect, buffers.inputs, buffers.outputs, n);
        hostTime.samplePos += n;
        hostTime.ppqPos += n / 24000.0;
        benchmark::DoNotOptimize(buffers.data[2][0]);
    }
    effect->dispatcher(effect, vst2::kEffClose, 0, 0, nullptr, 0.0f);
    SetProductPluginFactory(previous);
}
BENCHMARK(BM_VST2AdapterProcessReplacing)->Arg(64)->Arg(256);

void BM_DirectProcessAudio(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    auto* plugin = new bench::HalfGainPlugin(YPluginCreateInfo{nullptr, YString("Bench"), YString::Literal("Reverb")});
    bench::SilentHost host;
    host.AttachPlugin(plugin, YString("VST"));
    host.SetSampleRate(kRate);
    host.SetChannels(2, 2);
    plugin->SetHostMaxBlockSize(n);
    host.UpdateSetup(false);
    // The transport the adapter's host gives, so that the plug-in does the same work.
    host.transport.tempo = 120.0;
    host.transport.musicalPosition = 0.0;
    host.transport.samplePosition = 0;
    host.transport.flags = YTransportInfo::kPlaying;
    Buffers buffers(n);
    for (auto _ : state)
    {
        host.ProcessAudio(buffers.inputs, buffers.outputs, n);
        host.transport.samplePosition += n;
        host.transport.musicalPosition += n / 24000.0;
        benchmark::DoNotOptimize(buffers.data[2][0]);
    }
}
BENCHMARK(BM_DirectProcessAudio)->Arg(64)->Arg(256);

} // namespace
} // namespace audio_plugin_vst_adapter_bench
} // namespace corvale
