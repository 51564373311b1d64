#pragma once

#include <cstdint>

namespace corvale
{

class YModulationHost;

// The record a plug-in's modulators share: step length, the analog-drift switch, the global
// analog-drift amount and drift rate, and the values the modulation code keeps for them. A
// plug-in starts with the process-wide default record; an attached child may adopt its parent's.
// Written on the GUI thread at set-up, read by the audio thread.
struct YPluginModulationContext
{
    int32_t field0 = 0;
    int32_t field1 = 1;
    int32_t field2 = 0;
    uint64_t word0 = 0;
    // Still 0 in the default record: an attached child then adopts its parent's context.
    uint64_t markerWord = 0;
    // The analog-drift switch and the global analog-drift amount.
    uint8_t modulationOn = 0;
    double modulationAmount = 0.5;
    // The global drift rate, 0 to 1: 2^(4 x rate) new drift points per second.
    double driftRate = 0.0;
    int32_t field3 = 2;
    int16_t field4 = 1;
    int64_t field5 = 1;
    double value1 = 1.0;
    int64_t field6 = 0;
    int32_t stepSamples = 16;
    // The modulation sources of the plug-in that per-parameter modulators read (none in the
    // default record).
    YModulationHost* host = nullptr;

    // The process-wide default record.
    static YPluginModulationContext& GetDefault() noexcept;
};

} // namespace corvale
