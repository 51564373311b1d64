// The skin elements bound to multiparameters: knobs, switches, menu boxes, sliders, XY pads,
// order controls, images, needles, meters, value texts, texts, value-set buttons and locks.

#include "gui/plugin/YSkinEditor.h"

namespace corvale
{

void YSkinEditor::CreateMultiParameterElement(YSkinElementBuild& build, YSkinBuildState& state)
{
    (void)build;
    (void)state;
}

void YSkinEditor::CreateLockElement(YSkinElementBuild& build, YSkinBuildState& state)
{
    (void)build;
    (void)state;
}

} // namespace corvale
