#include "modules/YLumbrookPlugin.h"

namespace corvale
{

// The Early group: the four early-reflection generators' parameters and taps.
void YLumbrookPlugin::DefineEarlyParameters() {}

void YLumbrookPlugin::UpdateTapsGraphs() {}

} // namespace corvale
