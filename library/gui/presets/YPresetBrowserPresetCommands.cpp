#include "gui/presets/YPresetBrowser.h"

#include "core/containers/YArray.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/presets/YPresetList.h"
#include "gui/standard/lists/YPresetNode.h"
#include "io/xml/YXMLNode.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "presets/YPresetIndexEdits.h"
#include "presets/YPresetTarget.h"

namespace corvale
{

// The commands of the preset row and of the information field's "Edit" item. Each runs its body
// through RunCommand, writes the index once through SaveIndex and refreshes; Add and Replace make
// the preset current and close the window with result 2.

namespace
{

constexpr YHashedName kCommandPresetName = YHashedName::Constant("name");
constexpr YHashedName kCommandPresetInfo = YHashedName::Constant("info");
// The browser's modal result after Add and Replace.
constexpr int32_t kPresetStoredResult = 2;

// The list's item count (0 without a model): the index the target is told when it stores.
int32_t ListedPresetCount(const YPresetList* list)
{
    const YItemPointerList<YTextListItem>* entries = list != nullptr ? list->GetEntries() : nullptr;
    return entries != nullptr ? entries->GetCount() : 0;
}

// Asks the replace or delete question about the preset; true for "Yes" (the default button).
bool AskAboutPreset(YPresetBrowser& browser, const char* action, const YXMLNode& preset)
{
    YSharedCaption question;
    question.Edit().SetMarkup(MakePresetQuestion(action, preset, browser.namedPresets));
    return AskQuestion(&browser, question, true, YString());
}

} // namespace

void YPresetBrowser::OnAddPreset()
{
    RunCommand([this] {
        YPresetNode* folder = GetCurrentFolder();
        YPresetTarget* target = manager->GetTarget();
        if (folder == nullptr || folder->element == nullptr || target == nullptr)
            return;
        YString proposed;
        if (const YXMLNode* selected = GetSelectedPreset())
            proposed = selected->GetAttributeString(kCommandPresetName, YString());
        YXMLNode* preset = StoreNewPreset(*folder->element, *target, ListedPresetCount(presetList),
                                          static_cast<YControl*>(this), proposed);
        if (preset == nullptr)
            return;
        SaveIndex();
        RememberCurrentPreset(*preset);
        CloseWindow(kPresetStoredResult);
    });
}

void YPresetBrowser::OnRenamePreset()
{
    RunCommand([this] {
        YXMLNode* preset = GetSelectedPreset();
        if (preset == nullptr)
            return;
        YString name = preset->GetAttributeString(kCommandPresetName, YString());
        YString information = preset->GetAttributeString(kCommandPresetInfo, YString());
        if (!ShowNameDialogWithInfo(this, YString(kLiteral, "Rename preset"), name,
                                    YSharedCaption("Information", uint8_t(0)), information,
                                    YNamedEntry::kPreset, YString()))
            return;
        RenamePresetElement(*preset, name, information);
        SaveIndex();
        Actualise();
    });
}

void YPresetBrowser::OnReplacePreset()
{
    RunCommand([this] {
        YXMLNode* preset = GetSelectedPreset();
        YPresetTarget* target = manager->GetTarget();
        if (preset == nullptr || target == nullptr || !AskAboutPreset(*this, "replace", *preset))
            return;
        ReplacePresetSettings(*preset, *target, ListedPresetCount(presetList), static_cast<YControl*>(this),
                              namedPresets);
        SaveIndex();
        RememberCurrentPreset(*preset);
        CloseWindow(kPresetStoredResult);
    });
}

void YPresetBrowser::OnDeletePreset()
{
    RunCommand([this] {
        YXMLNode* preset = GetSelectedPreset();
        if (GetCurrentFolder() == nullptr || preset == nullptr || !AskAboutPreset(*this, "delete", *preset))
            return;
        YItemPointerList<YTextListItem>* entries = presetList->GetEntries();
        int32_t row = -1;
        for (int32_t i = 0; entries != nullptr && i < entries->GetCount() && row < 0; ++i)
            if (presetList->GetPresetAt(i) == preset)
                row = i;
        // The preset may lie in a sub-folder of the listed one (a deep or searched listing).
        DestroyIndexElement(*preset);
        SaveIndex();
        if (row < 0)
            detail::ThrowIndexOutOfRange();
        entries->RemoveAt(row);
        Actualise();
    });
}

void YPresetBrowser::OnEditInformation()
{
    RunCommand([this] {
        YXMLNode* preset = GetSelectedPreset();
        if (preset == nullptr)
            return;
        YString information = preset->GetAttributeString(kCommandPresetInfo, YString());
        if (!ShowMultiLineEditDialog(this, YString(kLiteral, "Edit preset information"), information, true, nullptr, false))
            return;
        preset->SetAttribute(kCommandPresetInfo, YVariant(information));
        SaveIndex();
        Actualise();
    });
}

} // namespace corvale
