// What the AAX adapter adds to a block: a light plug-in (gain on two channels) processed through
// the native process procedure with one instance context and a transport, as a host calls it.
// Compare with BM_DirectProcessAudio (the same plug-in through the interface's ProcessAudio): the
// difference of the rows is the adapter's overhead. Blocks of 64 and 256 samples at 48 kHz.
#include "PluginBenchSupport.h"

#include "hosts/aax/YAAXAlgorithmContext.h"
#include "hosts/aax/YAAXDispatch.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/YPluginDispatch.h"
#include "platform/aax/AaxController.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace corvale
{
namespace audio_plugin_aax_adapter_bench
{
namespace
{

namespace aax = platform::aax;

class PlayingTransport final : public aax::Transport
{
public:
    aax::Result GetCurrentNativeSampleLocation(int64_t* samples) const override
    {
        *samples = location;
        return aax::kSuccess;
    }
    aax::Result GetCurrentTempo(double* tempo) const override
    {
        *tempo = 120.0;
        return aax::kSuccess;
    }
    aax::Result GetCurrentTickPosition(int64_t* ticks) const override
    {
        *ticks = location * 40;
        return aax::kSuccess;
    }
    aax::Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const override
    {
        *numerator = 4;
        *denominator = 4;
        return aax::kSuccess;
    }
    aax::Result GetCurrentLoopPosition(bool* looping, int64_t* start, int64_t* end) const override
    {
        *looping = false;
        *start = 0;
        *end = 0;
        return aax::kSuccess;
    }
    aax::Result IsTransportPlaying(bool* playing) const override
    {
        *playing = true;
        return aax::kSuccess;
    }

    int64_t location = 0;
};

void BM_AAXAdapterProcess(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const YProductPluginFactory previous = SetProductPluginFactory(&bench::CreateHalfGainPlugin);
    YAudioPluginAAXAdapter* adapter = YAAXDispatchCreateInstance("Bench", "Reverb");
    PlayingTransport transport;
    bench::StereoController controller;
    controller.transport = &transport;
    adapter->Initialize(&controller);

    std::vector<std::vector<float>> data(4, std::vector<float>(size_t(n), 0.25f));
    float* inputs[2] = {data[0].data(), data[1].data()};
    float* outputs[2] = {data[2].data(), data[3].data()};
    int32_t length = n;
    float bypass = 0.0f;
    alignas(8) unsigned char privateData[YAAXAlgorithmContext::kPrivateDataBytes] = {};
    adapter->ResetFieldData(YAAXAlgorithmContext::kPrivateData, privateData, sizeof privateData);
    YAAXAlgorithmContext context{};
    context.audioInput = inputs;
    context.audioOutput = outputs;
    context.bufferLength = &length;
    context.bypass = &bypass;
    context.privateData = privateData;
    void* const instances[] = {&context};
    for (auto _ : state)
    {
        YAAXProcessCallback(instances, instances + 1);
        transport.location += n;
        benchmark::DoNotOptimize(data[2][0]);
    }
    adapter->Uninitialize();
    adapter->Release();
    SetProductPluginFactory(previous);
}
BENCHMARK(BM_AAXAdapterProcess)->Arg(64)->Arg(256);

} // namespace
} // namespace audio_plugin_aax_adapter_bench
} // namespace corvale
