// The multiband block: a module of gain band plug-ins at 48 kHz stereo, blocks of 64 and 256
// samples, 3 and 6 bands, per crossover kind (Analog 24 and 96 dB/oct, Linear-phase, Level,
// Panorama, Spectrum), beside the plain bands (the same band plug-ins on the whole input, summed:
// the Parallel kind). "x_plain" is the row's time over the plain bands' (the cost of split and
// sum); "core_pct" the share of one core the block takes in real time.
#include "PluginBenchSupport.h"

#include "platform/signalkit/SignalKit.h"
#include "plugin/multiband/YAudioPluginMB.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{
namespace multiband_bench
{
namespace
{

constexpr double kRate = 48000.0;

class GainBand final : public YAudioPlugin
{
public:
    GainBand() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Band"), YString::Literal("Reverb")})
    {
        options.midiControllerCount = 0;
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        for (int32_t c = 0; c < GetChannelCount(); ++c)
            for (int32_t i = 0; i < n; ++i)
                outputs[c][i] = 0.7f * inputs[c][i];
    }
};

class BenchModule final : public YAudioPluginMB
{
public:
    explicit BenchModule(int32_t bands)
        : YAudioPluginMB(YPluginCreateInfo{nullptr, YString("Bench MB"), YString::Literal("Reverb")})
    {
        options.midiControllerCount = 0;
        DefaultBandCount = bands;
        for (int32_t i = 0; i < kMaxBands; ++i)
            AddBandPlugin(new GainBand());
    }
};

struct Rig
{
    Rig(int32_t type, int32_t mode, int32_t bands, int32_t block) : n(block)
    {
        platform::SetFlushDenormalsToZero(true);
        module = new BenchModule(bands);
        host.AttachPlugin(module, YString("VST3"));
        module->CrossoverTypeParameter.property.Write(type);
        module->CrossoverModeParameter.property.Write(mode);
        host.SetSampleRate(kRate);
        host.SetChannels(2, 2);
        module->SetHostMaxBlockSize(block);
        host.UpdateSetup(false);
        module->Setup();
        for (int32_t c = 0; c < 2; ++c)
        {
            inputs[c].resize(size_t(block));
            outputs[c].resize(size_t(block));
            for (int32_t i = 0; i < block; ++i)
                inputs[c][size_t(i)] = float(0.5 * std::sin(0.013 * i + c));
            in[c] = inputs[c].data();
            out[c] = outputs[c].data();
        }
    }
    void Run() { host.ProcessAudio(in, out, n); }
    // Seconds per block over a fixed number of blocks.
    double Time(int32_t blocks)
    {
        for (int32_t i = 0; i < 20; ++i)
            Run();
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < blocks; ++i)
            Run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / blocks;
    }

    bench::SilentHost host;
    BenchModule* module = nullptr;
    int32_t n;
    std::vector<float> inputs[2];
    std::vector<float> outputs[2];
    float* in[2] = {};
    float* out[2] = {};
};

struct Kind
{
    const char* name;
    int32_t type;
    int32_t mode;
};
const Kind kKinds[] = {
    {"Analog24", kCrossoverAnalog, 3},  {"Analog96", kCrossoverAnalog, 6}, {"LinearPhase", kCrossoverLinearPhase, 3},
    {"Level", kCrossoverLevel, 3},      {"Panorama", kCrossoverPanorama, 3}, {"Spectrum", kCrossoverSpectrum, 3},
};

void BM_MultibandBlock(benchmark::State& state)
{
    const Kind& kind = kKinds[state.range(0)];
    const int32_t block = int32_t(state.range(1));
    const int32_t bands = int32_t(state.range(2));
    Rig plain(kCrossoverParallel, 3, bands, block);
    const double plainSeconds = plain.Time(2000);
    Rig rig(kind.type, kind.mode, bands, block);
    for (int32_t i = 0; i < 20; ++i)
        rig.Run();
    for (auto _ : state)
    {
        rig.Run();
        benchmark::DoNotOptimize(rig.outputs[0].data());
    }
    const double seconds = rig.Time(500);
    state.SetLabel(kind.name);
    state.counters["x_plain"] = seconds / plainSeconds;
    state.counters["core_pct"] = 100.0 * seconds / (block / kRate);
    state.SetItemsProcessed(int64_t(state.iterations()) * block);
}

void MultibandArguments(benchmark::internal::Benchmark* bench)
{
    for (int64_t kind = 0; kind < int64_t(std::size(kKinds)); ++kind)
        for (int64_t block : {64, 256})
            for (int64_t bands : {3, 6})
                bench->Args({kind, block, bands});
}

BENCHMARK(BM_MultibandBlock)->Apply(MultibandArguments)->ArgNames({"kind", "block", "bands"});

} // namespace
} // namespace multiband_bench
} // namespace corvale
