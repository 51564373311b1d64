/*
 * Passes a click on the randomize button to ApplyRandomSettings, with the generator's preset
 * manager and this editor.
 */
#include "gui/graphs/generators/YSignalGeneratorEditor.h"

#include "generators/YSignalGenerator.h"
#include "gui/graphs/generators/YSignalGeneratorWindowBuild.h"
#include "presets/YPresetManager.h"

namespace corvale
{

void YSignalGeneratorEditor::OnRandomizeButton()
{
    ApplyRandomSettings(generator->GetPresetManager(), this);
}

} // namespace corvale
