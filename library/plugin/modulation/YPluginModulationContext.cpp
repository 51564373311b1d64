/*
 * GetDefault builds one shared context on its first call, thread-safely.
 */
#include "plugin/modulation/YPluginModulationContext.h"

namespace corvale
{

YPluginModulationContext& YPluginModulationContext::GetDefault() noexcept
{
    static YPluginModulationContext context;
    return context;
}

} // namespace corvale
