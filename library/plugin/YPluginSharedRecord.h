#pragma once

#include "core/strings/YString.h"
#include "dsp/signals/YSignalBlockArrays.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// One display feed: the processed blocks a processor of the modular host collects for one of the
// editor's analyzers and pitch displays: the collected sample count, the channel count (the second
// count) and one buffer per channel. The processor fills it on the audio thread; the block path hands it to the editor
// and resets it under the display document's lock.
struct YDisplayFeed
{
    int32_t collectedSamples = 0;
    int32_t secondCount = 0;
    std::vector<YFloatArray> channels;

    // Empties the feed for the next collection; the buffers stay.
    void Reset() noexcept
    {
        collectedSamples = 0;
        secondCount = 0;
    }

    // Set-up: buffers for channelCount channels of at least samples each (kept when larger), so
    // that writes of blocks up to that size allocate nothing.
    void Reserve(int32_t channelCount, int32_t samples)
    {
        if (int32_t(channels.size()) < channelCount)
            channels.resize(size_t(channelCount));
        for (YFloatArray& buffer : channels)
            if (buffer.Count() < samples)
                buffer.SetCount(samples);
    }
    // Whether a block of n samples of channelCount channels fits the reserved buffers.
    bool Fits(int32_t n, int32_t channelCount) const noexcept
    {
        if (n < 0 || channelCount < 0 || channelCount > int32_t(channels.size()))
            return false;
        for (int32_t c = 0; c < channelCount; ++c)
            if (channels[size_t(c)].Count() < n)
                return false;
        return true;
    }
    // Before a processor writes a block of n samples of channelCount channels (which Fits): answers
    // false when the feed still holds more samples of the same channels, which the writer adds its
    // block to; else the feed takes the block's counts and the writer overwrites. Audio thread.
    bool PrepareWrite(int32_t n, int32_t channelCount) noexcept
    {
        if (collectedSamples > n && secondCount == channelCount)
            return false;
        collectedSamples = n;
        secondCount = channelCount;
        return true;
    }
};

// The display feeds of the topmost plug-in: sixteen, empty until the modular host's set-up sizes
// their buffers.
struct YHostSideTable
{
    static constexpr int32_t kEntryCount = 16;
    YDisplayFeed feeds[kEntryCount];
};

// The part of a plug-in's state that an attached child shares with its parent: the modulation
// step lengths, the settings version read from stored state, the parameter replacement log, the
// editor-visible flag and the host-side table. Every plug-in embeds one; a child is pointed at its parent's. Written on the
// GUI or loading thread; the editor-visible flag is read by the audio thread.
struct YPluginSharedRecord
{
    int32_t settingsVersion = 0;
    // Modulation step lengths in samples ("MaxLFOBlockSize", "MaxLFOBlockSizeOffline").
    int32_t maxLFOBlockSize = 32;
    int32_t maxLFOBlockSizeOffline = 2048;
    // "Sinc" and "SynchronizePhase" of the processing options.
    bool sinc = false;
    bool synchronizePhase = false;
    // The mid/side flag of the top-level plug-in's channel mode.
    bool midSideMode = false;
    YString replacementLog;
    // Messages gathered while the top plug-in loads its state; emptied when a load begins.
    YString loadMessage;
    // The caption the gathered messages are shown under (the first message's).
    YString loadMessageCaption;
    std::atomic<bool> editorVisible{false};
    std::unique_ptr<YHostSideTable> hostSide;
};

} // namespace corvale
