#include "product/YProductEditorWindow.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "gui/composition/YGuiComposition.h"
#include "gui/graphs/generators/YSymbolMasks.h"
#include "gui/plugin/YSkinEditor.h"
#include "gui/styles/YStyle.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "gui/windows/YX11WindowSystem.h"
#include "io/xml/YXMLNode.h"
#include "product/YProductImages.h"
#include "product/YProductPlugin.h"

#include <memory>

namespace corvale
{

namespace
{

// The process's GUI module and how many holders it has; GUI thread.
struct YProductGUI
{
    YWindowsModule* module = nullptr;
    int32_t holders = 0;
};

YProductGUI& ProductGUI()
{
    static YProductGUI gui;
    return gui;
}

// Gives the hub the X11 window service when a display can be opened; without one the GUI
// starts on the hub's headless service, so that the plug-in still builds its editor off screen.
void InstallX11WindowSystem()
{
    YWindows* windows = YWindows::Get();
    if (windows == nullptr || windows->GetNativeWindowSystem() != nullptr)
        return;
    try
    {
        windows->EnsureNativeWindowSystem(new YX11WindowSystem);
    }
    catch (const YException&)
    {
        // No display: the hub forgot the service.
    }
}

} // namespace

YWindowsModule& StartProductGUI(const YPluginDefinition& definition)
{
    YProductGUI& gui = ProductGUI();
    if (gui.module != nullptr)
    {
        ++gui.holders;
        return *gui.module;
    }
    static const char* const kColors[4] = {"color0", "color1", "color2", "color3"};
    static const YHashedName kMainColors[4] = {"MainColor0", "MainColor1", "MainColor2", "MainColor3"};
    YXMLNode styleSettings("D");
    for (int32_t i = 0; i < 4; ++i)
        if (const YVariant* color = definition.FindAttribute(kColors[i]))
            styleSettings.SetAttribute(kMainColors[i], YVariant(color->GetString()));
    auto module = std::make_unique<YWindowsModule>();
    // Every hook of the GUI's rooms, then the style's standard icons (menu marks, caption-bar
    // buttons) and cursor pictures.
    InstallGuiComposition();
    RegisterBuiltInStdImages();
    InstallX11WindowSystem();
    module->StartGUI(&styleSettings, nullptr, nullptr);
    gui.module = module.release();
    gui.holders = 1;
    return *gui.module;
}

void ReleaseProductGUI() noexcept
{
    YProductGUI& gui = ProductGUI();
    if (gui.holders <= 0 || --gui.holders > 0)
        return;
    YWindowsModule* module = gui.module;
    gui.module = nullptr;
    GuardedCall("ReleaseProductGUI", [module] { delete module; });
}

YProductGUIHold::~YProductGUIHold()
{
    if (holds)
        ReleaseProductGUI();
}

void YProductGUIHold::TakeGUI(const YPluginDefinition& definition)
{
    if (holds)
        return;
    StartProductGUI(definition);
    holds = true;
}

YPluginEditorWindow* CreateProductEditorWindow(YProductPlugin& plugin, const YString& name)
{
    YWindowsModule* module = ProductGUI().module;
    if (module == nullptr || module->GetRootControl() == nullptr)
        return nullptr;
    RegisterProductImages();
    RegisterBuiltInSymbolMasks();
    auto editor = std::make_unique<YSkinEditor>(module->GetRootControl(), name, &plugin, &plugin.GetDefinition());
    editor->Build(nullptr);
    return editor.release();
}

} // namespace corvale
