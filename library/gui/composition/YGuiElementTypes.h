#pragma once

namespace corvale
{

class YControlTypeRegistry;

// Registers the definition language's layouts, its control elements (every element kind of the
// rooms below, from the standard controls to the graph editors) and its value types into the
// registry: the definition language's filler (SetGuiDefinitionTypesFiller), which
// InstallGuiComposition installs. GUI thread.
void RegisterGuiDefinitionTypes(YControlTypeRegistry& registry);

} // namespace corvale
