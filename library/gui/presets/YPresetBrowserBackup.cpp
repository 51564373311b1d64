#include "gui/presets/YPresetBrowser.h"

namespace corvale
{

// Backup and restore of the presets of every product (the window's "Backup" and "Restore" items).

void YPresetBrowser::OnBackupPresets() {}

void YPresetBrowser::OnRestorePresets() {}

} // namespace corvale
