#include "product/YProductStartup.h"

#include "hosts/YPluginDispatch.h"
#include "modulators/YLFO.h"
#include "modules/YLumbrookPlugin.h"
#include "modules/YProcessorModules.h"
#include "product/YProductPlugin.h"

namespace corvale
{

void RegisterProductKinds()
{
    RegisterProcessorModules();
    RegisterReverbModule();
    RegisterModulators();
    SetProductPluginFactory(&CreateCorvalePlugin);
}

} // namespace corvale
