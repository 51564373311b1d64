#include "product/YProductStartup.h"

#include "hosts/YPluginDispatch.h"
#include "modulators/YLFO.h"
#include "modules/YLumbrookPlugin.h"
#include "modules/YProcessorModules.h"
#include "product/YProductEditorWindow.h"
#include "product/YProductPlugin.h"
#include "plugin/YPluginEditorWindow.h"

namespace corvale
{

void RegisterProductKinds()
{
    RegisterProcessorModules();
    RegisterReverbModule();
    RegisterModulators();
    SetProductPluginFactory(&CreateCorvalePlugin);
    SetPluginEditorWindowFactory(&CreateProductEditorWindow);
}

} // namespace corvale
