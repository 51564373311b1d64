#pragma once

namespace corvale
{

// Enters everything the product creates by name in the process-wide tables: the processor
// module kinds, the reverb, the plug-in modulators, the product's plug-in factory in the host
// dispatch's hook (so that the host layer depends on no product class) and its editor window
// factory. The shared objects
// of the product call it when they are loaded; tests call it before they create the product.
// Calling it again changes nothing. Any thread, before the first instance is created.
void RegisterProductKinds();

} // namespace corvale
