// The host's resident memory over 100 openings and closings of the shipped VST2 object's editor
// after a user's session with it, each run in a fresh process (tools/EditorCycleMemory.cpp: one
// effect; the editor opened while the host's audio thread runs, knob 1 dragged with the pointer,
// the settings menu opened and closed, the editor closed and opened once more; then the 100
// cycles, each opening the editor in a mapped window of the host until it shows and closing it),
// 30 runs in turn on the display that ./run.sh starts, each with a data root of its own whose
// "GPU.xml" sets the drawing: GPU acceleration off (the software drawer), OpenGL into an
// off-screen frame buffer, or OpenGL straight into the window (the initial setting; Mesa's
// llvmpipe under Xvfb, as on a machine without a GPU driver). A run's growth is its resident
// memory after the 100th cycle less that after the 5th (the first cycles fill the caches a host
// process keeps). Counters: "kb_per_cycle" the largest growth of the runs per cycle after the
// 5th, "median_kb_per_cycle" the median run's, "runs_within_5mb" how many runs grew by at most
// 5 MB, "runs". Goal: every run within 5 MB. No peer: Dragonfly Hall's editor draws through its
// own toolkit, which this row does not measure; the GPU-off runs stand beside the OpenGL ones.
#include "HostWindowBenchSupport.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace corvale
{
namespace vst2_editor_cycle_memory_bench
{
namespace
{

#ifdef CORVALE_EDITOR_CYCLE_MEMORY_PATH
constexpr const char* kCyclerPath = CORVALE_EDITOR_CYCLE_MEMORY_PATH;
#else
constexpr const char* kCyclerPath = "";
#endif

constexpr int kRuns = 30;
constexpr int kCycles = 100;
constexpr int kFirstCounted = 5;
constexpr double kGoalKilobytes = 5.0 * 1024.0;

// One fresh process of the cycler: the resident memory after each cycle in kB, empty when the run
// failed. The process takes a data root of its own (the runner's would keep its "GPU.xml").
std::vector<long> RunCycler(int enable)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, "CORVALE_DATA_ROOT=", 18) != 0)
            environment.emplace_back(*variable);
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment)
        environmentPointers.push_back(variable.data());
    environmentPointers.push_back(nullptr);
    std::string cycles = std::to_string(kCycles);
    std::string setting = std::to_string(enable);
    std::string object = bench::kProductVst2Path;
    std::string program = kCyclerPath;
    char* arguments[] = {program.data(), object.data(), cycles.data(), setting.data(), nullptr};

    int output[2];
    if (::pipe(output) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::vector<long> resident;
    if (spawned == 0)
    {
        if (std::FILE* lines = ::fdopen(output[0], "r"))
        {
            int cycle = 0;
            long kilobytes = 0;
            while (std::fscanf(lines, "%d %ld", &cycle, &kilobytes) == 2)
                resident.push_back(kilobytes);
            std::fclose(lines);
            output[0] = -1;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            resident.clear();
    }
    if (output[0] >= 0)
        ::close(output[0]);
    return resident;
}

void BM_VST2EditorOpenCloseResidentGrowth(benchmark::State& state)
{
    const int enable = int(state.range(0));
    if (kCyclerPath[0] == '\0' || !std::filesystem::exists(kCyclerPath) || bench::kProductVst2Path[0] == '\0' ||
        !std::filesystem::exists(bench::kProductVst2Path))
    {
        state.SkipWithError("EditorCycleMemory or the VST2 object is not there");
        return;
    }
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("needs an X display (./run.sh starts Xvfb)");
        return;
    }
    std::vector<double> growths;
    for (auto _ : state)
    {
        for (int run = 0; run < kRuns; ++run)
        {
            const std::vector<long> resident = RunCycler(enable);
            if (resident.size() != size_t(kCycles))
            {
                state.SkipWithError("a run of EditorCycleMemory failed");
                return;
            }
            growths.push_back(double(resident.back() - resident[kFirstCounted - 1]));
        }
    }
    std::sort(growths.begin(), growths.end());
    const double cyclesCounted = double(kCycles - kFirstCounted);
    state.counters["kb_per_cycle"] = growths.back() / cyclesCounted;
    state.counters["median_kb_per_cycle"] = growths[growths.size() / 2] / cyclesCounted;
    state.counters["runs_within_5mb"] =
        double(std::count_if(growths.begin(), growths.end(), [](double growth) { return growth <= kGoalKilobytes; }));
    state.counters["runs"] = double(growths.size());
    static const char* const kDrawing[] = {"GPU off", "OpenGL, off-screen buffer", "OpenGL"};
    state.SetLabel(std::string(kDrawing[enable]) + "; goal: 100 cycles within 5 MB of the 5th's in " +
                   std::to_string(kRuns) + " of " + std::to_string(kRuns) + " runs");
}

BENCHMARK(BM_VST2EditorOpenCloseResidentGrowth)
    ->ArgName("gpu_enable")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace vst2_editor_cycle_memory_bench
} // namespace corvale
