// Loads, uses and unloads a shipped plug-in object many times in a process of its own, as a host
// that links nothing of the framework (and no FFT library) does, and prints how far the heap grew
// over the cycles after the first. The loader tests run it: their own process keeps every library
// the framework uses loaded, so what a module's unload loses shows only here.
//
//   LoaderCycleProbe vst2|vst3 <object path> <cycles> [fftw]
//
// Prints the growth in bytes, or -1 when the heap cannot be measured; exits non-zero when a cycle
// fails. With "fftw" the probe is a host that uses the system's FFTW itself, as Ardour does: it
// loads both precisions into the global scope before the object, watches their planners through
// FFTW's planner hooks (where Ardour's thread-safe planner takes its lock) and plans a transform
// of its own; it prints, after the growth, how often the cycles entered its planners and whether
// its wisdom changed over them (1) or not (0).

#include "../HeapBytes.h"
#include "../Vst2TestHost.h"

#include "platform/vst3/Vst3Interfaces.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>


namespace
{

namespace vst2 = corvale::platform::vst2;
namespace vst3 = corvale::platform::vst3;

bool RunVst2Cycle(const char* path)
{
    void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    bool ok = false;
    if (auto entry = reinterpret_cast<vst2::EntryProc>(::dlsym(library, "VSTPluginMain")))
    {
        corvale::test::Vst2TestHost host;
        if (host.Open(entry) != nullptr)
        {
            host.Start(48000.0f, 256);
            float in[2][256] = {};
            float out[2][256] = {};
            in[0][0] = 1.0f;
            float* inputs[2] = {in[0], in[1]};
            float* outputs[2] = {out[0], out[1]};
            host.Process(inputs, outputs, 256);
            host.Close();
            ok = true;
        }
    }
    ::dlclose(library);
    return ok;
}

bool RunVst3Cycle(const char* path)
{
    using ModuleEntryProc = bool (*)(void*);
    using ModuleExitProc = bool (*)();
    using GetFactoryProc = vst3::IPluginFactory* (*)();
    void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    auto moduleEntry = reinterpret_cast<ModuleEntryProc>(::dlsym(library, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<ModuleExitProc>(::dlsym(library, "ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactoryProc>(::dlsym(library, "GetPluginFactory"));
    bool ok = moduleEntry != nullptr && moduleExit != nullptr && getFactory != nullptr && moduleEntry(library);
    if (ok)
    {
        ok = false;
        vst3::IPluginFactory* factory = getFactory();
        void* object = nullptr;
        vst3::PClassInfo record{};
        if (factory != nullptr && factory->getClassInfo(0, &record) == vst3::kResultOk)
            factory->createInstance(record.cid, vst3::kIComponentIid.bytes, &object);
        if (factory != nullptr)
            factory->release();
        if (auto* component = static_cast<vst3::IComponent*>(object))
        {
            void* found = nullptr;
            component->queryInterface(vst3::kIAudioProcessorIid.bytes, &found);
            auto* processor = static_cast<vst3::IAudioProcessor*>(found);
            if (processor != nullptr && component->initialize(nullptr) == vst3::kResultOk)
            {
                vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 256, 48000.0};
                processor->setupProcessing(setup);
                component->setActive(1);
                component->setActive(0);
                component->terminate();
                ok = true;
            }
            if (processor != nullptr)
                processor->release();
            component->release();
        }
        ok = moduleExit() && ok;
    }
    ::dlclose(library);
    return ok;
}

// Calls into the host's planners, counted by their planner hooks.
std::atomic<int64_t> hostPlannerCalls{0};

void CountHostPlannerCall()
{
    hostPlannerCalls.fetch_add(1, std::memory_order_relaxed);
}

void LeaveHostPlanner() {}

// One precision of the system's FFTW, reached as a host that links it reaches it.
class HostFftw
{
public:
    using Hook = void (*)();

    // Loads the library (e.g. "libfftw3f.so.3") into the global scope and finds the functions of
    // the precision's prefix ("fftwf_"); false when either fails.
    bool Open(const char* name, const std::string& prefix)
    {
        library = ::dlopen(name, RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr)
            return false;
        setPlannerHooks = reinterpret_cast<void (*)(Hook, Hook)>(Find(prefix + "set_planner_hooks"));
        exportWisdom = reinterpret_cast<char* (*)()>(Find(prefix + "export_wisdom_to_string"));
        allocate = reinterpret_cast<void* (*)(size_t)>(Find(prefix + "malloc"));
        release = reinterpret_cast<void (*)(void*)>(Find(prefix + "free"));
        planComplex = reinterpret_cast<void* (*)(int, void*, void*, int, unsigned)>(Find(prefix + "plan_dft_1d"));
        destroyPlan = reinterpret_cast<void (*)(void*)>(Find(prefix + "destroy_plan"));
        return setPlannerHooks != nullptr && exportWisdom != nullptr && allocate != nullptr && release != nullptr &&
               planComplex != nullptr && destroyPlan != nullptr;
    }

    // Watches the planner and measures a plan of the host's own (64 complex points of the
    // precision, whose size is valueBytes per part), which leaves wisdom; false when it fails.
    bool Start(size_t valueBytes)
    {
        setPlannerHooks(CountHostPlannerCall, LeaveHostPlanner);
        constexpr int kPoints = 64;
        constexpr int kForward = -1;
        constexpr unsigned kMeasure = 0;
        void* data = allocate(2 * kPoints * valueBytes);
        void* plan = data != nullptr ? planComplex(kPoints, data, data, kForward, kMeasure) : nullptr;
        if (plan != nullptr)
            destroyPlan(plan);
        release(data);
        return plan != nullptr;
    }

    std::string Wisdom() const
    {
        char* text = exportWisdom();
        const std::string wisdom = text != nullptr ? text : "";
        std::free(text);
        return wisdom;
    }

private:
    void* Find(const std::string& function) const { return ::dlsym(library, function.c_str()); }

    void* library = nullptr;
    void (*setPlannerHooks)(Hook, Hook) = nullptr;
    char* (*exportWisdom)() = nullptr;
    void* (*allocate)(size_t) = nullptr;
    void (*release)(void*) = nullptr;
    void* (*planComplex)(int, void*, void*, int, unsigned) = nullptr;
    void (*destroyPlan)(void*) = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    const bool hostFftw = argc == 5 && std::strcmp(argv[4], "fftw") == 0;
    if (argc != 4 && !hostFftw)
    {
        std::fprintf(stderr, "usage: %s vst2|vst3 <object path> <cycles> [fftw]\n", argv[0]);
        return 2;
    }
    const bool isVst3 = std::strcmp(argv[1], "vst3") == 0;
    const char* path = argv[2];
    const int cycles = std::atoi(argv[3]);
    const auto cycle = [&] { return isVst3 ? RunVst3Cycle(path) : RunVst2Cycle(path); };
    HostFftw single;
    HostFftw twice;
    std::string wisdom;
    if (hostFftw)
    {
        if (!single.Open("libfftw3f.so.3", "fftwf_") || !twice.Open("libfftw3.so.3", "fftw_") ||
            !single.Start(sizeof(float)) || !twice.Start(sizeof(double)))
        {
            std::fprintf(stderr, "the system's FFTW could not be used\n");
            return 1;
        }
        wisdom = single.Wisdom() + twice.Wisdom();
        hostPlannerCalls.store(0);
    }
    // The first cycle may leave what a process keeps for good (the runtime's own caches).
    if (!cycle())
        return 1;
    const int64_t before = corvale::test::HeapBytes();
    for (int i = 0; i < cycles; ++i)
        if (!cycle())
            return 1;
    const int64_t after = corvale::test::HeapBytes();
    std::printf("%lld\n", static_cast<long long>(before < 0 ? -1 : after - before));
    if (hostFftw)
        std::printf("%lld %d\n", static_cast<long long>(hostPlannerCalls.load()),
                    single.Wisdom() + twice.Wisdom() != wisdom ? 1 : 0);
    return 0;
}
