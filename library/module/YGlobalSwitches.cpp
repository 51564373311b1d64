#include "module/YGlobalSwitches.h"

namespace corvale
{

std::atomic<bool>& GetPluginSleepOnSilence() noexcept
{
    static std::atomic<bool> setting{true};
    return setting;
}

} // namespace corvale
