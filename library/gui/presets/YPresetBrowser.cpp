#include "gui/presets/YPresetBrowser.h"

#include "gui/presets/YPresetList.h"
#include "gui/standard/YPresetManagerControls.h"
#include "gui/standard/YPresetNode.h"

namespace corvale
{

YPresetBrowser::YPresetBrowser(YPresetManager& presetManager, YControl* openingControl)
    : YControl(openingControl, YString(kLiteral, "Presets_") + presetManager.GetTypeName()), manager(&presetManager)
{
}

YPresetBrowser::~YPresetBrowser() = default;

void YPresetBrowser::UpdatePlacement()
{
    YControl::UpdatePlacement();
    Actualise();
}

void YPresetBrowser::Actualise() { YControl::Actualise(); }

void YPresetBrowser::LoadWindowState(YXMLNode& element) { YControl::LoadWindowState(element); }

void YPresetBrowser::RecoverFromFailure(const YException&) {}

void YPresetBrowser::ShowCommandError(const YException&) {}

void YPresetBrowser::SaveIndex()
{
    if (manager->IsActive())
        manager->SaveIndex();
}

YXMLNode* YPresetBrowser::GetSelectedPreset() const { return nullptr; }

YPresetNode* YPresetBrowser::GetCurrentFolder() const { return nullptr; }

void YPresetBrowser::RebuildTree() {}
void YPresetBrowser::ShowPreset(YXMLNode*) {}
void YPresetBrowser::ShowPresetInformation() {}
void YPresetBrowser::RememberCurrentPreset(YXMLNode&) {}
void YPresetBrowser::UpdateFolderCaptions(YPresetNode*, const YSearchFilter*) {}
int32_t YPresetBrowser::AddPresetItems(YXMLNode&, bool, const YSearchFilter*) { return 0; }
void YPresetBrowser::EndWaitCursor() {}
void YPresetBrowser::BeginWaitCursor() {}
void YPresetBrowser::MovePresetToFolder(YPresetNode*) {}
void YPresetBrowser::OnAutoOpen() {}
void YPresetBrowser::OnOpenAll() {}
void YPresetBrowser::OnCloseAll() {}
void YPresetBrowser::OnPresetSelected() {}
void YPresetBrowser::OnLoadPreset() {}
void YPresetBrowser::OnRandomPreset() {}
void YPresetBrowser::OnPreviousPreset() {}
void YPresetBrowser::OnNextPreset() {}
void YPresetBrowser::OnPresetMoved(int32_t, int32_t) {}
void YPresetBrowser::OnToggleFavourite() {}
void YPresetBrowser::OnClearSearch() {}
void YPresetBrowser::OnSubmitPreset() {}
void YPresetBrowser::OnDownloadPresets() {}

void OpenPresetBrowserWindow(YPresetManager&, YControl*, bool) {}

void InstallPresetBrowserOpener() { SetPresetBrowserOpener(&OpenPresetBrowserWindow); }

} // namespace corvale
