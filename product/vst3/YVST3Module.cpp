// The exported entries of the VST3 module, the only symbols the shared object shows: the
// module's load and unload calls, the plug-in factory, and the two calls older hosts make.

#include "hosts/vst3/YVST3Dispatch.h"
#include "product/YProductStartup.h"

#include <mutex>

namespace
{

namespace vst3 = corvale::platform::vst3;

// Enters the product's kinds and plug-in factory once per load of the module, whichever entry a
// host calls first. Nothing leaves it.
bool RegisterProduct() noexcept
{
    static std::once_flag once;
    static bool registered = false;
    try
    {
        std::call_once(once, [] {
            corvale::RegisterProductKinds();
            registered = true;
        });
    }
    catch (...)
    {
        return false;
    }
    return registered;
}

} // namespace

extern "C" {

// Called by the host after loading the module, before anything else; answers whether the
// module is ready.
__attribute__((visibility("default"))) bool ModuleEntry(void* sharedLibraryHandle)
{
    (void)sharedLibraryHandle;
    return RegisterProduct();
}

// Called by the host before it unloads the module.
__attribute__((visibility("default"))) bool ModuleExit()
{
    return true;
}

// The module's factory; the caller owns one reference.
__attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory()
{
    // Hosts that skip ModuleEntry still get the product.
    if (!RegisterProduct())
        return nullptr;
    return corvale::YVST3GetPluginFactory();
}

__attribute__((visibility("default"))) bool InitDll()
{
    return corvale::YVST3ModuleCall();
}

__attribute__((visibility("default"))) bool ExitDll()
{
    return corvale::YVST3ModuleCall();
}

} // extern "C"
