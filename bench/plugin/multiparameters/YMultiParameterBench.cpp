// Cost of multiparameter propagation on the audio thread: 25 multiparameters of 10 links each,
// every one gliding (so each block step propagates through all its links), one block step of 512
// samples per iteration. "%block" is the time of one such block step for all 25 as a share of the
// period of a 512-sample block at 48 kHz.
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{
namespace multi_parameter_bench
{
namespace
{

constexpr int32_t kMultiParameters = 25;
constexpr int32_t kLinks = 10;
constexpr int32_t kBlock = 512;
constexpr double kRate = 48000.0;

// A plug-in with one continuous parameter per link.
class BenchPlugin : public YAudioPlugin
{
public:
    BenchPlugin() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Bench"), YString::Literal("Reverb")})
    {
        options.multiParameterCount = kMultiParameters;
        options.midiControllerCount = 0;
    }
    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < kMultiParameters * kLinks; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            parameter->property.SetDefault(0.5);
            const YString name = YString("P") + YString::FromInteger(i);
            parameter->Setup(this, name, name, YTinyString());
            parameters.push_back(std::move(parameter));
        }
    }
    std::vector<std::unique_ptr<YNumberParameter>> parameters;
};

void BM_MultiParameter_Propagate25x10PerBlock(benchmark::State& state)
{
    BenchPlugin plugin;
    plugin.Initialize();
    for (int32_t m = 0; m < kMultiParameters; ++m)
    {
        YMultiParameter& multi = *plugin.GetMultiParameter(m);
        for (int32_t l = 0; l < kLinks; ++l)
        {
            auto* link = new YParameterLink(&plugin);
            link->targetIndex = plugin.GetParameterIndex(plugin.parameters[size_t(m * kLinks + l)].get());
            multi.GetLinks().Add(link);
        }
        multi.BindLinks();
        multi.speed.property.Write(10.0);
        multi.value.WriteBothValues(0.0);
        multi.ResetRuntimeState();
        multi.value.WriteBothValues(1.0);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (int32_t m = 0; m < kMultiParameters; ++m)
        {
            YMultiParameter& multi = *plugin.GetMultiParameter(m);
            // A glide that arrived turns round, so that every block propagates.
            if (!multi.PrepareBlock())
                multi.value.WriteBothValues(1.0 - multi.value.GetAnnouncedValue());
            multi.ProcessBlock(kBlock);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perBlock = seconds / double(state.iterations());
    state.counters["%block"] = 100.0 * perBlock / (double(kBlock) / kRate);
    state.SetItemsProcessed(state.iterations() * kMultiParameters * kLinks);
}
BENCHMARK(BM_MultiParameter_Propagate25x10PerBlock);

} // namespace
} // namespace multi_parameter_bench
} // namespace corvale
