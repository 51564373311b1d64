// The VST2 entry of the shipped plug-in. Hosts look it up as "VSTPluginMain" (older ones as "main"
// or "MAIN"), call it once for every instance with their callback and keep the effect record it
// answers. The product's kinds and plug-in factory are entered on the first call.

#include "core/YErrorReporting.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "product/YProductStartup.h"

namespace
{

namespace vst2 = corvale::platform::vst2;

constexpr const char* kProductName = "Corvale";
constexpr const char* kCategory = "Reverb";
constexpr int32_t kUniqueId = vst2::FourCharCode('C', 'o', 'R', 'v');

} // namespace

// Nothing escapes it (the guarded call and the effect's creation answer failures as a null effect),
// so it says so: its aliases must carry the same attributes as their target.
extern "C" __attribute__((visibility("default"))) vst2::Effect* VSTPluginMain(vst2::HostCallback callback) noexcept
{
    corvale::GuardedCall("VST Plugin main", [] { corvale::RegisterProductKinds(); });
    return corvale::CreateVST2Effect(callback, kProductName, kCategory, kUniqueId);
}

// The same entry under the names older hosts look for.
extern "C" __attribute__((visibility("default"), alias("VSTPluginMain"))) vst2::Effect*
VSTPluginMainAsMain(vst2::HostCallback callback) noexcept __asm__("main");
extern "C" __attribute__((visibility("default"), alias("VSTPluginMain"))) vst2::Effect*
VSTPluginMainAsMAIN(vst2::HostCallback callback) noexcept __asm__("MAIN");
