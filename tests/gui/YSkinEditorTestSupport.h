#pragma once

// The skin editor's tests: a plug-in with a few multiparameters on a temporary data root, a GUI
// module over the scripted window service and a skin editor window over a descriptor parsed from
// XML text, with its pictures in an own image map.

#include "YFakeNativeWindowSystem.h"
#include "YSkinTestSupport.h"
#include "YTestStyle.h"
#include "core/YException.h"
#include "gui/plugin/YSkinEditor.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "io/xml/YXMLNode.h"
#include "plugin/PluginTestSupport.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale::test
{

class YSkinEditorFixture : public testing::Test
{
protected:
    // The data root is named after the test file; the plug-in has that many multiparameters.
    YSkinEditorFixture(const char* sandboxName, int32_t multiParameters) : sandbox(sandboxName)
    {
        YWindows::Get()->EnsureNativeWindowSystem(fake = new YFakeNativeWindowSystem());
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
        plugin.options.multiParameterCount = multiParameters;
        plugin.Initialize();
    }
    ~YSkinEditorFixture() override { delete editor; }

    static std::string Text(const YString& text)
    {
        const std::u16string units = text.ToU16String();
        return std::string(units.begin(), units.end());
    }

    // A new editor (the one before is deleted) over the descriptor text, not yet built.
    YSkinEditor& Open(const std::string& descriptor)
    {
        delete editor;
        definition.root.Clear();
        ParseSkin(definition.root, descriptor);
        editor = new YSkinEditor(&root, YString("SkinTest"), &plugin, &definition);
        editor->windowLook = &style;
        editor->SetFlag(control_flags::kSkipResizeQuery, true);
        editor->SetFlag(control_flags::kAutoSaveState, false);
        editor->SetFlag(control_flags::kMoveToScreenCenter, false);
        editor->SetImageSource(images.Source());
        return *editor;
    }
    YSkinEditor& Build(const std::string& descriptor)
    {
        Open(descriptor).Build(nullptr);
        return *editor;
    }
    // The message of the build's failure, or "no failure".
    std::string BuildFailure(const std::string& descriptor)
    {
        try
        {
            Build(descriptor);
        }
        catch (const YException& error)
        {
            return Text(error.GetMessage());
        }
        return "no failure";
    }

    DataRootSandbox sandbox;
    YWindowsModule module;
    YFakeNativeWindowSystem* fake = nullptr;
    YTestStyle style;
    YControl root;
    TestPlugin plugin;
    YPluginDefinition definition;
    YSkinTestImages images;
    YSkinEditor* editor = nullptr;
};

} // namespace corvale::test
