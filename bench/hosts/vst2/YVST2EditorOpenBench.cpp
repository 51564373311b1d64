// Opening the editor of a VST2 object as a Linux host does, on the display that ./run.sh starts:
// the object loaded from its file, a fresh effect each time, the editor opened in a window of the
// host and given idle calls for a second. The row's time is the host's GUI thread blocked from
// effEditOpen to the end of the idle call after which the editor is fully painted: its sampled
// pixels are those it shows at the end of the second (the pauses between the idle calls, in which
// the host does its own work, are not counted). The counters: "open_ms" effEditOpen alone,
// "first_pixels_ms" up to the first idle call after which the editor's pixels differ from the
// host window's, "max_idle_ms" the longest single idle call of the first second. Goals: open and
// first full paint within 100 ms, no idle call over 30 ms. The peer is Debian's
// dragonfly-reverb-vst (Dragonfly Hall), measured the same way in the same run. When the
// product's editor does not open, the row says why as the in-process editor rows do, from its
// editor built in this process.
#include "HostWindowBenchSupport.h"
#include "SkinEditorBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace corvale
{
namespace vst2_editor_open_bench
{
namespace
{

namespace vst2 = platform::vst2;
using Clock = std::chrono::steady_clock;

using bench::kDragonflyHallPath;
using bench::kProductVst2Path;

// The host gives the editor idle time about every 10 ms (a 100 Hz GUI timer).
constexpr auto kIdlePause = std::chrono::milliseconds(10);
constexpr auto kFirstSecond = std::chrono::seconds(1);
constexpr auto kGiveUp = std::chrono::seconds(10);

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

using bench::HostParentWindow;

struct OpenTimes
{
    double openMilliseconds = 0.0;
    double firstPixelsMilliseconds = 0.0;
    double fullPaintMilliseconds = 0.0;
    double maxIdleMilliseconds = 0.0;
    bool opened = false;
    bool shown = false;
};

bool SameSamples(const HostParentWindow::Samples& a, const HostParentWindow::Samples& b)
{
    return std::equal(std::begin(a.pixels), std::end(a.pixels), std::begin(b.pixels));
}

// One effect of the object: created, its editor opened, driven and closed, and the effect closed.
OpenTimes OpenOnce(vst2::EntryProc entry, const HostParentWindow& parent)
{
    OpenTimes times;
    vst2::Effect* effect = entry(&bench::Vst2HostCallback);
    if (effect == nullptr)
        return times;
    const auto dispatch = [effect](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                                   float option = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, pointer, option);
    };
    const auto [width, height] = bench::StartEffectForEditor(effect);
    const HostParentWindow::Samples unopened = parent.Sample(width, height);
    const Clock::time_point openStart = Clock::now();
    const bool opened = width > 4 && height > 4 && dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent.window)) != 0;
    Clock::duration blocked = Clock::now() - openStart;
    times.openMilliseconds = Milliseconds(blocked);
    times.opened = opened;
    if (opened)
    {
        // The host's blocked time up to the end of each idle call, and what the editor showed
        // after it.
        std::vector<std::pair<Clock::duration, HostParentWindow::Samples>> afterIdle;
        const Clock::time_point start = Clock::now();
        Clock::duration longest{};
        while (Clock::now() - start < kGiveUp && (!times.shown || Clock::now() - start < kFirstSecond))
        {
            const Clock::time_point before = Clock::now();
            dispatch(vst2::kEffEditIdle);
            const Clock::duration took = Clock::now() - before;
            longest = std::max(longest, took);
            blocked += took;
            platform::SyncDisplay();
            afterIdle.emplace_back(blocked, parent.Sample(width, height));
            if (!times.shown && HostParentWindow::ShowsEditor(afterIdle.back().second, unopened))
            {
                times.shown = true;
                times.firstPixelsMilliseconds = Milliseconds(blocked);
            }
            std::this_thread::sleep_for(kIdlePause);
        }
        // Fully painted: from the first idle call on after which the samples stay as they end.
        if (times.shown && !afterIdle.empty())
        {
            size_t settled = afterIdle.size() - 1;
            while (settled > 0 && SameSamples(afterIdle[settled - 1].second, afterIdle.back().second))
                --settled;
            times.fullPaintMilliseconds = Milliseconds(afterIdle[settled].first);
        }
        times.maxIdleMilliseconds = Milliseconds(longest);
        dispatch(vst2::kEffEditClose);
    }
    dispatch(vst2::kEffMainsChanged, 0, 0);
    dispatch(vst2::kEffClose);
    return times;
}

// Why an editor did not open. The host sees only effEditOpen's answer; for the product the row
// gives the reason its editor gives when built in this process, on the same display and data root
// (the GUI start's error, as the in-process editor rows say it).
std::string NotOpenedText(const char* path)
{
    const char* what = "the editor did not open (effEditOpen answered 0)";
    if (std::string_view(path) != kProductVst2Path)
        return what;
    const bench::ProductEditorRig rig;
    return bench::FailureText(what, rig.editor != nullptr ? "its editor builds in this process" : rig.reason);
}

void RunEditorOpen(benchmark::State& state, const char* path)
{
    if (path[0] == '\0' || !std::filesystem::exists(path))
    {
        state.SkipWithError("the VST2 object is not there");
        return;
    }
    HostParentWindow parent;
    if (parent.window == 0)
    {
        state.SkipWithError("needs an X display (./run.sh starts Xvfb)");
        return;
    }
    std::string error;
    platform::SharedLibrary* library = nullptr;
    const vst2::EntryProc entry = bench::LoadVst2Entry(path, library, &error);
    if (entry == nullptr)
    {
        state.SkipWithError(("the VST2 object did not load: " + error).c_str());
        platform::UnloadSharedLibrary(library);
        return;
    }
    double longestIdle = 0.0;
    double openTotal = 0.0;
    double firstPixelsTotal = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const OpenTimes times = OpenOnce(entry, parent);
        if (!times.shown)
        {
            const std::string reason = times.opened ? "the editor did not show within 10 s" : NotOpenedText(path);
            state.SkipWithError(reason.c_str());
            break;
        }
        state.SetIterationTime(times.fullPaintMilliseconds / 1000.0);
        longestIdle = std::max(longestIdle, times.maxIdleMilliseconds);
        openTotal += times.openMilliseconds;
        firstPixelsTotal += times.firstPixelsMilliseconds;
        ++runs;
    }
    if (runs > 0)
    {
        state.counters["open_ms"] = openTotal / double(runs);
        state.counters["first_pixels_ms"] = firstPixelsTotal / double(runs);
        state.counters["max_idle_ms"] = longestIdle;
        state.SetLabel("goal: open + first full paint <= 100 ms, each idle <= 30 ms");
    }
    platform::UnloadSharedLibrary(library);
}

void BM_VST2EditorOpenAndFirstPaint(benchmark::State& state) { RunEditorOpen(state, kProductVst2Path); }
BENCHMARK(BM_VST2EditorOpenAndFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_VST2EditorOpenAndFirstPaintPeerDragonflyHall(benchmark::State& state)
{
    RunEditorOpen(state, kDragonflyHallPath);
}
BENCHMARK(BM_VST2EditorOpenAndFirstPaintPeerDragonflyHall)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vst2_editor_open_bench
} // namespace corvale
