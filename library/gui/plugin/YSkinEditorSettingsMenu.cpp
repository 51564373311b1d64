// The editor's settings menu: the editor's size, the descriptor's switches and oversampling
// choices, settings on the clipboard, a screenshot, the vendor's pages, the presets folder, the
// version check and the process-wide switches kept in "GPU.xml".

#include "gui/plugin/YSkinEditorSettingsMenu.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "gui/YBitmap.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/dialogs/YSystemFileDialog.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/plugin/YSkinEditor.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "io/files/YFileMask.h"
#include "io/files/YPath.h"
#include "io/files/YShellExecute.h"
#include "io/xml/YXMLNode.h"
#include "module/YGlobalSwitches.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/properties/YRangedProperty.h"

#include <iterator>
#include <vector>

namespace corvale
{

namespace
{

namespace sm = settings_menu;

static_assert(std::size(YSkinEditor::kSizeStepPercents) == size_t(sm::kSizeCount));
// Smaller than 100%, 100% and larger.
constexpr const char* kSettingsMenuSizeIcons[sm::kSizeCount] = {"zoomout", "zoomout", "zoomdefault", "zoomin",
                                                                "zoomin"};
// Captions left-aligned and vertically centred, as the other menus of the editor.
constexpr uint8_t kSettingsMenuCaptionAlignment = 0x18;
// The style's standard bold font ("bold", the second standard font).
constexpr int32_t kSettingsMenuBoldFont = 1;

YString& VendorWebAddressSetting()
{
    static YString address;
    return address;
}

// One entry: the caption beside the named standard icon, answering the value; bold on request.
YListItem& AddSettingsMenuEntry(YPopupMenu& menu, const YString& text, const char* icon, int32_t value,
                                bool bold = false)
{
    YSharedCaption caption(text, kSettingsMenuCaptionAlignment);
    caption.Edit().SetIcon(YStandardNames::FindIcon(YString(icon)));
    if (bold)
        caption.Edit().fontIndex = kSettingsMenuBoldFont;
    auto* item = new YListItem(caption, value);
    menu.GetMenuItems().Add(item);
    return *item;
}

// An entry that opens an address: shown greyed and not choosable while it has none to open.
void AddSettingsMenuAddressEntry(YPopupMenu& menu, const YString& text, const char* icon, int32_t value,
                                 bool hasAddress)
{
    AddSettingsMenuEntry(menu, text, icon, value).SetEnabled(hasAddress);
}

const char* SettingsMenuCheckIcon(bool on) { return on ? "checkboxon" : "checkboxoff"; }

// Whether the plug-in sleeps on silence right now: its own switch on, sleeping allowed, asleep,
// and either on its own or allowed to sleep inside its parent.
bool IsSettingsMenuPluginAsleep(const YAudioPlugin& plugin)
{
    const uint8_t flags5 = plugin.options.editorFlags[4];
    return plugin.sleepOnSilence && (flags5 & YAudioPlugin::kMaySleep) != 0 && plugin.IsSleeping() &&
           ((flags5 & YAudioPlugin::kSleepWithParent) != 0 || plugin.GetParent() == nullptr);
}

// The entries of the descriptor's "menu" children, in document order; the multiparameters of the
// switches go into the list by their entry's index. Answers whether there was any such child. A
// target that is neither "oversampling" nor the number of one of the plug-in's multiparameters
// adds nothing.
bool AddSettingsMenuDescriptorEntries(YPopupMenu& menu, YSkinEditor& editor, std::vector<YMultiParameter*>& switches)
{
    YPluginDefinition& definition = editor.GetDefinition();
    YAudioPlugin* plugin = editor.GetPlugin();
    bool any = false;
    YXMLSubItemIterator children(definition.root, YTextRef("menu"));
    while (children.Next())
    {
        any = true;
        const YString target = children.GetCurrent()->GetAttributeString(YHashedName("target"), YString());
        if (CompareNoCase(target.GetRef(), YTextRef("oversampling")) == 0)
        {
            const int32_t current = definition.oversamplingChoice.Get();
            AddSettingsMenuEntry(menu, YString("Oversampling OFF"), SettingsMenuCheckIcon(current == 0),
                                 sm::kOversamplingFirst);
            for (int32_t option = 1; option <= definition.oversamplingChoice.maximum; ++option)
                AddSettingsMenuEntry(menu, YFormatter("Oversampling {0}x").AddInteger(int64_t(1) << option).GetResult(),
                                     SettingsMenuCheckIcon(current == option), sm::kOversamplingFirst + option);
            continue;
        }
        const int32_t number = property_text::ReadInteger(target);
        if (plugin == nullptr || number < 1 || number > plugin->GetMultiParameterCount())
            continue;
        YMultiParameter* multiParameter = plugin->GetMultiParameter(number - 1);
        AddSettingsMenuEntry(menu, multiParameter->name, SettingsMenuCheckIcon(multiParameter->value.GetSetValue() >= 0.5),
                             sm::kSwitchFirst + int32_t(switches.size()));
        switches.push_back(multiParameter);
    }
    return any;
}

} // namespace

void BuildSkinEditorSettingsMenu(YPopupMenu& menu, YSkinEditor& editor, std::vector<YMultiParameter*>& switches)
{
    if (AddSettingsMenuDescriptorEntries(menu, editor, switches))
        menu.AddSeparator();
    // The menu opens on the size the editor has (none while it shows a size that is no step), so
    // that Return keeps it.
    const int32_t current = editor.GetCurrentSizeStep();
    for (int32_t i = 0; i < sm::kSizeCount; ++i)
    {
        const int32_t percent = YSkinEditor::kSizeStepPercents[i];
        if (percent == current)
            menu.openingIndex = menu.GetMenuItems().GetCount();
        AddSettingsMenuEntry(menu, YFormatter("{0}%").AddInteger(percent).GetResult(), kSettingsMenuSizeIcons[i],
                             sm::kSizeFirst + i, percent == current);
    }
    AddSettingsMenuEntry(menu, YString("Copy settings"), "clipboardcopy", sm::kCopySettings);
    AddSettingsMenuEntry(menu, YString("Paste settings"), "clipboardpaste", sm::kPasteSettings);
    AddSettingsMenuEntry(menu, YString("Save screenshot"), "save", sm::kScreenshot);
    menu.AddSeparator();
    // The vendor's pages open below its web address; the documentation and the support address
    // come from the product's descriptor.
    const bool hasVendorPages = YShellExecute::IsWebAddress(GetVendorWebAddress());
    AddSettingsMenuAddressEntry(menu, YString("WWW"), "www", sm::kWebsite, hasVendorPages);
    AddSettingsMenuAddressEntry(menu, YString("Documentation"), "help", sm::kDocumentation,
                                YShellExecute::IsWebAddress(editor.GetHelpPageAddress()));
    AddSettingsMenuAddressEntry(menu, YString("Contact support"), "mail", sm::kContactSupport,
                                !editor.GetSupportAddress().IsEmpty());
    AddSettingsMenuEntry(menu, YString("Open presets folder"), "directory", sm::kPresetsFolder);
    AddSettingsMenuAddressEntry(menu, YString("Version: ") + YString(kProductVersionText), "www", sm::kVersionCheck,
                                hasVendorPages);
    menu.AddSeparator();

    const YGPUSettings& settings = GetGPUSettings();
    AddSettingsMenuEntry(menu, YString("GPU acceleration"), SettingsMenuCheckIcon(settings.enableOpenGL.load() != 0),
                         sm::kGPUAcceleration);
    YAudioPlugin* plugin = editor.GetPlugin();
    if (plugin != nullptr && (plugin->options.editorFlags[4] & YAudioPlugin::kMaySleep) != 0)
    {
        const bool sleepOn = GetPluginSleepOnSilence().load();
        AddSettingsMenuEntry(menu, YString("Intelligent sleep on silence"), SettingsMenuCheckIcon(sleepOn),
                             sm::kSleepOnSilence);
        if (sleepOn)
            AddSettingsMenuEntry(menu,
                                 YString("Current status: ") + YString(IsSettingsMenuPluginAsleep(*plugin) ? "Disabled" : "Active"),
                                 "signal", sm::kSleepStatus);
    }
    AddSettingsMenuEntry(menu, YString("Tablet mode"), SettingsMenuCheckIcon(settings.tabletMode.load()),
                         sm::kTabletMode);
}

namespace
{


// A page below the vendor's address: the plug-in's name and any further text percent-encoded,
// so that neither can change the address. Nothing opens while the vendor's address is empty.
void OpenVendorPage(YSkinEditor& editor, const char* pathTemplate)
{
    const YString& address = GetVendorWebAddress();
    if (address.IsEmpty())
        return;
    const YString name = editor.GetPlugin() != nullptr ? editor.GetPlugin()->GetName() : YString();
    YShellExecute::ExecuteWWW(YFormatter(pathTemplate)
                                  .AddString(address)
                                  .AddString(YShellExecute::PercentEncode(name))
                                  .AddString(YShellExecute::PercentEncode(YString(kProductVersionText)))
                                  .GetResult());
}

void SaveEditorScreenshot(YSkinEditor& editor)
{
    YBitmap bitmap;
    TakeEditorScreenshot(editor, bitmap);
    YFileMask filters;
    filters.AddFilter(YString("PNG files"), YString("png"));
    YString path;
    ShowSystemFileDialog(path, &editor, 1, YString("Save screenshot"), &filters);
    if (path.IsEmpty())
        return;
    if (GetFileExtension(path).IsEmpty())
        path.Append(".png");
    bitmap.SavePNG(path);
}

// On becomes off and off on; "Enable" goes from any non-zero value to 0 and from 0 to 2 (on as
// the user chose it). The file is written at once.
void ToggleSettingsMenuGlobalSwitch(int32_t value)
{
    YGPUSettings& settings = GetGPUSettings();
    if (value == sm::kGPUAcceleration)
        settings.enableOpenGL.store(settings.enableOpenGL.load() != 0 ? 0 : 2);
    else if (value == sm::kSleepOnSilence)
        GetPluginSleepOnSilence().store(!GetPluginSleepOnSilence().load());
    else
        settings.tabletMode.store(!settings.tabletMode.load());
    if (YWindows* windows = YWindows::Get())
        windows->SaveGPUSettings();
    else
        SaveGPUSettings();
}

// A switch entry flips its multiparameter at 0.5, as a switch element does, and announces the
// value so that its controls, links and the host follow.
void ToggleSettingsMenuSwitch(YMultiParameter& multiParameter)
{
    multiParameter.WriteValueFromEditor(multiParameter.value.GetSetValue() < 0.5 ? 1.0 : 0.0);
    multiParameter.value.NotifyValueChanged(true, false, true);
}

void PerformSettingsMenuChoice(YSkinEditor& editor, int32_t value, const std::vector<YMultiParameter*>& switches)
{
    YAudioPlugin* plugin = editor.GetPlugin();
    if (value >= sm::kOversamplingFirst)
    {
        editor.GetDefinition().oversamplingChoice.Write(value - sm::kOversamplingFirst);
        editor.OnOversamplingChanged();
    }
    else if (value >= sm::kSwitchFirst)
    {
        const size_t index = size_t(value - sm::kSwitchFirst);
        if (index < switches.size())
            ToggleSettingsMenuSwitch(*switches[index]);
    }
    else if (value >= sm::kSizeFirst && value < sm::kSizeFirst + sm::kSizeCount)
        editor.SetChosenSize(editor.GetSizeStep(YSkinEditor::kSizeStepPercents[value - sm::kSizeFirst]));
    else if (value == sm::kWebsite)
        OpenVendorPage(editor, "{0}/{1}/");
    else if (value == sm::kVersionCheck)
        OpenVendorPage(editor, "{0}/{1}/version-check?v={2}");
    else if (value == sm::kDocumentation)
        editor.OpenHelpPage();
    else if (value == sm::kContactSupport)
        editor.ContactSupport();
    else if (value == sm::kPresetsFolder)
    {
        if (plugin != nullptr)
            YShellExecute::Execute(editor.GetDefinition().GetPresetFolder(*plugin, YString(), false), nullptr, YString(),
                                   false, true);
    }
    else if (value == sm::kScreenshot)
        SaveEditorScreenshot(editor);
    else if (value == sm::kCopySettings)
        editor.CopySettingsToClipboard();
    else if (value == sm::kPasteSettings)
        editor.PasteSettingsFromClipboard();
    else if (value == sm::kGPUAcceleration || value == sm::kSleepOnSilence || value == sm::kTabletMode)
        ToggleSettingsMenuGlobalSwitch(value);
}

} // namespace

const YString& GetVendorWebAddress() noexcept { return VendorWebAddressSetting(); }

void SetVendorWebAddress(const YString& address) { VendorWebAddressSetting() = address; }

void RunSkinEditorSettingsMenu(YSkinEditor& editor)
{
    if (GetDialogParent(&editor) == nullptr)
        return;
    try
    {
        YPopupMenu menu(&editor, YString());
        std::vector<YMultiParameter*> switches;
        BuildSkinEditorSettingsMenu(menu, editor, switches);
        menu.Actualise();
        if (menu.ShowModal(editor.GetCursorPos()) != 1 || menu.chosenValue < 0)
            return;
        PerformSettingsMenuChoice(editor, int32_t(menu.chosenValue), switches);
    }
    catch (const YException& exception)
    {
        ShowErrorMessage(&editor, YSharedCaption(exception.GetMessage(), kSettingsMenuCaptionAlignment));
    }
}

} // namespace corvale
