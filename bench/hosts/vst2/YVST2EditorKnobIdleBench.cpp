// The editor's idle call while a knob moves, as a Linux host drives a VST2 editor on the display
// that ./run.sh starts: the editor open in a host window and drawn by the software drawer, the
// host moving one parameter before each idle call and calling effEditIdle about every 10 ms (the
// pauses, in which the host does its own work, are not counted). The row's time is the mean idle
// call; the counter "worst_ms" is the longest one. Goal: at most 1 ms per idle call (the knob and
// its value text repaint, not the whole skin). The peer is Debian's dragonfly-reverb-vst
// (Dragonfly Hall), its editor driven the same way in the same run.
#include "HostWindowBenchSupport.h"
#include "WarningBenchSupport.h"
#include "PluginBenchSupport.h"

#include "gui/opengl/YGPUSettings.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "product/YProductStartup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace corvale
{
namespace vst2_editor_knob_idle_bench
{
namespace
{

namespace vst2 = platform::vst2;
using Clock = std::chrono::steady_clock;

constexpr auto kIdlePause = std::chrono::milliseconds(10);
constexpr int kSettleCalls = 40;
constexpr int32_t kMovedParameter = 0;

intptr_t Dispatch(vst2::Effect* effect, int32_t opcode, intptr_t value = 0, void* pointer = nullptr,
                  float option = 0.0f)
{
    return effect->dispatcher(effect, opcode, 0, value, pointer, option);
}

// Opens the effect's editor in the host's window, lets it settle, then times one idle call per
// iteration after a step of the parameter. Closes the editor; the caller closes the effect.
void RunKnobIdle(benchmark::State& state, vst2::Effect* effect, const bench::HostParentWindow& parent)
{
    Dispatch(effect, vst2::kEffOpen);
    Dispatch(effect, vst2::kEffSetSampleRate, 0, nullptr, 48000.0f);
    Dispatch(effect, vst2::kEffSetBlockSize, 256);
    Dispatch(effect, vst2::kEffMainsChanged, 1);
    vst2::EditorRect* rect = nullptr;
    Dispatch(effect, vst2::kEffEditGetRect, 0, &rect);
    // The product's warnings say why its editor did not open (another object's stay its own).
    const bench::WarningCapture warnings;
    if (effect->numParams <= kMovedParameter ||
        Dispatch(effect, vst2::kEffEditOpen, 0, reinterpret_cast<void*>(parent.window)) == 0)
    {
        state.SkipWithError(bench::FailureText("the editor did not open", warnings.First("no reason given")).c_str());
        Dispatch(effect, vst2::kEffMainsChanged, 0);
        return;
    }
    for (int i = 0; i < kSettleCalls; ++i)
    {
        Dispatch(effect, vst2::kEffEditIdle);
        std::this_thread::sleep_for(kIdlePause);
    }
    float value = effect->getParameter(effect, kMovedParameter);
    float step = 0.013f;
    double worst = 0.0;
    for (auto _ : state)
    {
        if (value + step > 1.0f || value + step < 0.0f)
            step = -step;
        value += step;
        effect->setParameter(effect, kMovedParameter, value);
        const Clock::time_point before = Clock::now();
        Dispatch(effect, vst2::kEffEditIdle);
        const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds * 1000.0);
        std::this_thread::sleep_for(kIdlePause);
    }
    state.counters["worst_ms"] = worst;
    state.SetLabel("goal: <= 1 ms per idle call while a knob moves");
    Dispatch(effect, vst2::kEffEditClose);
    Dispatch(effect, vst2::kEffMainsChanged, 0);
}

void BM_VST2EditorIdleWhileKnobMoves(benchmark::State& state)
{
    bench::HostParentWindow parent;
    if (parent.window == 0)
    {
        state.SkipWithError("needs an X display (./run.sh starts Xvfb)");
        return;
    }
    RegisterProductKinds();
    // The software drawer paints every window of the editor.
    YGPUSettings& settings = GetGPUSettings();
    const int32_t openGL = settings.enableOpenGL.load();
    settings.enableOpenGL = 0;
    vst2::Effect* effect =
        CreateVST2Effect(&bench::Vst2HostCallback, "Corvale", "Reverb", vst2::FourCharCode('C', 'o', 'R', 'v'));
    if (effect == nullptr)
        state.SkipWithError("the product could not be created");
    else
    {
        RunKnobIdle(state, effect, parent);
        Dispatch(effect, vst2::kEffClose);
    }
    settings.enableOpenGL = openGL;
}
BENCHMARK(BM_VST2EditorIdleWhileKnobMoves)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_VST2EditorIdleWhileKnobMovesPeerDragonflyHall(benchmark::State& state)
{
    if (!std::filesystem::exists(bench::kDragonflyHallPath))
    {
        state.SkipWithError("the peer's VST2 object is not there");
        return;
    }
    bench::HostParentWindow parent;
    if (parent.window == 0)
    {
        state.SkipWithError("needs an X display (./run.sh starts Xvfb)");
        return;
    }
    platform::SharedLibrary* library = nullptr;
    const vst2::EntryProc entry = bench::LoadVst2Entry(bench::kDragonflyHallPath, library);
    vst2::Effect* effect = entry != nullptr ? entry(&bench::Vst2HostCallback) : nullptr;
    if (effect == nullptr)
        state.SkipWithError("the peer's VST2 object did not load");
    else
    {
        RunKnobIdle(state, effect, parent);
        Dispatch(effect, vst2::kEffClose);
    }
    platform::UnloadSharedLibrary(library);
}
BENCHMARK(BM_VST2EditorIdleWhileKnobMovesPeerDragonflyHall)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vst2_editor_knob_idle_bench
} // namespace corvale
