#pragma once

#include "core/containers/YSmallVector.h"
#include "io/store/YStoreContext.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// Which lanes of the modular host a processor reads, which of them it consumes (steals) and which
// it writes, as per-lane lists and 64-bit lane masks (bit n = lane n), plus the display feed that
// receives its output. With a fixed input count the index and steal lists are the settings and the
// masks are derived; with a variable count (a negative count of the module type) the masks are the
// settings and the count and lists are derived. Outputs always go to consecutive lanes from the
// processor's own. Written on the GUI or loading thread under the host's locks; the audio thread
// reads it only after the routing rebuild that follows every change.
class YProcessorLaneRouting
{
public:
    // Lanes a lane mask can name.
    static constexpr int32_t kMaxLanes = 64;
    // The display feeds a processor can write (the host's shared display record holds 16).
    static constexpr int32_t kFeedCount = 16;

    // A new processor's routing for a host of laneCount lanes (1..64) and a module type's input
    // and output counts (negative: variable): every index -1, no steals, masks empty, the type's
    // counts (0 inputs for a variable count, the magnitude of the output count), no display feed.
    void Reset(int32_t laneCount, int32_t typeInputCount, int32_t typeOutputCount);

    // What the masks, lists and counts come to for a processor in a lane.
    struct YLaneMasks
    {
        int32_t inputCount = 0;
        int32_t outputCount = 0;
        uint64_t inputMask = 0;
        uint64_t inputStealMask = 0;
        uint64_t outputMask = 0;
        YSmallVector<int32_t, 6> inputIndexes;
        YSmallVector<uint8_t, 6> inputSteals;
        YSmallVector<int32_t, 6> outputIndexes;
    };
    // Derives the masks, lists and counts for a processor in ownLane (0 .. lane count - 1).
    void ComputeLaneMasks(int32_t ownLane, int32_t typeInputCount);
    // The same into masks, the routing left as it is (a compilation while the blocks run).
    void DeriveLaneMasks(int32_t ownLane, int32_t typeInputCount, YLaneMasks& masks) const;

    // "InputCount" (variable input count only), "MaskIn", "MaskInSteal", "InputIndex"/"InputSteal"
    // per input, "OutputCount" (variable output count only), "MaskOut", "OutputIndex" per output,
    // "FeedbackChannel" and "FeedbackGain". A load limits the counts to 0 .. lane count, the lane
    // indexes to -1 .. lane count - 1 and the masks to the host's lanes, since they become list
    // indexes and shifts, and the feed gain to what single precision holds.
    void Store(YStoreContext& context, int32_t typeInputCount, int32_t typeOutputCount);

    // The display feed to write after each block, or -1: a stored feed index outside the feeds
    // feeds nothing.
    int32_t GetFeedIndex() const noexcept
    {
        return feedIndex >= 0 && feedIndex < kFeedCount ? feedIndex : -1;
    }
    int32_t GetLaneCount() const noexcept { return laneCount; }
    // The mask of every lane of the host.
    uint64_t GetLaneBits() const noexcept;

    int32_t inputCount = 0;
    // Set by the install of each routing that runs the processor.
    int32_t workingInputCount = 0;
    YSmallVector<int32_t, 6> inputIndexes;
    YSmallVector<uint8_t, 6> inputSteals;
    uint64_t inputMask = 0;
    int32_t outputCount = 0;
    // Set by the install of each routing that runs the processor.
    int32_t workingOutputCount = 0;
    YSmallVector<int32_t, 6> outputIndexes;
    // "FeedbackChannel": -1 for none.
    int32_t feedIndex = -1;
    // "FeedbackGain".
    double feedGain = 1.0;
    uint64_t inputStealMask = 0;
    uint64_t outputMask = 0;
    // Whether the routing the blocks run includes the processor (its "Enabled" when it was
    // compiled). Written under the host's locks; the GUI thread's look whether the routing is
    // behind the switches reads it without them.
    std::atomic<bool> active{false};

private:
    uint64_t LaneBit(int32_t lane) const noexcept;

    int32_t laneCount = 1;
};

} // namespace corvale
