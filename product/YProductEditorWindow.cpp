#include "product/YProductEditorWindow.h"

#include "core/YException.h"
#include "core/YHashedName.h"
#include "gui/graphs/YSymbolMasks.h"
#include "gui/plugin/YSkinEditor.h"
#include "gui/windows/YWindowsModule.h"
#include "io/YXMLNode.h"
#include "product/YProductImages.h"
#include "product/YProductPlugin.h"

#include <memory>

namespace corvale
{

namespace
{

YWindowsModule*& ProductGUIModule()
{
    static YWindowsModule* module = nullptr;
    return module;
}

} // namespace

YWindowsModule& StartProductGUI(const YPluginDefinition& definition)
{
    YWindowsModule*& started = ProductGUIModule();
    if (started != nullptr)
        return *started;
    static const char* const kColors[4] = {"color0", "color1", "color2", "color3"};
    static const YHashedName kMainColors[4] = {"MainColor0", "MainColor1", "MainColor2", "MainColor3"};
    YXMLNode styleSettings("D");
    for (int32_t i = 0; i < 4; ++i)
        if (const YVariant* color = definition.FindAttribute(kColors[i]))
            styleSettings.SetAttribute(kMainColors[i], YVariant(color->GetString()));
    auto module = std::make_unique<YWindowsModule>();
    module->StartGUI(&styleSettings, nullptr, nullptr);
    started = module.release();
    return *started;
}

YPluginEditorWindow* CreateProductEditorWindow(YProductPlugin& plugin, const YString& name)
{
    YWindowsModule* module = ProductGUIModule();
    if (module == nullptr || module->GetRootControl() == nullptr)
        return nullptr;
    RegisterProductImages();
    RegisterBuiltInSymbolMasks();
    auto editor = std::make_unique<YSkinEditor>(module->GetRootControl(), name, &plugin, &plugin.GetDefinition());
    editor->Build(nullptr);
    return editor.release();
}

} // namespace corvale
