// The modular host's processor chain: one stereo block through 1, 6 and 96 pass-through processors
// (blocks of 64 and 256 samples; third argument 1: every processor's plug-in bypassed), entered as
// a host enters it (the host plug-in's block, which holds the locks its processors share), beside a
// bare memcpy of the same audio ("memcpy_ns", and the ratio "x_memcpy"), and the cost of one
// processor ("ns_per_processor", the chain's time over its processors; "processor_x_memcpy", that
// over the memcpy; "processor_x_goal", that over the 100 ns a processor may take); the routing rebuild of a full grid (6 lanes x 16 rows); storing and loading a
// full grid's settings.
#include "KernelBenchSupport.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/modular/YModuleType.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace corvale
{
namespace modular_chain_bench
{
namespace
{

constexpr const char* kKindId = "BenchPass";
constexpr int32_t kMaxBlock = 256;

// A processor module that copies its input to its output.
class PassKind final : public YAudioPlugin
{
public:
    explicit PassKind(const YPluginCreateInfo& record)
        : YAudioPlugin(YPluginCreateInfo{record.module, YString("BenchPass"), record.category})
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.midiControllerCount = 0;
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        for (int32_t c = 0; c < GetChannelCount(); ++c)
        {
            const float* in = inputs != nullptr ? inputs[c] : nullptr;
            if (outputs[c] != nullptr && in != nullptr && in != outputs[c])
                std::memcpy(outputs[c], in, sizeof(float) * size_t(n));
        }
    }
};

YAudioPlugin* CreatePassKind(const YPluginCreateInfo& record) { return new PassKind(record); }

class BenchHost final : public YAudioPluginModular
{
public:
    BenchHost() : YAudioPluginModular(YPluginCreateInfo{nullptr, YString("BenchModular"), YString::Literal("Reverb")})
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.midiControllerCount = 0;
        SetModuleFactory(YString(kKindId), &CreatePassKind);
        AddModuleType(new YModuleType(YString(kKindId), YString("Bench pass"), YString(), YString("Bench"), nullptr, 1,
                                      1, false, true));
        Initialize();
        SetHostSampleRate(48000.0);
        SetHostChannelCount(2);
        SetHostMaxBlockSize(kMaxBlock);
        Setup();
    }
    ~BenchHost() override { Shutdown(); }

    // Fills the first processors cells row by row (six per row), their plug-ins bypassed when
    // asked.
    void Fill(int32_t processors, bool bypassed = false)
    {
        const YModuleType& type = *FindModuleType(YString(kKindId));
        for (int32_t i = 0; i < processors; ++i)
        {
            Processor* processor = CreateProcessorAt(i % GetLaneCount(), i / GetLaneCount(), type, false);
            if (bypassed)
            {
                // Without the crossfade: the block a smart bypass passes through once its fade is done.
                processor->GetPlugin()->smartBypass = false;
                processor->GetPlugin()->SetBypass(true);
            }
        }
        RebuildRouting();
    }
};

struct Audio
{
    Audio()
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            for (int32_t i = 0; i < kMaxBlock; ++i)
                input[size_t(c)][size_t(i)] = float(std::sin(0.01 * (i + 1) * (c + 1)));
            inputs[c] = input[size_t(c)].data();
            outputs[c] = output[size_t(c)].data();
        }
    }
    std::vector<float> input[2] = {std::vector<float>(kMaxBlock), std::vector<float>(kMaxBlock)};
    std::vector<float> output[2] = {std::vector<float>(kMaxBlock), std::vector<float>(kMaxBlock)};
    float* inputs[2] = {};
    float* outputs[2] = {};
};

// What one pass-through processor may add to a block of 64 samples.
constexpr double kProcessorGoalNanoseconds = 100.0;

void BM_ModularChain(benchmark::State& state)
{
    const int32_t processors = int32_t(state.range(0));
    const int32_t n = int32_t(state.range(1));
    BenchHost host;
    host.Fill(processors, state.range(2) != 0);
    Audio audio;
    const YTransportInfo transport;
    for (auto _ : state)
    {
        host.ProcessBlock(audio.inputs, audio.outputs, n, transport);
        benchmark::ClobberMemory();
    }
    const double chain =
        bench::NanosecondsPerSample(n, [&] { host.ProcessBlock(audio.inputs, audio.outputs, n, transport); }) * n;
    const double copy = bench::NanosecondsPerSample(n, [&] {
                            for (int32_t c = 0; c < 2; ++c)
                                std::memcpy(audio.outputs[c], audio.inputs[c], sizeof(float) * size_t(n));
                            benchmark::ClobberMemory();
                        }) * n;
    state.counters["ns_per_block"] = chain;
    state.counters["memcpy_ns"] = copy;
    state.counters["x_memcpy"] = copy > 0.0 ? chain / copy : 0.0;
    state.counters["ns_per_processor"] = chain / processors;
    state.counters["processor_x_memcpy"] = copy > 0.0 ? chain / processors / copy : 0.0;
    state.counters["processor_x_goal"] = chain / processors / kProcessorGoalNanoseconds;
    state.SetLabel("goal: ns_per_processor <= 100 ns; no peer figure: Dragonfly Hall has no processor chain");
}
BENCHMARK(BM_ModularChain)->ArgsProduct({{1, 6, 96}, {64, 256}, {0}});
// The same chains with every processor's plug-in bypassed.
BENCHMARK(BM_ModularChain)->ArgsProduct({{6, 96}, {64}, {1}});

void BM_ModularUpdateRoutingFullGrid(benchmark::State& state)
{
    BenchHost host;
    host.Fill(host.GetLaneCount() * host.GetRowCount());
    for (auto _ : state)
        host.UpdateRouting(false);
}
BENCHMARK(BM_ModularUpdateRoutingFullGrid);

void BM_ModularStoreFullGrid(benchmark::State& state)
{
    BenchHost host;
    host.Fill(host.GetLaneCount() * host.GetRowCount());
    for (auto _ : state)
    {
        YXMLNode root(YString::Literal("BenchModularsettings"));
        YStoreContext context(YStoreContext::kStoring, &root);
        host.Store(context);
        benchmark::DoNotOptimize(root.GetSubItemCount());
    }
}
BENCHMARK(BM_ModularStoreFullGrid)->Unit(benchmark::kMicrosecond);

void BM_ModularLoadFullGrid(benchmark::State& state)
{
    BenchHost host;
    host.Fill(host.GetLaneCount() * host.GetRowCount());
    YXMLNode root(YString::Literal("BenchModularsettings"));
    {
        YStoreContext context(YStoreContext::kStoring, &root);
        host.Store(context);
    }
    for (auto _ : state)
    {
        YStoreContext context(0, &root);
        host.Store(context);
    }
}
BENCHMARK(BM_ModularLoadFullGrid)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace modular_chain_bench
} // namespace corvale
