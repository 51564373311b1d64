// A VST3 host's parameter queries while the plug-in's table is busy, as during a host's save or a
// preset load on another thread (that thread holds the table lock for the whole row): for each of
// the product's host parameters, its value (getParamNormalized), the text of that value
// (getParamStringByValue) and the value of that text (getParamValueByString). The row's time is
// one parameter's three queries; "worst_us" the longest single query. Goal: they answer at once
// from the values and texts last shown, never waiting for the table (they waited up to 250 ms).
#include "PluginBenchSupport.h"

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Dispatch.h"
#include "platform/vst3/Vst3Interfaces.h"
#include "plugin/YAudioPlugin.h"
#include "product/YProductStartup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace corvale
{
namespace vst3_text_queries_during_save_bench
{
namespace
{

namespace vst3 = platform::vst3;
using Clock = std::chrono::steady_clock;

void BM_VST3TextQueriesWhileTheTableIsBusy(benchmark::State& state)
{
    RegisterProductKinds();
    vst3::FUnknown* object = YVST3DispatchCreateInstance(nullptr, "Corvale", "Reverb");
    if (object == nullptr)
    {
        state.SkipWithError("the product could not be created");
        return;
    }
    void* found = nullptr;
    object->queryInterface(vst3::kIEditControllerIid.bytes, &found);
    auto* controller = static_cast<vst3::IEditController*>(found);
    {
        bench::Vst3Instance instance(object, 256, 48000.0);
        auto* adapter = dynamic_cast<YAudioPluginVST3Adapter*>(controller);
        auto* plugin = adapter != nullptr ? dynamic_cast<YAudioPlugin*>(adapter->GetPlugin()) : nullptr;
        const int32_t count = controller->getParameterCount();
        if (plugin == nullptr || count < 1)
            state.SkipWithError("the product has no host parameters");
        else
        {
            // The host has shown every value and its text once before the save.
            for (int32_t id = 0; id < plugin->GetAutomatableCount(); ++id)
            {
                vst3::String128 text{};
                controller->getParamStringByValue(vst3::ParamID(id), controller->getParamNormalized(vst3::ParamID(id)),
                                                  text);
            }
            std::atomic<int> stage{0};
            std::thread saver([&] {
                plugin->GetTableLock().Lock(true, true, false);
                stage = 1;
                while (stage.load() != 2)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                plugin->GetTableLock().Unlock(true);
            });
            while (stage.load() != 1)
                std::this_thread::yield();
            double worst = 0.0;
            int32_t id = 0;
            const auto timed = [&worst](const auto& query) {
                const Clock::time_point before = Clock::now();
                query();
                worst = std::max(worst, std::chrono::duration<double, std::micro>(Clock::now() - before).count());
            };
            for (auto _ : state)
            {
                const vst3::ParamID param = vst3::ParamID(id);
                id = (id + 1) % plugin->GetAutomatableCount();
                double value = 0.0;
                vst3::String128 text{};
                double back = 0.0;
                timed([&] { value = controller->getParamNormalized(param); });
                timed([&] { controller->getParamStringByValue(param, value, text); });
                timed([&] { controller->getParamValueByString(param, text, back); });
                benchmark::DoNotOptimize(back);
            }
            stage = 2;
            saver.join();
            state.counters["worst_us"] = worst;
            state.SetLabel("goal: answered at once while the table is busy (was up to 250 ms each); no peer figure: "
                           "Dragonfly Hall has no VST3 object here");
        }
    }
    if (controller != nullptr)
        controller->release();
}
BENCHMARK(BM_VST3TextQueriesWhileTheTableIsBusy)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vst3_text_queries_during_save_bench
} // namespace corvale
