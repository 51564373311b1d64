#include "module/YProductModule.h"

#include "core/YException.h"
#include "module/YModule.h"

#include <atomic>

namespace corvale
{
namespace
{

// Constant-initialised, so the product's static initialiser may install its factory whatever the
// order of initialisation between files.
std::atomic<YProductModuleFactory> installedFactory{nullptr};

} // namespace

YProductModuleFactory SetProductModuleFactory(YProductModuleFactory factory) noexcept
{
    return installedFactory.exchange(factory);
}

YModule* CreateProductModule(const YString& productName)
{
    const YProductModuleFactory factory = installedFactory.load();
    if (factory == nullptr)
        return new YModule();
    YModule* module = factory(productName);
    if (module == nullptr)
        throw YException(YString::Literal("Could not create the product's module."), kErrorNotInitialized);
    return module;
}

} // namespace corvale
