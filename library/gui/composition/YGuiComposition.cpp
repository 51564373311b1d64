/*
 * Connects the GUI's hooks to their implementations in one run of setter and installer calls,
 * guarded by a process-wide flag so that a repeated call changes nothing.
 */
#include "gui/composition/YGuiComposition.h"

#include "gui/analyzer/YSpectrumAnalyzerItems.h"
#include "gui/composition/YGuiElementTypes.h"
#include "gui/composition/YGuiPluginDialogs.h"
#include "gui/definitions/YControlAttributes.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "gui/dialogs/YBaseStyleConfiguration.h"
#include "gui/dialogs/YSystemFileDialog.h"
#include "gui/graphs/effects/YTapsGraphView.h"
#include "gui/graphs/equalizer/YEqualizerGraphItems.h"
#include "gui/presets/YPresetBrowser.h"
#include "gui/standard/edits/YStandardValuePopups.h"
#include "gui/styles/YStyleSettingsPresets.h"
#include "gui/styles/YTexturedStyle.h"

namespace corvale
{

void InstallGuiComposition() noexcept
{
    // A plain flag without a lock, so two threads must not make the first call together.
    static bool installed = false;
    if (installed)
        return;
    // Set before the hooks go in, so a nested call from one of the installers would return at
    // once.
    installed = true;
    InstallDefinitionReader();
    SetGuiDefinitionTypesFiller(&RegisterGuiDefinitionTypes);
    SetStyleSettingsPanelMaker(&CreateStyleSettingsPanel);
    YStyleSettingsPresets::SetListSource(&YStyleSettingsPresets::ReadIndexList);
    InstallStandardValuePopups();
    InstallPresetBrowserOpener();
    InstallGuiPluginDialogs();
    InstallSystemFileDialogProvider();
    InstallTapsGraphViewFactory();
    YEqualizerGraphItems::Install();
    InstallSpectrumAnalyzerDisplay();
}

} // namespace corvale
