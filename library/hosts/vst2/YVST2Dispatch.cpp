/*
 * Creates the VST2 adapter for a host in two steps that must stay paired: a message-thread user is
 * counted first, then the plug-in and its adapter are built, and the count is given back if the
 * building fails. The effect entry asks the host for its version before either step, so a host it
 * turns away leaves nothing to undo.
 */
#include "hosts/vst2/YVST2Dispatch.h"

#include "core/YErrorReporting.h"
#include "hosts/vst2/YAudioPluginVST2Adapter.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YPluginDispatch.h"

namespace corvale
{
namespace
{

// Editor flags 4: the plug-in offers more than two channels per bus.
constexpr uint8_t kMultiChannelOption = 0x02;

} // namespace

YAudioPluginVST2Adapter* YVST2DispatchCreateInstance(const char* productName, const char* category, int32_t uniqueId,
                                                    platform::vst2::HostCallback callback) noexcept
{
    // The message thread runs the GUI tick for the instance from its creation on.
    const bool counted = GuardedCall("VST Plugin main", false, [] {
        YHostMessageThread::AddUser();
        return true;
    });
    // Nothing was counted, so this exit must not call RemoveUser.
    if (!counted)
        return nullptr;
    YAudioPluginVST2Adapter* adapter = GuardedCall<YAudioPluginVST2Adapter*>("VST Plugin main", nullptr, [&] {
        return DispatchCreateInstance(productName, category, "VST Plugin main",
                                      [&](std::unique_ptr<YAudioPlugin> plugin) {
                                          // Only this one bit is cleared: a flag byte of 0x07
                                          // becomes 0x05. It happens before the adapter's
                                          // constructor gets the plug-in.
                                          plugin->options.editorFlags[3] &= uint8_t(~kMultiChannelOption);
                                          return new YAudioPluginVST2Adapter(callback, std::move(plugin), uniqueId);
                                      });
    });
    // With no adapter there is nobody to give the user back later.
    if (adapter == nullptr)
        YHostMessageThread::RemoveUser();
    return adapter;
}

platform::vst2::Effect* CreateVST2Effect(platform::vst2::HostCallback callback, const char* productName,
                                         const char* category, int32_t uniqueId) noexcept
{
    if (callback == nullptr)
        return nullptr;
    const intptr_t version = GuardedCall<intptr_t>("VST Plugin main", 0, [&] {
        return callback(nullptr, platform::vst2::kHostVersion, 0, 0, nullptr, 0.0f);
    });
    if (version == 0)
        return nullptr;
    YAudioPluginVST2Adapter* adapter = YVST2DispatchCreateInstance(productName, category, uniqueId, callback);
    return adapter != nullptr ? adapter->GetEffect() : nullptr;
}

} // namespace corvale
