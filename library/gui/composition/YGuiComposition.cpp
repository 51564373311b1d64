#include "gui/composition/YGuiComposition.h"

#include "gui/composition/YGuiElementTypes.h"
#include "gui/definitions/YControlAttributes.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "gui/dialogs/YBaseStyleConfiguration.h"
#include "gui/standard/edits/YStandardValuePopups.h"
#include "gui/styles/YTexturedStyle.h"

namespace corvale
{

void InstallGuiComposition() noexcept
{
    InstallDefinitionReader();
    SetGuiDefinitionTypesFiller(&RegisterGuiDefinitionTypes);
    SetStyleSettingsPanelMaker(&CreateStyleSettingsPanel);
    InstallStandardValuePopups();
}

} // namespace corvale
