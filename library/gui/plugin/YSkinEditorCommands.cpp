// The commands behind the skin's named elements.

#include "gui/plugin/YSkinEditor.h"

namespace corvale
{

void YSkinEditor::SwitchAB() {}
void YSkinEditor::CopyABOrSettingsFile() {}
void YSkinEditor::Undo() {}
void YSkinEditor::Redo() {}
void YSkinEditor::OpenWebsite() {}
void YSkinEditor::OpenHelpPage() {}
void YSkinEditor::ContactSupport() {}
void YSkinEditor::OnRandom() {}
void YSkinEditor::OnPresetPrevious(YControl* element) { (void)element; }
void YSkinEditor::OnPresetNext(YControl* element) { (void)element; }
void YSkinEditor::OnPanic() {}
void YSkinEditor::OnBypassChanged(YAudioPlugin& plugin) { (void)plugin; }
void YSkinEditor::OnOversamplingChanged() {}
void YSkinEditor::OnGUIChanged() {}
void YSkinEditor::OnTitleEnableSwitch(YAudioPlugin& plugin) { (void)plugin; }

} // namespace corvale
