// The reverb processor's creation: time to construct one reverb, define its parameters (the
// plug-in's initialisation: definitions, features, parameter table) and shut it down again, with
// the number of parameters it owns as a counter.
#include "processors/reverb/YLumbrookPlugin.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace lumbrook_plugin_bench
{

using namespace corvale;

namespace
{

void BM_LumbrookCreateAndDefine(benchmark::State& state)
{
    const YPluginCreateInfo record{nullptr, YString("Lumbrook bench"), YString("Reverb")};
    int32_t parameters = 0;
    for (auto _ : state)
    {
        std::unique_ptr<YAudioPlugin> plugin(YLumbrookPlugin::Create(record));
        plugin->Initialize();
        parameters = plugin->GetOwnedParameters().Count();
        plugin->Shutdown();
        benchmark::DoNotOptimize(plugin.get());
    }
    state.counters["parameters"] = double(parameters);
}
BENCHMARK(BM_LumbrookCreateAndDefine)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace lumbrook_plugin_bench
