/*
 * Holds the process-wide settings in function-local statics, each constructed once, on the first
 * call.
 */
#include "plugin/YPluginConfiguration.h"

namespace corvale
{

YPluginConfiguration& YPluginConfiguration::Get() noexcept
{
    static YPluginConfiguration settings;
    return settings;
}

std::atomic<bool>& GetEnablePluginKeyboardInput() noexcept
{
    static std::atomic<bool> setting{true};
    return setting;
}

} // namespace corvale
