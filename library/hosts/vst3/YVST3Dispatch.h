#pragma once

#include "platform/vst3/Vst3Interfaces.h"

namespace corvale
{

// The VST3 entry: creates one instance of the product behind a new YAudioPluginVST3Adapter and
// answers it as the host's first interface pointer (one reference), or null after any failure.
// The context argument is not used. Nothing leaves it. Host creating thread.
platform::vst3::FUnknown* YVST3DispatchCreateInstance(void* context, const char* productName, const char* category);

// The module's plug-in factory with one more reference for the caller: the process's factory while
// a reference to it is held, else a new one listing the product's one class. Any thread.
platform::vst3::IPluginFactory* YVST3GetPluginFactory();

// The bodies of the module's InitDll and ExitDll: nothing to do, answer true.
bool YVST3ModuleCall();

// The class identifier of the product's VST3 class: the 16 bytes of "dFnQpaorCoRvCoRv".
extern const char kVST3ClassId[16];

} // namespace corvale
