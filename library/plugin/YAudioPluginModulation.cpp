/*
 * Passes the processing sample rate to the modulation host and reserves the block context for its
 * sources, the modulated parameters and the largest block; without a host, zero sources.
 */
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YModulationHost.h"
#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

void YAudioPlugin::ReserveModulation()
{
    YModulationHost* host = modulationContext != nullptr ? modulationContext->host : nullptr;
    const int32_t modulated = GetModulatedParameters().Count();
    if (host != nullptr)
        host->sampleRate = processingSampleRate;
    blockModulationContext.Reserve(host != nullptr ? host->GetSourceCount() : 0, std::max(maxBlockSize, 1), modulated);
}

} // namespace corvale
