// Overhead of the plug-in block path: YAudioPlugin::ProcessBlock of a stereo plug-in whose audio
// operation does nothing, at blocks of 32, 64 and 1,024 samples, with no automation and with 20
// parameters automated by the host (a new point per parameter and block), beside a memcpy of the
// same input buffers into the outputs. Each row reports the block's cost as a percentage of the
// audio time it covers at 48 kHz, mean ("rt_mean%") and worst block ("rt_worst%"); the block path
// rows also give their ratio to the memcpy row of the same size ("xMemcpy").
#include "platform/signalkit/SignalKit.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace corvale
{
namespace process_block_bench
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int32_t kChannels = 2;

// A stereo plug-in with an empty audio operation and continuous parameters "P0"...
class EmptyPlugin final : public YAudioPlugin
{
public:
    explicit EmptyPlugin(int32_t parameterCount)
        : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Bench"), YString::Literal("Reverb")}),
          parameterCount(parameterCount)
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.maxChannelCount = kChannels;
        // Noise never sleeps anyway; this keeps the silence count out of the picture.
        sleepOnSilence = false;
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < parameterCount; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            const YString name = YString("P") + YString::FromInteger(i);
            parameter->Setup(this, name, name, YTinyString());
            parameters.push_back(std::move(parameter));
        }
    }

    int32_t parameterCount;
    std::vector<std::unique_ptr<YNumberParameter>> parameters;
};

// The buffers of one stereo block: noise in, outputs apart, pointer arrays as a host hands them.
struct Buffers
{
    explicit Buffers(int32_t n)
    {
        uint32_t seed = 12345;
        for (int32_t c = 0; c < kChannels; ++c)
        {
            inputs[c].resize(size_t(n));
            outputs[c].resize(size_t(n));
            for (float& sample : inputs[c])
            {
                seed = seed * 1664525u + 1013904223u;
                sample = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.5f;
            }
            inputPointers[c] = inputs[c].data();
            outputPointers[c] = outputs[c].data();
        }
    }
    std::vector<float> inputs[kChannels];
    std::vector<float> outputs[kChannels];
    float* inputPointers[kChannels] = {};
    float* outputPointers[kChannels] = {};
};

// Times every block of the loop; sets the real-time percentages of the mean and the worst block.
class BlockTimer
{
public:
    explicit BlockTimer(int32_t n) : blockSeconds(n / kRate) {}
    template <typename Body>
    void Run(benchmark::State& state, Body&& body)
    {
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            body();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total += seconds;
            worst = std::max(worst, seconds);
        }
        mean = state.iterations() > 0 ? total / double(state.iterations()) : 0.0;
        state.counters["rt_mean%"] = 100.0 * mean / blockSeconds;
        state.counters["rt_worst%"] = 100.0 * worst / blockSeconds;
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(blockSeconds * kRate + 0.5));
    }
    double mean = 0.0;

private:
    double blockSeconds;
    double total = 0.0;
    double worst = 0.0;
};

// The mean seconds of a memcpy of the block's channels, for the ratio.
double MemcpySecondsPerBlock(int32_t n)
{
    Buffers buffers(n);
    constexpr int32_t kBlocks = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t block = 0; block < kBlocks; ++block)
    {
        for (int32_t c = 0; c < kChannels; ++c)
            std::memcpy(buffers.outputPointers[c], buffers.inputPointers[c], size_t(n) * sizeof(float));
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kBlocks;
}

void BM_ProcessBlock(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const int32_t automated = int32_t(state.range(1));
    platform::SetFlushDenormalsToZero(true);
    EmptyPlugin plugin(automated);
    plugin.Initialize();
    plugin.SetHostSampleRate(kRate);
    plugin.SetHostChannelCount(kChannels);
    plugin.SetHostMaxBlockSize(n);
    plugin.Setup();
    Buffers buffers(n);
    YTransportInfo transport;
    int64_t block = 0;
    BlockTimer timer(n);
    timer.Run(state, [&] {
        // Host automation: a new point per parameter inside the block.
        for (int32_t p = 0; p < automated; ++p)
            plugin.SetParameterFromHost(int32_t((block * 7 + p * 3) % n), p, double((block + p) % 16) / 15.0);
        plugin.ProcessBlock(buffers.inputPointers, buffers.outputPointers, n, transport);
        benchmark::ClobberMemory();
        ++block;
    });
    state.counters["xMemcpy"] = timer.mean / MemcpySecondsPerBlock(n);
}
BENCHMARK(BM_ProcessBlock)
    ->ArgNames({"samples", "automated"})
    ->Args({32, 0})
    ->Args({64, 0})
    ->Args({1024, 0})
    ->Args({32, 20})
    ->Args({64, 20})
    ->Args({1024, 20});

void BM_ProcessBlockMemcpy(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    Buffers buffers(n);
    BlockTimer timer(n);
    timer.Run(state, [&] {
        for (int32_t c = 0; c < kChannels; ++c)
            std::memcpy(buffers.outputPointers[c], buffers.inputPointers[c], size_t(n) * sizeof(float));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_ProcessBlockMemcpy)->ArgNames({"samples"})->Arg(32)->Arg(64)->Arg(1024);

} // namespace
} // namespace process_block_bench
} // namespace corvale
