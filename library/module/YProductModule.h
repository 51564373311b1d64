#pragma once

#include "core/strings/YString.h"

namespace corvale
{

class YModule;

// The product's hook for creating its module: the only creator of modules. The product's static
// initialiser installs its factory when the library is loaded; YModuleGetOrCreate calls it under
// the module-map lock with the product name. The factory returns a newly constructed module of
// the product's kind (whose construction starts the framework) and passes on whatever that
// construction throws.
using YProductModuleFactory = YModule* (*)(const YString& productName);

// Installs the factory and answers the one installed before; null restores the default, which
// creates a plain YModule.
YProductModuleFactory SetProductModuleFactory(YProductModuleFactory factory) noexcept;

// Creates a module for the product with the installed factory.
YModule* CreateProductModule(const YString& productName);

} // namespace corvale
