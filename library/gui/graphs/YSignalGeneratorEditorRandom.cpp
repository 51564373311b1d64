/*
 * Hands the edited generator's preset manager and the editor itself to ApplyRandomSettings when
 * randomising is requested.
 */
#include "gui/graphs/YSignalGeneratorEditor.h"

#include "generators/YSignalGenerator.h"
#include "gui/graphs/YSignalGeneratorWindowBuild.h"
#include "presets/YPresetManager.h"

namespace corvale
{

void YSignalGeneratorEditor::OnRandomizeButton()
{
    ApplyRandomSettings(generator->GetPresetManager(), this);
}

} // namespace corvale
