#include "gui/presets/YPresetBrowser.h"

namespace corvale
{

// The commands of the preset row and of the information field's "Edit" item. Each runs its body
// through RunCommand, writes the index once through SaveIndex and refreshes.

void YPresetBrowser::OnAddPreset() {}

void YPresetBrowser::OnRenamePreset() {}

void YPresetBrowser::OnReplacePreset() {}

void YPresetBrowser::OnDeletePreset() {}

void YPresetBrowser::OnEditInformation() {}

} // namespace corvale
