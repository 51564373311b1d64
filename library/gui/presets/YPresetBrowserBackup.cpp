#include "gui/presets/YPresetBrowser.h"

#include "gui/controls/YControlDialogs.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "io/files/YFileMask.h"

namespace corvale
{

// Backup and restore of the presets of every product (the window's "Backup" and "Restore" items):
// every index file of the data folder packed into one ".presetbackup" file, and merged back from
// one.

namespace
{

constexpr uint8_t kBackupCaptionAlignment = 0x18;
constexpr const char* kBackupWindowKey = "BackupPresets";

void AddBackupFilter(YFileMask& filters)
{
    filters.AddFilter(YString(kLiteral, "Preset backup files"), YString(kLiteral, "presetbackup"));
}

// The wait cursor of the browser while the files are packed or merged.
class YBackupWaitCursor
{
public:
    explicit YBackupWaitCursor(YPresetBrowser& browser) : browser(browser) { browser.BeginWaitCursor(); }
    ~YBackupWaitCursor() { browser.EndWaitCursor(); }
    YBackupWaitCursor(const YBackupWaitCursor&) = delete;
    YBackupWaitCursor& operator=(const YBackupWaitCursor&) = delete;

private:
    YPresetBrowser& browser;
};

} // namespace

void YPresetBrowser::OnBackupPresets()
{
    try
    {
        YFileMask filters;
        AddBackupFilter(filters);
        YFileSelectionWindow window(this, YString(kBackupWindowKey), YFileSelectionWindow::kSaveMode,
                                    YString(kLiteral, "Backup presets for all Quenfold software"), &filters, YString(),
                                    YFileSelector::kStandardFlags);
        if (window.ShowModal() != 1)
            return;
        YStringArray files;
        {
            YBackupWaitCursor wait(*this);
            files = YPresetManager::BackupAllPresets(window.GetFullPath());
        }
        ShowTextDialog(this, YString(kLiteral, "Backup"), YPresetManager::GetBackupReportText(files));
    }
    catch (const YException& error)
    {
        ShowCommandError(error);
    }
}

void YPresetBrowser::OnRestorePresets()
{
    try
    {
        YFileMask filters;
        AddBackupFilter(filters);
        YFileSelectionWindow window(this, YString(kBackupWindowKey), 0,
                                    YString(kLiteral, "Restore presets from backup for all Quenfold software"), &filters,
                                    YString(), YFileSelector::kStandardFlags);
        if (window.ShowModal() != 1)
            return;
        if (!AskQuestion(this,
                         YSharedCaption("Are you sure you want to replace all preset files for every Quenfold software "
                                        "with the contents of the backup?",
                                        kBackupCaptionAlignment),
                         true, YString()))
            return;
        YPresetManager::YRestoreReport report;
        {
            YBackupWaitCursor wait(*this);
            report = YPresetManager::RestoreAllPresets(window.GetFullPath());
        }
        ShowTextDialog(this, YString(kLiteral, "Restore from backup"), report.GetText());
        manager->ReloadIndex();
        RebuildTree();
    }
    catch (const YException& error)
    {
        // A file that is no backup: nothing was restored, the index stays as it is shown.
        ShowCommandError(error);
    }
}

} // namespace corvale
