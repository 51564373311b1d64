#pragma once

#include "core/strings/YString.h"
#include "plugin/modular/YModuleType.h"
#include "processors/YProcessorModule.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// The factory of a module kind: builds the module from the host's creation record and, for the
// single-band kinds, marks it embedded before it is initialised. A constructor that fails frees
// what it built and passes the exception on.
template <typename Module, bool kEmbedded>
YAudioPlugin* CreateProcessorModule(const YPluginCreateInfo& record)
{
    std::unique_ptr<YAudioPlugin> module = std::make_unique<Module>(record);
    if (kEmbedded)
        YProcessorModule::SetEmbedded(*module, true);
    return module.release();
}

// One kind of this library in the process-wide factory table: the kind id the modular host's
// registry knows it by, its factory and whether the factory marks the module embedded.
struct YProcessorModuleKind
{
    const char* kindId;
    YModuleFactory factory;
    bool embedded;
};

// The kinds of this library, in registry order.
const YProcessorModuleKind* GetProcessorModuleKinds(int32_t& count) noexcept;

// Enters every kind of this library in the process-wide factory table by its kind id, so that
// the modular host creates them by name. The product's start-up calls it (beside the reverb's
// own registration), and tests; calling it again changes nothing. Any thread.
void RegisterProcessorModules();

} // namespace corvale
