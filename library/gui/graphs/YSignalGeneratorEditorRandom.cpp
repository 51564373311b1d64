#include "gui/graphs/YSignalGeneratorEditor.h"

#include "generators/YSignalGenerator.h"
#include "gui/controls/YControlDialogs.h"
#include "presets/YPresetManager.h"

namespace corvale
{

void YSignalGeneratorEditor::OnRandomizeButton()
{
    YPresetManager& presets = generator->GetPresetManager();
    const YPresetManager::YRandomizeOutcome outcome = presets.RandomizeFromPresets();
    // A load that failed part-way still changed what the editor shows: its message is shown, and
    // the editor is laid out again like after any load.
    if (!outcome.errorMessage.IsEmpty())
        ShowErrorMessage(this, YSharedCaption(outcome.errorMessage, 0x18));
    if (outcome.loaded)
    {
        ResetPlacement();
        Relayout();
    }
}

} // namespace corvale
