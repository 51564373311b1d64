#include "gui/graphs/YSignalGeneratorEditor.h"

namespace corvale
{

// The sub-windows of the signal-generator editor: the custom shape editor, the step sequencer,
// the advanced settings and the harmonics generator.

void YSignalGeneratorEditor::ToggleCustomShapeEditor() {}

void YSignalGeneratorEditor::ExportCustomShapeEditor() {}

void YSignalGeneratorEditor::ToggleStepSequencer() {}

void YSignalGeneratorEditor::ExportStepSequencer() {}

void YSignalGeneratorEditor::OpenSettings() {}

void YSignalGeneratorEditor::ExportSettingsWindow() {}

void YSignalGeneratorEditor::OpenHarmonicsGenerator() {}

void YSignalGeneratorEditor::ExportHarmonicsGenerator() {}

void YSignalGeneratorEditor::RandomizeHarmonics() {}

void YSignalGeneratorEditor::DeleteSubWindow(SubWindow slot)
{
    YControl* window = subWindows[slot];
    subWindows[slot] = nullptr;
    delete window;
}

void YSignalGeneratorEditor::RebuildSubWindows() {}

} // namespace corvale
