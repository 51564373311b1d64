// Loads, uses and unloads a shipped plug-in object many times in a process of its own, as a host
// that links nothing of the framework (and no FFT library) does, and prints how far the heap grew
// over the cycles after the first. The loader tests run it: their own process keeps every library
// the framework uses loaded, so what a module's unload loses shows only here.
//
//   LoaderCycleProbe vst2|vst3 <object path> <cycles>
//
// Prints the growth in bytes, or -1 when the heap cannot be measured; exits non-zero when a cycle
// fails.

#include "../HeapBytes.h"
#include "../Vst2TestHost.h"

#include "platform/vst3/Vst3Interfaces.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s vst2|vst3 <object path> <cycles>\n", argv[0]);
        return 2;
    }
    const bool isVst3 = std::strcmp(argv[1], "vst3") == 0;
    const char* path = argv[2];
    const int cycles = std::atoi(argv[3]);
    const auto cycle = [&] { return isVst3 ? RunVst3Cycle(path) : RunVst2Cycle(path); };
    // The first cycle may leave what a process keeps for good (the runtime's own caches).
    if (!cycle())
        return 1;
    const int64_t before = corvale::test::HeapBytes();
    for (int i = 0; i < cycles; ++i)
        if (!cycle())
            return 1;
    const int64_t after = corvale::test::HeapBytes();
    std::printf("%lld\n", static_cast<long long>(before < 0 ? -1 : after - before));
    return 0;
}
