/*
 * Provides one shared context, built on the first call.
 */
#include "plugin/YModulationContext.h"

namespace corvale
{

YModulationContext& YModulationContext::GetDefault() noexcept
{
    static YModulationContext context;
    return context;
}

} // namespace corvale
