#include "plugin/YPluginConfiguration.h"

namespace corvale
{

const YPluginConfiguration& YPluginConfiguration::Get()
{
    // The missing-file values: the file itself is not read yet.
    static const YPluginConfiguration settings;
    return settings;
}

} // namespace corvale
