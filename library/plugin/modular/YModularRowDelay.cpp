/*
 * Aligns the lanes after a row by delaying each lane's buffer half in place: AddLane prepares
 * lines and pointers, ResolveChannels renews the pointers once the store has changed its buffers,
 * and Process runs the lines per block.
 */
#include "plugin/modular/YModularRowDelay.h"

#include "plugin/modular/YModularLaneBuffers.h"

#include <algorithm>
#include <cstring>

namespace corvale
{

void YModularRowDelay::AddLane(int32_t delay, int32_t hostBus, int32_t base, int32_t half, int32_t channelCount,
                               YModularLaneBuffers& store)
{
    Lane& lane = lanes.emplace_back();
    lane.delay = delay;
    lane.hostBus = hostBus;
    lane.base = base;
    lane.half = half;
    channelCount = std::max(channelCount, 0);
    lane.channels.resize(size_t(channelCount));
    for (int32_t c = 0; c < channelCount; ++c)
        lane.channels[size_t(c)] = store.GetBuffer(base + c, half);
    if (delay > 0)
    {
        lane.lines.resize(size_t(channelCount));
        for (YDelayLine& line : lane.lines)
            line.SetLength(delay);
    }
}

// Leaves the delay lines and the samples they hold as they are.
void YModularRowDelay::ResolveChannels(YModularLaneBuffers& store) noexcept
{
    for (Lane& lane : lanes)
        for (size_t c = 0; c < lane.channels.size(); ++c)
            lane.channels[c] = store.GetBuffer(lane.base + int32_t(c), lane.half);
}

void YModularRowDelay::Process(const YModularBlockContext& context) noexcept
{
    const int32_t n = context.sampleCount;
    for (Lane& lane : lanes)
    {
        // This skips the host copy too, so a lane with a host bus needs a positive delay; the
        // compiler gives an untouched lane the full row latency.
        if (lane.delay <= 0 || lane.lines.empty())
            continue;
        const int32_t channels = std::min(context.channelCount, int32_t(lane.channels.size()));
        for (int32_t c = 0; c < channels; ++c)
        {
            float* buffer = lane.channels[size_t(c)];
            if (buffer == nullptr)
                continue;
            if (lane.hostBus >= 0)
            {
                // Bus 1, stride 2, channel 1 reads inputs[3]; kSilentBus lies past the bus count,
                // so it gives null and the buffer is cleared.
                const float* input = context.inputs != nullptr && lane.hostBus < context.inputBusCount
                                         ? context.inputs[lane.hostBus * context.stride + c]
                                         : nullptr;
                if (input == nullptr)
                    std::memset(buffer, 0, sizeof(float) * size_t(n));
                else if (input != buffer)
                    std::memmove(buffer, input, sizeof(float) * size_t(n));
            }
            // Runs after the copy, and on cleared input as well, so that samples still held in the
            // line come out.
            lane.lines[size_t(c)].ProcessInPlace(buffer, n);
        }
    }
}

} // namespace corvale
