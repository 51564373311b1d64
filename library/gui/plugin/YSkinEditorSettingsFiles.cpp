// Settings files and the settings text on the clipboard.

#include "gui/plugin/YSkinEditor.h"

namespace corvale
{

void YSkinEditor::SaveSettingsFile() {}
void YSkinEditor::LoadSettingsFile() {}
void YSkinEditor::CopySettingsToClipboard() {}
void YSkinEditor::PasteSettingsFromClipboard() {}

} // namespace corvale
