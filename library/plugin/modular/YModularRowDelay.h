#pragma once

#include "dsp/delay/YDelayLine.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YAudioPlugin;
class YModularLaneBuffers;
struct YTransportInfo;

// What the modular host hands every routing node for one block: the host plug-in, its channel
// pointer arrays (channel c of bus b at b x stride + c; inputs may be null), the sample count,
// the channel count in use and the stride.
struct YModularBlockContext
{
    YAudioPlugin* host = nullptr;
    float** inputs = nullptr;
    float** outputs = nullptr;
    int32_t sampleCount = 0;
    int32_t channelCount = 0;
    int32_t stride = 2;
    int32_t inputBusCount = 0;
    int32_t outputBusCount = 1;
    // Silence of at least sampleCount samples, read in place of a host channel the host left out,
    // and a scratch block of as many samples for second channels nobody reads.
    const float* silence = nullptr;
    float* scratch = nullptr;
    // Whether a view shows the processors' meters this block (else the chain does not measure).
    bool metersShown = false;
    // The topmost plug-in's transport, which every processor's block follows.
    const YTransportInfo* transport = nullptr;
};

// The latency alignment after one row of the modular host: every lane is delayed by the
// difference between the row's latency and the latency of the processor that wrote it, an
// untouched input being copied into its lane first. Built with its delay lines on the routing
// rebuild (silent at first); Process runs on the audio thread and allocates nothing.
class YModularRowDelay
{
public:
    struct Lane
    {
        // Samples of delay; 0 or less leaves the lane untouched.
        int32_t delay = 0;
        // Host input bus copied into the lane first, -1 for none.
        int32_t hostBus = -1;
        // The lane's current buffer: first slot (lane x S) and half.
        int32_t base = 0;
        int32_t half = 0;
        // One pointer per channel in use into the lane buffers (null when the slot has none).
        std::vector<float*> channels;
        std::vector<YDelayLine> lines;
    };

    // Adds the next lane (in lane order): its delay lines of delay samples for channelCount
    // channels and its channel pointers into the store. Routing rebuild.
    void AddLane(int32_t delay, int32_t hostBus, int32_t base, int32_t half, int32_t channelCount,
                 YModularLaneBuffers& store);

    // Finds every lane's channel pointers again (after the store's buffers moved).
    void ResolveChannels(YModularLaneBuffers& store) noexcept;

    // Delays every lane in place. Audio thread.
    void Process(const YModularBlockContext& context) noexcept;

    const std::vector<Lane>& GetLanes() const noexcept { return lanes; }

private:
    std::vector<Lane> lanes;
};

} // namespace corvale
