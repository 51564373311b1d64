#include "product/YProductStartup.h"

#include "hosts/YPluginDispatch.h"
#include "modulators/YLFO.h"
#include "processors/reverb/YLumbrookPlugin.h"
#include "processors/effects/YProcessorModules.h"
#include "product/YProductPlugin.h"
#include "module/YSharedResources.h"

#include <cstdint>

namespace corvale
{

namespace embedded
{
// The product's resource library with the built-in style (generated from library/gui/styles/Neon.xml).
extern const uint8_t kBuiltInResources[];
extern const int64_t kBuiltInResourcesSize;
} // namespace embedded

void RegisterProductKinds()
{
    RegisterProcessorModules();
    RegisterReverbModule();
    RegisterModulators();
    SetProductPluginFactory(&CreateCorvalePlugin);
    YSharedResources::RegisterEmbeddedLibrary(embedded::kBuiltInResources, embedded::kBuiltInResourcesSize);
}

} // namespace corvale
