#include "product/YProductEditorWindow.h"

#include "core/YErrorReporting.h"
#include "gui/plugin/YPluginWindow.h"
#include "gui/windows/YWindowsModule.h"
#include "plugin/YAudioPlugin.h"

namespace corvale
{

YPluginEditorWindow* CreateProductEditorWindow(YAudioPlugin& plugin, const YString& name)
{
    // The GUI module of every editor of the process, started by the first one.
    static YWindowsModule* guiModule = nullptr;
    if (guiModule == nullptr)
    {
        auto* module = new YWindowsModule;
        try
        {
            module->StartGUI(nullptr, nullptr, nullptr);
        }
        catch (const YException&)
        {
            delete module;
            return nullptr;
        }
        guiModule = module;
    }
    YControl* root = guiModule->GetRootControl();
    if (root == nullptr)
        return nullptr;
    return new YPluginWindow(root, name, &plugin);
}

} // namespace corvale
