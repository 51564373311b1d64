#include "gui/presets/YPresetBrowser.h"

namespace corvale
{

// Export and import of preset bundles (the transfer row).

void YPresetBrowser::OnExportFolder() {}

void YPresetBrowser::OnImportFolder() {}

} // namespace corvale
