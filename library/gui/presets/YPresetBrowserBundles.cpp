#include "gui/presets/YPresetBrowser.h"

#include "core/strings/YFormatter.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlFlags.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/lists/YPresetNode.h"
#include "io/files/YFileMask.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

// Export and import of preset bundles (the transfer row): a folder with everything below it in one
// ".ypresets" file, read back into the selected folder in place of its contents or beside them.

namespace
{

constexpr uint8_t kBundleCaptionAlignment = 0x18;

// The bundles' file type; export and import share their window's state under one key.
void AddBundleFilter(YFileMask& filters)
{
    filters.AddFilter(YString(kLiteral, "Preset files"), YString(kLiteral, "ypresets"));
}

constexpr const char* kBundleWindowKey = "ExportPresets";

} // namespace

void YPresetBrowser::OnExportFolder()
{
    YPresetNode* folder = GetCurrentFolder();
    if (folder == nullptr || folder->element == nullptr)
        return;
    try
    {
        YFileMask filters;
        AddBundleFilter(filters);
        YFileSelectionWindow window(this, YString(kBundleWindowKey), YFileSelectionWindow::kSaveMode,
                                    YString(kLiteral, "Export a preset directory"), &filters, YString(),
                                    YFileSelector::kStandardFlags);
        window.SetFileName(YString(), true);
        if (window.ShowModal() != 1)
            return;
        YPresetManager::WritePresetBundle(*folder->element, window.GetFullPath());
    }
    catch (const YException& error)
    {
        // The index is not touched by an export: nothing to read again.
        ShowCommandError(error);
    }
}

void YPresetBrowser::OnImportFolder()
{
    YPresetNode* folder = GetCurrentFolder();
    if (folder == nullptr || folder->element == nullptr)
        return;
    RunCommand([&] {
        YFileMask filters;
        AddBundleFilter(filters);
        YFileSelectionWindow window(this, YString(kBundleWindowKey), 0, YString(kLiteral, "Import a preset directory"),
                                    &filters, YString(), YFileSelector::kStandardFlags);
        window.SetFileName(YString(), true);
        YControl* panel = window.GetCustomPanel();
        auto* info = new YEdit(panel, YString(kLiteral, "Info"), YString(), true);
        info->SetMultiline(true);
        info->SetVisibleLineCount(YEdit::kMultilineVisibleLines);
        info->layoutRatio.y = 100;
        info->SetCaption(YString(kLiteral, "Add text to information"), 1);
        info->SetFlag(control_flags::kCollapsable, true);
        info->minimalClientSize.height = 100;
        YControl::SetClientControl(panel, info);
        if (window.ShowModal() != 1)
            return;

        YXMLNode bundle;
        YPresetManager::ReadPresetBundle(window.GetFullPath(), bundle);
        const int32_t choice =
            AskChoice(this,
                      YSharedCaption("Do you want to replace the contents of the selected folder or add the imported "
                                     "presets next to existing presets?",
                                     kBundleCaptionAlignment),
                      YSharedCaption("Add", kBundleCaptionAlignment), YSharedCaption("Replace", kBundleCaptionAlignment),
                      YSharedCaption("Cancel", kBundleCaptionAlignment), 2, YString(kLiteral, "Question"));
        if (choice != 1 && choice != 2)
            return;
        const bool replace = choice == 2;
        YPresetManager::PrefixPresetInformation(bundle, info->GetText());
        const int32_t count = YPresetManager::ImportPresetBundle(*folder->element, bundle, replace);
        // Saved before the count is shown, so that a failed write is never reported as an import.
        SaveIndex();
        RebuildTree();
        ShowInformation(this,
                        YSharedCaption(YFormatter(replace ? "The contents have been replaced with {0} new presets."
                                                          : "{0} new presets have been added.")
                                           .AddInteger(count),
                                       kBundleCaptionAlignment),
                        YString(kLiteral, "Information"));
    });
}

} // namespace corvale
