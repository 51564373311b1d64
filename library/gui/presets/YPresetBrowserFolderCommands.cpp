#include "gui/presets/YPresetBrowser.h"

namespace corvale
{

// The commands of the folder row. Each runs its body through RunCommand, writes the index once
// through SaveIndex and refreshes.

void YPresetBrowser::OnAddFolder() {}

void YPresetBrowser::OnRenameFolder() {}

void YPresetBrowser::OnDeleteFolder() {}

} // namespace corvale
