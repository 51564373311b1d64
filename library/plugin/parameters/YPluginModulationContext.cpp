/*
 * Provides one process-wide record, built on the first call.
 */
#include "plugin/parameters/YPluginModulationContext.h"

namespace corvale
{

YPluginModulationContext& YPluginModulationContext::GetDefault() noexcept
{
    static YPluginModulationContext context;
    return context;
}

} // namespace corvale
