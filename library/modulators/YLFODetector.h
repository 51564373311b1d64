#pragma once

#include "core/containers/YArray.h"
#include "dsp/delay/YDelayLine.h"
#include "dsp/dynamics/YDynamicsSettings.h"
#include "dsp/dynamics/YLevelDetector.h"
#include "dsp/dynamics/YTransientDetector.h"
#include "eq/YDynamicsProcessor.h"
#include "eq/YSideChain.h"

#include <cstdint>

namespace corvale
{

class YAudioPlugin;
class YLockable;

// The audio detector of a modulator: the band-pass side chain in front of the level (one filter
// state per processed channel), the dynamics engine used for its level detection with its
// settings and running state, the delay of the detected level, the transient measure and the
// buffers one block of analysis works in. Made and bound on the modulator's set-up, mode-change and
// load paths (GUI or set-up thread, under the plug-in's processing lock); the block path only
// reads and writes the running state and never allocates: the buffers are sized for the largest
// block and channel count, the windows and the delay for the settings in force.
class YLFODetector : public YSideChain
{
public:
    // Builds the side chain for the plug-in and binds everything to it.
    explicit YLFODetector(YAudioPlugin& plugin);
    ~YLFODetector() override;
    YLFODetector(const YLFODetector&) = delete;
    YLFODetector& operator=(const YLFODetector&) = delete;

    // Re-binds to the plug-in's rate, processing channel count, lock and largest block: the level
    // state and the transient windows start again, the filters are designed anew, one channel
    // state per channel (removed ones free what they own) and the buffers sized. Set-up path.
    void Bind(YAudioPlugin& plugin);
    // Sizes the channel states for a channel count (at least 0). Set-up path.
    void ResizeChannels(int32_t count);
    // Makes room for the level detection windows and the delay the settings ask for, so that
    // ApplySettings with them allocates nothing. Set-up path.
    void ReserveFor(double rmsLengthSeconds, double holdSeconds, int32_t delaySamples);
    // Applies the settings record and a delay length within the reserve: the level state is
    // bound again, windows and delay that would have to grow keep their lengths. Answers false
    // when something did not fit or custom laws need their curves prepared (a set-up path must
    // do it). Audio thread.
    bool ApplySettings(int32_t delaySamples) noexcept;

    // The block buffers: the level (one value per sample of the largest block) and the scratch
    // room of the filtered channels and the transient measure.
    float* GetLevels() noexcept { return levels.Data(); }
    int32_t GetLevelCapacity() const noexcept { return levels.Count(); }
    float* GetScratch(int32_t index) noexcept { return scratch.Data() + size_t(index) * size_t(blockCapacity); }
    int32_t GetScratchChannels() const noexcept { return scratchChannels; }
    int32_t GetBlockCapacity() const noexcept { return blockCapacity; }
    int32_t GetChannelCount() const noexcept { return channelStates.Count(); }
    YSideChainState& GetChannelState(int32_t index) noexcept { return channelStates[index]; }

    // Band-pass values last handed to the filters (Hz and the two quality values).
    double lastLowEdge = -1.0;
    double lastHighEdge = -1.0;
    double lastLowQ = -1.0;
    double lastHighQ = -1.0;

    YDynamicsProcessor levelEngine;
    YLockable* pluginLock = nullptr;
    YDynamicsSettings settings;
    YLevelDetector levelState;
    YDelayLine delay;
    YTransientDetector transients;

private:
    YArray<YSideChainState, 2> channelStates;
    YArray<float, 0, YHeapKind::Aligned32> levels;
    // One block per channel plus one for the transient measure.
    YArray<float, 0, YHeapKind::Aligned32> scratch;
    int32_t blockCapacity = 0;
    int32_t scratchChannels = 0;
    int32_t reservedDelay = 0;
    double reservedRmsSeconds = 0.0;
    double reservedHoldSeconds = 0.0;
};

} // namespace corvale
