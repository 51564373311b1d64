#pragma once

#include "core/YErrorReporting.h"
#include "core/strings/YString.h"
#include "core/threads/YScopedLock.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YParameterOwner.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace corvale
{

class YModule;

// How a host entry gets a plug-in object: the product installs its factory when the library is
// loaded (as it installs its module factory), so that the host adapters need not know the
// product's class. The factory constructs the product's plug-in from the creation record without
// initialising it, and passes on what the construction throws.
using YProductPluginFactory = YAudioPlugin* (*)(const YPluginCreateInfo& record);

// Installs the factory and answers the one installed before; null removes it.
YProductPluginFactory SetProductPluginFactory(YProductPluginFactory factory) noexcept;
YProductPluginFactory GetProductPluginFactory() noexcept;

// Constructs the product's plug-in with the installed factory. A YException from it (or a
// missing factory) is shown as "Could not create plugin {0}.\n\nError: {1}" with the record's
// product name and rethrown; any other exception passes through unchanged.
YAudioPlugin* CreateProductPlugin(const YPluginCreateInfo& record);

// The common steps of every host's dispatch: the message lock (YHostMessageThread) held for the
// scope, so that no GUI tick runs beside the plug-in's construction, initialisation and first
// set-up (which post events of the plug-in that the tick runs) or beside its destruction when the
// dispatch fails; the product name and category widened byte by byte to framework strings, the
// product's module found or created and held by a reference of the dispatch's own until the
// adapter has attached the plug-in (and taken its reference), and the creation record. The
// destructor gives the dispatch's reference back, then the lock. Host creating thread.
class YDispatchScope
{
public:
    YDispatchScope(const char* productName, const char* category);
    ~YDispatchScope();
    YDispatchScope(const YDispatchScope&) = delete;
    YDispatchScope& operator=(const YDispatchScope&) = delete;

    const YPluginCreateInfo& GetRecord() const noexcept { return record; }
    YModule* GetModule() const noexcept { return module; }

private:
    // First: taken before the module is looked up and given back after its reference.
    YScopedLock messageHold;
    YModule* module = nullptr;
    YPluginCreateInfo record;
};

// One host's dispatch: the common steps, the product factory, then makeAdapter, which receives
// the plug-in and owns it from then on (an adapter constructor that throws before it attached the
// plug-in lets the pointer delete it). Answers the adapter, or null after any failure: a
// YException ends the dispatch without a further message (the factory showed it), any other
// exception is logged as "SYSTEM EXCEPTION! " followed by logName. Nothing leaves it.
template <typename MakeAdapter>
auto DispatchCreateInstance(const char* productName, const char* category, const char* logName,
                            MakeAdapter&& makeAdapter) noexcept
    -> decltype(makeAdapter(std::declval<std::unique_ptr<YAudioPlugin>>()))
{
    using Result = decltype(makeAdapter(std::declval<std::unique_ptr<YAudioPlugin>>()));
    static_assert(std::is_pointer_v<Result>, "an adapter is handed out as a pointer");
    return GuardedCall<Result>(logName, nullptr, [&]() -> Result {
        if (productName == nullptr || category == nullptr)
            return nullptr;
        YDispatchScope scope(productName, category);
        std::unique_ptr<YAudioPlugin> plugin(CreateProductPlugin(scope.GetRecord()));
        if (plugin == nullptr)
            return nullptr;
        return makeAdapter(std::move(plugin));
    });
}

} // namespace corvale
