#pragma once

#include "dsp/YBiquadSection.h"
#include "reverb/feedback/YFDN4Node.h"
#include "reverb/nodes/YSerialNode.h"

#include <memory>

namespace corvale
{

// The reverb network nodes ("reverb", "reverbd", "reverbp", "reverbpd"): per channel N four-line
// blocks (the settings' block count) whose mixed line signals are handed on around a ring, block
// j + 1's into block j's lines and block 0's into block N - 1's, so that the 4N lines form one
// feedback delay network with a block-structured orthogonal matrix. On the way the lines whose
// index is a multiple of the shelves' line steps pass the settings' low and high shelf, and in
// the "p" forms line L passes child L. The output sums the blocks' output taps. Delays and gains
// come from the value set; no arguments.
//
// The blocks mix into per-channel line segments and the segments are committed (filtered and
// written into the lines) once per period: the channel's shortest line, at most
// kReverbPeriodSamples, so that every read of a period precedes its writes. The periods sit at
// fixed positions of the stream, so every split of the input into calls gives the same output,
// and the commit work is spread evenly over the blocks instead of arriving in bursts. A block
// count below 1 or a channel that was not assigned (or was reset) passes its input through.
// Same threading rules as YAlgorithmNode.
class YReverbNetworkNode : public YSerialNode
{
public:
    ~YReverbNetworkNode() override;

    bool AddChild(std::unique_ptr<YAlgorithmNode>& child) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    // Audio thread: the shelves and the line's child over n samples of line L of one channel, or of
    // every channel, in place.
    virtual void FilterLine(int32_t channel, int32_t line, float* samples, int32_t count) noexcept;
    virtual void FilterLineAllChannels(int32_t line, float* const* samples, int32_t count,
                                       int32_t channelCount) noexcept;

    // Audio thread and set-up path: commit the pending part of a period into the blocks' lines.
    void FlushChannel(int32_t channel) noexcept;
    void FlushPending() noexcept;

    int32_t GetBlockCount() const noexcept { return blocks.Count(); }
    YFDN4Node* GetBlock(int32_t index) const noexcept { return blocks[index].get(); }
    int32_t GetPeriodLength(int32_t channel) const noexcept
    {
        return channel < periodLengths.Count() ? periodLengths[channel] : 0;
    }
    int32_t GetLowShelfStep() const noexcept { return lowShelfStep; }
    int32_t GetHighShelfStep() const noexcept { return highShelfStep; }

    // Longest period: the commit work of one period stays small against a block of audio.
    static constexpr int32_t kReverbPeriodSamples = 64;

protected:
    YReverbNetworkNode(bool fourEntryBlocks, bool lineChildren)
        : fourEntryBlocks(fourEntryBlocks), lineChildren(lineChildren)
    {
    }

private:
    // Whether channel has its blocks, line segments and period for the current block count.
    bool IsServed(int32_t channel) const noexcept;
    void SizeBlocks(int32_t count);
    float* Segment(int32_t channel, int32_t line) noexcept
    {
        return lineBuffers[channel].Data() + line * periodLengths[channel];
    }
    void FilterSection(YBiquadSection& section, YArray<YBiquadState>& states, int32_t line, float* samples,
                       int32_t count) noexcept;

    bool fourEntryBlocks;
    bool lineChildren;
    YArray<std::unique_ptr<YFDN4Node>> blocks;
    // Per channel: 4N segments of the period length, the position in the period, the period
    // length (0: not served) and the block count the channel was assigned with.
    YArray<YFloatArray, 2> lineBuffers;
    YArray<int32_t, 2> positions;
    YArray<int32_t, 2> periodLengths;
    YArray<int32_t, 2> assignedBlocks;
    // -1 before any processing, 1 after per-channel calls, 0 after joint calls.
    int32_t mode = -1;
    // Channels of the last joint call, whose segments a joint commit writes.
    int32_t jointServed = 0;
    bool lowShelfOn = false;
    bool highShelfOn = false;
    int32_t lowShelfStep = 1;
    int32_t highShelfStep = 1;
    YBiquadSection lowShelf;
    YBiquadSection highShelf;
    YArray<YArray<YBiquadState>, 2> lowStates;
    YArray<YArray<YBiquadState>, 2> highStates;
    // Joint calls: copies of in-place inputs and a table of one line's segments over the channels.
    YJointBlocks inputCopies;
    YArray<float*> segmentTable;
};

class YReverbNode : public YReverbNetworkNode
{
public:
    YReverbNode() : YReverbNetworkNode(false, false) {}
};

class YReverbDNode : public YReverbNetworkNode
{
public:
    YReverbDNode() : YReverbNetworkNode(true, false) {}
};

class YReverbPNode : public YReverbNetworkNode
{
public:
    YReverbPNode() : YReverbNetworkNode(false, true) {}
};

class YReverbPDNode : public YReverbNetworkNode
{
public:
    YReverbPDNode() : YReverbNetworkNode(true, true) {}
};

} // namespace corvale
