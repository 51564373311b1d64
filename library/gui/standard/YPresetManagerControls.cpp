#include "gui/standard/YPresetManagerControls.h"

namespace corvale
{

void CreatePresetBar(YPresetManager&, YControl*, bool, bool, bool, bool) {}

void CreateClipboardButtons(YPresetManager&, YControl*) {}

} // namespace corvale
