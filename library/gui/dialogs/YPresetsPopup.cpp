#include "gui/dialogs/YPresetsPopup.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YListItem.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/standard/lists/YListBox.h"
#include "gui/windows/YX11WindowSystem.h"
#include "gui/controls/YPopupWindow.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/files/YPath.h"
#include "plugin/configuration/YPluginDefinition.h"

namespace corvale
{

namespace
{

constexpr uint8_t kPopupTextAlignment = 24;

// The ID in capitals (letters a to z raised), for the title.
YString UpperAscii(const YString& text)
{
    YString result;
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const char16_t c = text.GetAt(i);
        result.Append(c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c);
    }
    return result;
}

// A list box of text items whose values are their positions.
void FillList(YListBox* list, const YStringArray& texts, bool withRoot)
{
    auto* items = new YOwnedItemList();
    if (withRoot)
        items->Add(new YCheckTextItem(YString("Root"), 0));
    for (int32_t i = 0; i < texts.Count(); ++i)
        items->Add(new YCheckTextItem(texts[i], items->GetCount()));
    list->SetModel(items, true);
    list->Actualise();
}

// The index of the text among the names (whole text, ignoring case and accents), or -1.
int32_t FindName(const YStringArray& names, const YString& text)
{
    for (int32_t i = 0; i < names.Count(); ++i)
        if (CompareNoCase(names[i].GetRef(), text.GetRef()) == 0)
            return i;
    return -1;
}

// The question about a preset, "No" the default.
bool AskAboutPreset(YControl* owner, const char* question, const YString& name)
{
    return AskQuestion(owner, YSharedCaption(YFormatter(question).AddString(name), kPopupTextAlignment), false,
                       YString());
}

YButton* AddCommand(YControl* parent, YLayout* row, const char* caption, YPresetsPopup* popup,
                    void (YPresetsPopup::*command)())
{
    auto* button = new YButton(parent, YString(caption), YSharedCaption(caption, kPopupTextAlignment));
    button->onClick.Subscribe(popup, [popup, command](const YButtonValuePayload&) { (popup->*command)(); });
    row->Add(button);
    return button;
}

} // namespace

YPresetsPopup::YPresetsPopup(YControl* box, YAudioPlugin& plugin, YPluginDefinition& definition, const YString& id)
    : YControl(YPopupWindow::GetPopupParent(box), YString(kLiteral, "PresetsPopup")),
      plugin(plugin), definition(definition), id(id)
{
    YString title(kLiteral, "Presets");
    if (!id.IsEmpty())
    {
        title.Append(" for ");
        title.Append(UpperAscii(id).GetRef());
    }
    YControl* owner = box != nullptr ? box->GetWindow() : nullptr;
    InitTopLevelWindow(owner, title, 1, YPoint{}, YSize{1, 1}, false);
    // At least 300 by 300 (scaled by the style): the size pass computes the window's minimal
    // size from its content and would overwrite one set directly, leaving the lists two rows high.
    minimalClientSize = YSize{300, 300};
    presetFolder = definition.GetPresetFolder(plugin, id, false);
    foldersShown = GetPresetFoldersOption(definition) != 0;

    if (foldersShown)
    {
        folderList = new YListBox(this, YString(kLiteral, "Folders"));
        folderList->wholeRows = true;
        folderList->onSelect.Subscribe(this, [this](const YControlNotifyPayload&) { OnFolderSelected(); });
        AddCommand(folderList, new YSideLayout(folderList, 3), "New", this, &YPresetsPopup::OnNewFolder);
    }
    presetList = new YListBox(this, YString(kLiteral, "Presets"));
    // However tall the window, the lists end on a whole row.
    presetList->wholeRows = true;
    presetList->onActivate.Subscribe(this, [this](const YControlNotifyPayload&) { OnLoad(); });
    YLayout* commands = new YSideLayout(presetList, 3);
    AddCommand(presetList, commands, "Load", this, &YPresetsPopup::OnLoad);
    AddCommand(presetList, commands, "New", this, &YPresetsPopup::OnNewPreset);
    AddCommand(presetList, commands, "Replace", this, &YPresetsPopup::OnReplace);
    AddCommand(presetList, commands, "Delete", this, &YPresetsPopup::OnDelete);
    AddCloseButton(*this, YSharedCaption("Close", kPopupTextAlignment));
    if (foldersShown)
    {
        YLayout* lists = new YStackLayout(this, 0);
        lists->Add(folderList);
        lists->Add(presetList);
        FillFolders();
    }
    else
    {
        SetClientControl(this, presetList);
    }
    FillPresets();
}

YPresetsPopup::~YPresetsPopup() = default;

void YPresetsPopup::FillFolders()
{
    if (folderList == nullptr)
        return;
    folderNames.Clear();
    YStringArray found;
    YFile::GetFileList(true, false, presetFolder, presetFolder, false, found);
    for (const YString& name : found)
        if (!name.IsEmpty() && name.GetAt(0) != u'@')
            folderNames.Add(name);
    FillList(folderList, folderNames, true);
    const int32_t current = FindName(folderNames, definition.GetCurrentPresetFolder(id));
    const int32_t selection = current < 0 ? 0 : current + 1;
    if (folderList->GetSelection() == selection)
        OnFolderSelected();
    else
        folderList->SelectItem(selection, true);
}

YString YPresetsPopup::GetSelectedFolder() const
{
    if (folderList == nullptr)
        return YString();
    const int32_t selected = folderList->GetSelection();
    return selected > 0 && selected <= folderNames.Count() ? folderNames[selected - 1] : YString();
}

YString YPresetsPopup::GetSelectedPreset() const
{
    const int32_t selected = presetList->GetSelection();
    return selected >= 0 && selected < presetNames.Count() ? presetNames[selected] : YString();
}

void YPresetsPopup::FillPresets()
{
    presetNames.Clear();
    YFileMask presetFiles;
    presetFiles.AddFilter(YString(kLiteral, "Presets"), YString(kLiteral, "preset"));
    YStringArray found;
    const YString folder = GetSelectedFolder();
    const YString path = folder.IsEmpty() ? presetFolder : CombinePath(presetFolder, folder);
    YFile::GetFileList(false, true, path, path, false, found, &presetFiles);
    for (const YString& file : found)
        presetNames.Add(GetFileNameWithoutExtension(file));
    FillList(presetList, presetNames, false);
    for (int32_t i = 0; i < presetNames.Count(); ++i)
    {
        if (presetNames[i] == definition.GetCurrentPresetName(id))
        {
            presetList->SelectItem(i, true);
            break;
        }
    }
    presetList->Actualise();
}

void YPresetsPopup::OnFolderSelected()
{
    Guarded([this] { FillPresets(); });
}

template <typename Command>
void YPresetsPopup::Guarded(Command command)
{
    try
    {
        command();
    }
    catch (const YException& error)
    {
        ShowErrorMessage(this, YSharedCaption(error.GetMessage(), kPopupTextAlignment));
    }
}

void YPresetsPopup::OnNewFolder()
{
    YString name;
    // A new folder lies directly in the ID folder: a name that could leave it, that shows nothing
    // or that its file system cannot hold keeps the dialog open with what is wrong with it.
    if (!ShowNameDialog(this, YString(kLiteral, "Create new preset folder"), name, YNamedEntry::kPresetFolder,
                        presetFolder))
        return;
    Guarded([&] { YFile::CreatePath(CombinePath(presetFolder, name)); });
    Guarded([this] {
        FillFolders();
        FillPresets();
    });
}

void YPresetsPopup::OnLoad()
{
    if (presetNames.Count() == 0)
        return;
    const YString name = GetSelectedPreset();
    Guarded([&] {
        definition.GetCurrentPresetFolder(id) = GetSelectedFolder();
        definition.GetCurrentPresetName(id) = name;
        definition.LoadPresetFile(plugin, id);
    });
    Guarded([this] { FillPresets(); });
}

void YPresetsPopup::SaveNamedPreset(const YString& name)
{
    Guarded([&] { definition.SavePresetFile(plugin, GetSelectedFolder(), name, id); });
    Guarded([this] { FillPresets(); });
}

void YPresetsPopup::OnNewPreset()
{
    YString name;
    const YString folder = GetSelectedFolder();
    if (!ShowNameDialog(this, YString(kLiteral, "Create new preset"), name, YNamedEntry::kPreset,
                        folder.IsEmpty() ? presetFolder : CombinePath(presetFolder, folder)))
        return;
    // A name that is taken is replaced only when the user agrees.
    if (FindName(presetNames, name) >= 0 && !AskToReplacePreset(this, name))
        return;
    SaveNamedPreset(name);
}

void YPresetsPopup::OnReplace()
{
    if (presetNames.Count() == 0)
        return;
    const YString name = GetSelectedPreset();
    if (!AskToReplacePreset(this, name))
        return;
    SaveNamedPreset(name);
}

void YPresetsPopup::OnDelete()
{
    if (presetNames.Count() == 0)
        return;
    const YString name = GetSelectedPreset();
    if (!AskAboutPreset(this, "Are you sure you want to delete preset '{0}'?", name))
        return;
    Guarded([&] { YFile::Delete(definition.GetPresetFilePath(plugin, GetSelectedFolder(), name, id)); });
    Guarded([this] { FillPresets(); });
}

bool AskToReplacePreset(YControl* owner, const YString& name)
{
    return AskAboutPreset(owner, "Are you sure you want to replace preset '{0}'?", name);
}

void ShowPresetsPopup(std::unique_ptr<YPresetsPopup>& slot, YControl* box, YAudioPlugin& plugin,
                      YPluginDefinition& definition, const YString& id)
{
    try
    {
        if (slot != nullptr && slot->IsShownWithSize())
        {
            // A window the user cannot see (gone behind the host's window) comes to the front;
            // one in plain view closes.
            auto* system = dynamic_cast<YX11WindowSystem*>(YControl::GetWindowSystem());
            if (system != nullptr && system->IsCovered(slot.get()))
            {
                slot->BringToFront();
                return;
            }
            slot->CloseWindow(0);
            slot.reset();
            return;
        }
        if (slot != nullptr)
            slot->CloseWindow(0);
        slot.reset();
        slot = std::make_unique<YPresetsPopup>(box, plugin, definition, id);
        // It opens under the box that opened it: the box's place in its window, moved by the
        // window's place on the screen (where the pointer is on both).
        if (box != nullptr)
        {
            slot->SetFlag(control_flags::kMoveToScreenCenter, false);
            slot->SetFlag(control_flags::kSaveWindowPos, false);
            slot->ComputeSizes();
            const YPoint screen = box->GetScreenCursorPos();
            const YPoint inWindow = box->GetCursorPos();
            slot->MoveWindowOnScreen(YPoint{screen.x - inWindow.x + box->windowOrigin.x,
                                            screen.y - inWindow.y + box->windowOrigin.y + box->size.height});
        }
        slot->ShowWindow();
    }
    catch (const YException& error)
    {
        ShowErrorMessage(box, YSharedCaption(error.GetMessage(), kPopupTextAlignment));
    }
}

} // namespace corvale
