// The GUI thread's cost of instances whose editors are closed: one GUI tick (RunGuiTick: the due
// timers and the deferred events) with 100 VST2 instances of the product made and set up and no
// editor open, beside the same tick with no instance (the bare tick). Ticks come about every
// millisecond, as the host message thread and the hosts' idle calls give them; the pauses are
// not counted. The row's time is the mean tick with the instances; "per_instance_ns" is what
// each instance adds to a tick, "bare_us" the bare tick. Goal: instances with closed editors cost
// no GUI-thread time beyond the tick (per_instance_ns about 0).
#include "HostWindowBenchSupport.h"
#include "PluginBenchSupport.h"

#include "core/threads/YScopedLock.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "module/YGuiTimer.h"
#include "platform/vst2/Vst2Interface.h"
#include "product/YProductStartup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace corvale
{
namespace gui_tick_closed_editors_bench
{
namespace
{

namespace vst2 = platform::vst2;
using Clock = std::chrono::steady_clock;

constexpr int32_t kInstances = 100;
constexpr int kTicks = 400;

// One tick under the message lock (the host message thread's ticks wait meanwhile), timed.
double TimedTickSeconds()
{
    YScopedLock hold(YHostMessageThread::GetLock());
    const Clock::time_point before = Clock::now();
    RunGuiTick();
    return std::chrono::duration<double>(Clock::now() - before).count();
}

double MeanTickSeconds()
{
    double total = 0.0;
    for (int i = 0; i < kTicks; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        total += TimedTickSeconds();
    }
    return total / kTicks;
}

void BM_GuiTickWith100ClosedEditors(benchmark::State& state)
{
    RegisterProductKinds();
    const double bare = MeanTickSeconds();
    std::vector<vst2::Effect*> effects;
    for (int32_t i = 0; i < kInstances; ++i)
    {
        vst2::Effect* effect =
            CreateVST2Effect(&bench::Vst2HostCallback, "Corvale", "Reverb", vst2::FourCharCode('C', 'o', 'R', 'v'));
        if (effect == nullptr)
            break;
        effect->dispatcher(effect, vst2::kEffOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, vst2::kEffSetSampleRate, 0, 0, nullptr, 48000.0f);
        effect->dispatcher(effect, vst2::kEffSetBlockSize, 0, 256, nullptr, 0.0f);
        effect->dispatcher(effect, vst2::kEffMainsChanged, 0, 1, nullptr, 0.0f);
        effects.push_back(effect);
    }
    if (int32_t(effects.size()) != kInstances)
        state.SkipWithError("the product could not be created");
    else
    {
        // The set-up's deferred work runs first.
        MeanTickSeconds();
        for (auto _ : state)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state.SetIterationTime(TimedTickSeconds());
        }
        const double with = MeanTickSeconds();
        state.counters["bare_us"] = bare * 1e6;
        state.counters["per_instance_ns"] = (with - bare) / kInstances * 1e9;
        state.SetLabel("goal: closed editors cost no GUI time beyond the tick (per_instance_ns ~ 0); no peer figure: "
                       "Dragonfly Hall has no GUI tick of its own");
    }
    for (vst2::Effect* effect : effects)
    {
        effect->dispatcher(effect, vst2::kEffMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, vst2::kEffClose, 0, 0, nullptr, 0.0f);
    }
}
BENCHMARK(BM_GuiTickWith100ClosedEditors)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace gui_tick_closed_editors_bench
} // namespace corvale
