// The skin elements bound to editor functions by their target's name.

#include "gui/plugin/YSkinEditor.h"

namespace corvale
{

void YSkinEditor::CreateNamedElement(YSkinElementBuild& build, YSkinBuildState& state)
{
    (void)build;
    (void)state;
}

} // namespace corvale
