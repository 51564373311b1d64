#pragma once

#include "platform/vst2/Vst2Interface.h"

#include <cstdint>

namespace corvale
{

class YAudioPluginVST2Adapter;

// The VST2 host's dispatch: the common steps of every host entry, the plug-in's multichannel
// option cleared (every bus gets two channels unless the configuration enables "Surround" or
// "Ambisonics"), and the VST2 adapter around the plug-in, created under the message lock with the
// message thread counting one more user. Answers the adapter, or null after any failure; nothing
// leaves it. The host closes the adapter through the effect record's close call.
YAudioPluginVST2Adapter* YVST2DispatchCreateInstance(const char* productName, const char* category, int32_t uniqueId,
                                                    platform::vst2::HostCallback callback) noexcept;

// The shared object's entry behind "VSTPluginMain": asks the host for its version (a host that
// answers 0 gets no effect and no module is created), then creates the instance and answers its
// effect record, or null.
platform::vst2::Effect* CreateVST2Effect(platform::vst2::HostCallback callback, const char* productName,
                                         const char* category, int32_t uniqueId) noexcept;

} // namespace corvale
