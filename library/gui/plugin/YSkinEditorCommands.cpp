// The commands behind the skin's named elements. Each runs on the GUI thread from its element's
// event; the plug-in operations it calls take the locks they need.

#include "gui/plugin/YSkinEditor.h"

#include "core/YException.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControlDialogs.h"
#include "io/files/YShellExecute.h"
#include "module/YEvent.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "plugin/multiparameters/YMultiParameter.h"

#include <algorithm>

namespace corvale
{

namespace
{

constexpr uint8_t kCtrlKey = 0x10;
constexpr uint8_t kAltKey = 0x20;
// The error box of a failed copy or settings file, its text centred.
constexpr uint8_t kCommandErrorAlignment = 0x18;

// The vendor's support address when the descriptor names none: set per deployment, empty here,
// so that the support command then opens nothing.
constexpr const char* kVendorSupportAddress = "";

YString ReadDescriptorText(const YPluginDefinition& definition, const char* name, const YString& absent)
{
    return definition.root.GetAttributeString(YHashedName(name), absent);
}

// The preset ID index a preset arrow keeps as its tag 0; -1 when it has none.
int32_t PresetArrowIDIndex(const YControl* element)
{
    return element != nullptr ? int32_t(element->GetAttached().GetValue(0, -1)) : -1;
}

} // namespace

void YSkinEditor::SwitchAB()
{
    if (GetPlugin() != nullptr)
        definition->SwitchAB(*GetPlugin());
}

void YSkinEditor::CopyABOrSettingsFile()
{
    if (GetPlugin() == nullptr)
        return;
    const int32_t keys = GetKeyState();
    try
    {
        if ((keys & kCtrlKey) != 0)
            SaveSettingsFile();
        else if ((keys & kAltKey) != 0)
            LoadSettingsFile();
        else
            definition->CopyAB(*GetPlugin());
    }
    catch (const YException& exception)
    {
        ShowErrorMessage(this, YSharedCaption(exception.GetMessage(), kCommandErrorAlignment));
    }
}

void YSkinEditor::Undo()
{
    if (GetPlugin() != nullptr)
        GetPlugin()->Undo();
}

void YSkinEditor::Redo()
{
    if (GetPlugin() != nullptr)
        GetPlugin()->Redo();
}

void YSkinEditor::OpenWebsite() { YShellExecute::ExecuteWWW(ReadDescriptorText(*definition, "www", YString())); }

YString YSkinEditor::GetHelpPageAddress() const
{
    const YString website = ReadDescriptorText(*definition, "www", YString());
    return ReadDescriptorText(*definition, "wwwhelp", website);
}

YString YSkinEditor::GetSupportAddress() const
{
    return ReadDescriptorText(*definition, "email", YString::Literal(kVendorSupportAddress));
}

void YSkinEditor::OpenHelpPage() { YShellExecute::ExecuteWWW(GetHelpPageAddress()); }

void YSkinEditor::ContactSupport()
{
    const YString address = GetSupportAddress();
    if (address.IsEmpty())
        return;
    YShellExecute::ExecuteMail(address, GetPlugin() != nullptr ? GetPlugin()->GetName() : YString());
}

void YSkinEditor::OnRandom()
{
    if (GetPlugin() != nullptr)
        definition->RandomizeMultiParameters(*GetPlugin(), YString(), (GetKeyState() & kCtrlKey) != 0);
}

void YSkinEditor::OnPresetPrevious(YControl* element)
{
    if (GetPlugin() != nullptr)
        definition->StepPreset(*GetPlugin(), -1, PresetArrowIDIndex(element));
}

void YSkinEditor::OnPresetNext(YControl* element)
{
    if (GetPlugin() != nullptr)
        definition->StepPreset(*GetPlugin(), 1, PresetArrowIDIndex(element));
}

void YSkinEditor::OnPanic()
{
    if (GetPlugin() != nullptr)
        GetPlugin()->Restart();
}

void YSkinEditor::OnBypassChanged(YAudioPlugin& plugin)
{
    if (plugin.GetInterface() != nullptr)
        plugin.GetInterface()->SendBypassAutomation();
}

void YSkinEditor::OnOversamplingChanged()
{
    if (GetPlugin() == nullptr)
        return;
    GetPlugin()->SetOversamplingFactor(1 << std::clamp(definition->oversamplingChoice.Get(), 0, 30));
    GetPlugin()->ApplySetupChange();
}

void YSkinEditor::OnGUIChanged()
{
    // The rebuild deletes the element whose event is running: it waits for the GUI timer.
    rebuildEvent.ExecuteLater(&GetGlobalEventQueue(), YRebuildPayload{nullptr, this});
}

void YSkinEditor::OnTitleEnableSwitch(YAudioPlugin& plugin)
{
    // Each multiparameter enables and shows its controls from its own switches, in order.
    for (int32_t i = 0; i < plugin.GetMultiParameterCount(); ++i)
        plugin.GetMultiParameter(i)->UpdateControls();
    plugin.RelayoutEditor();
}

} // namespace corvale
