// Cost of parameter automation on the audio path: 20 parameters automated by the host with a new
// point per block, interpolated over a block of 1,024 samples cut every 64 samples, as a
// percentage of the audio time the block covers at 48 kHz ("realtime%"), beside a plain loop that
// ramps 20 values at the same cuts ("xPlain" is the ratio to it). Also the host's entry for one
// change and the MIDI queue's entry for one message.
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{
namespace automation_bench
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int32_t kBlockSamples = 1024;
constexpr int32_t kCutSamples = 64;
constexpr int32_t kParameters = 20;

class BenchPlugin final : public YAudioPlugin
{
public:
    BenchPlugin() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Bench"), YString::Literal("Reverb")})
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < kParameters; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            const YString name = YString("P") + YString::FromInteger(i);
            parameter->Setup(this, name, name, YTinyString());
            parameters.push_back(std::move(parameter));
        }
    }

    std::vector<std::unique_ptr<YNumberParameter>> parameters;
};

std::unique_ptr<BenchPlugin> MakePlugin()
{
    auto plugin = std::make_unique<BenchPlugin>();
    plugin->Initialize();
    plugin->SetEventTiming(kRate, 1, 0);
    plugin->NoteBlockProcessed();
    return plugin;
}

// One block through the interpolation with a new host point per parameter at its end.
void RunAutomatedBlock(BenchPlugin& plugin, int64_t block)
{
    for (int32_t index = 0; index < kParameters; ++index)
        plugin.SetParameterFromHost(kBlockSamples, index, double((block + index) % 2));
    int32_t limit = kCutSamples;
    int32_t remaining = kBlockSamples;
    int32_t length = plugin.InterpolationPrepare(kBlockSamples, limit, kCutSamples);
    while (true)
    {
        remaining -= length;
        const int32_t next = plugin.InterpolationProcess(length, limit);
        if (remaining <= 0)
            break;
        length = std::min(next, remaining);
    }
    plugin.InterpolationFinish();
}

// The yardstick: 20 straight ramps sampled at every cut, written to plain doubles.
double RunPlainBlock(std::vector<double>& applied, int64_t block)
{
    for (int32_t start = 0; start < kBlockSamples; start += kCutSamples)
    {
        const double t = double(start) / kBlockSamples;
        for (int32_t index = 0; index < kParameters; ++index)
        {
            const double from = double((block + index + 1) % 2);
            const double to = double((block + index) % 2);
            applied[index] = from + t * (to - from);
        }
        benchmark::DoNotOptimize(applied.data());
    }
    return applied[0];
}

double PlainSecondsPerBlock()
{
    std::vector<double> applied(kParameters);
    constexpr int64_t kBlocks = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t block = 0; block < kBlocks; ++block)
        benchmark::DoNotOptimize(RunPlainBlock(applied, block));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kBlocks;
}

void SetRealtimeCounter(benchmark::State& state)
{
    state.counters["realtime%"] = benchmark::Counter(kBlockSamples / kRate / 100.0,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_Automation_20ParametersCutAt64(benchmark::State& state)
{
    auto plugin = MakePlugin();
    const double plainSeconds = PlainSecondsPerBlock();
    int64_t block = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        RunAutomatedBlock(*plugin, block++);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SetRealtimeCounter(state);
    state.counters["xPlain"] = seconds / double(state.iterations()) / plainSeconds;
}
BENCHMARK(BM_Automation_20ParametersCutAt64);

void BM_Automation_PlainRamps20CutAt64(benchmark::State& state)
{
    std::vector<double> applied(kParameters);
    int64_t block = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunPlainBlock(applied, block++));
    SetRealtimeCounter(state);
}
BENCHMARK(BM_Automation_PlainRamps20CutAt64);

// One host change queued at its offset (the queue is emptied by a block now and then).
void BM_Automation_SetParameterFromHost(benchmark::State& state)
{
    auto plugin = MakePlugin();
    int64_t count = 0;
    for (auto _ : state)
    {
        plugin->SetParameterFromHost(1 + int32_t(count % 1000), int32_t(count % kParameters), double(count % 7) / 7.0);
        if (++count % 1000 == 0)
        {
            state.PauseTiming();
            RunAutomatedBlock(*plugin, count);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Automation_SetParameterFromHost);

// One MIDI message into the plug-in's queue, emptied when full.
void BM_Automation_ScheduleMIDIEvent(benchmark::State& state)
{
    auto plugin = MakePlugin();
    const uint8_t message[4] = {0x90, 60, 100, 0};
    int64_t count = 0;
    for (auto _ : state)
    {
        plugin->ScheduleMIDIEvent(int32_t(count % kBlockSamples), message);
        if (++count % 1000 == 0)
        {
            state.PauseTiming();
            plugin->GetMIDIQueue().Clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Automation_ScheduleMIDIEvent);

} // namespace
} // namespace automation_bench
} // namespace corvale
