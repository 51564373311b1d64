// Opens and closes the editor of a VST2 object many times in a process of its own, as a host does
// when its user opens and closes the plug-in's window, and prints the host's resident memory after
// each cycle. The object is loaded once and one effect lives through all cycles; each cycle opens
// the editor in a mapped window of the host, gives it idle calls about every 10 ms until it shows
// (most of five points of its rectangle differ from the host window's) and one more, and closes
// it. The host's side is the editor benchmarks' (bench/HostWindowBenchSupport.h). The benchmark
// row BM_VST2EditorOpenCloseResidentGrowth runs it in fresh processes.
//
//   EditorCycleMemory <object path> <cycles> [0|1|2]
//
// With a last argument "GPU.xml" is written first with that "Enable" value, as the editor's
// settings menu writes it: 0 GPU acceleration off (the software drawer), 1 OpenGL drawing into an
// off-screen frame buffer, 2 OpenGL drawing straight into the window (the initial setting). The
// process takes a data root of its own unless CORVALE_DATA_ROOT names one. Prints one line per
// cycle: the cycle's number (1 first) and the resident memory in kB after it. Exits non-zero when
// the object does not load or an editor does not show.

#include "HostWindowBenchSupport.h"
#include "ToolDataRoot.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{

namespace p = corvale::platform;
namespace vst2 = corvale::platform::vst2;
using Clock = std::chrono::steady_clock;

// The resident memory of the process in kB (the second field of /proc/self/statm, in pages).
long ResidentKilobytes()
{
    long size = 0;
    long resident = 0;
    if (std::FILE* file = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(file, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// "GPU.xml" in the product's user folder below the data root, with the "Enable" value.
bool WriteGpuSettings(int enable)
{
    const char* root = std::getenv("CORVALE_DATA_ROOT");
    if (root == nullptr)
        return false;
    const std::filesystem::path folder = std::filesystem::path(root) / "home/.config/Quenfold";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream file(folder / "GPU.xml");
    file << "<GPU Enable=\"" << enable << "\"/>\n";
    return bool(file);
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc < 3 || argc > 4)
    {
        std::fprintf(stderr, "usage: %s <object path> <cycles> [0|1|2]\n", argv[0]);
        return 2;
    }
    const int cycles = std::atoi(argv[2]);
    if (argc == 4 && !WriteGpuSettings(std::atoi(argv[3])))
    {
        std::fprintf(stderr, "could not write GPU.xml\n");
        return 1;
    }
    const corvale::bench::HostParentWindow parent;
    if (parent.window == 0)
    {
        std::fprintf(stderr, "needs an X display\n");
        return 1;
    }
    std::string error;
    p::SharedLibrary* library = nullptr;
    const vst2::EntryProc entry = corvale::bench::LoadVst2Entry(argv[1], library, &error);
    vst2::Effect* effect = entry != nullptr ? entry(&corvale::bench::Vst2HostCallback) : nullptr;
    if (effect == nullptr)
    {
        std::fprintf(stderr, "the object did not load: %s\n", error.c_str());
        p::UnloadSharedLibrary(library);
        return 1;
    }
    const auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* pointer = nullptr) {
        return effect->dispatcher(effect, opcode, 0, value, pointer, 0.0f);
    };
    const auto [width, height] = corvale::bench::StartEffectForEditor(effect);
    const auto unopened = parent.Sample(width, height);
    int result = 0;
    for (int cycle = 1; cycle <= cycles && result == 0; ++cycle)
    {
        if (width <= 4 || height <= 4 || dispatch(vst2::kEffEditOpen, 0, reinterpret_cast<void*>(parent.window)) == 0)
        {
            std::fprintf(stderr, "the editor did not open in cycle %d\n", cycle);
            result = 1;
            break;
        }
        const Clock::time_point start = Clock::now();
        bool shown = false;
        while (!shown && Clock::now() - start < std::chrono::seconds(20))
        {
            dispatch(vst2::kEffEditIdle);
            p::SyncDisplay();
            shown = corvale::bench::HostParentWindow::ShowsEditor(parent.Sample(width, height), unopened);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        dispatch(vst2::kEffEditIdle);
        dispatch(vst2::kEffEditClose);
        p::SyncDisplay();
        if (!shown)
        {
            std::fprintf(stderr, "the editor did not show in cycle %d\n", cycle);
            result = 1;
        }
        std::printf("%d %ld\n", cycle, ResidentKilobytes());
        std::fflush(stdout);
    }
    dispatch(vst2::kEffMainsChanged, 0);
    dispatch(vst2::kEffClose);
    p::UnloadSharedLibrary(library);
    return result;
}
