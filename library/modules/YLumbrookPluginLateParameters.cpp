#include "modules/YLumbrookPlugin.h"

namespace corvale
{

// The Late group: the six late-reverberation generators' parameters.
void YLumbrookPlugin::DefineLateParameters() {}

} // namespace corvale
