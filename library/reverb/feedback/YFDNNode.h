#pragma once

#include "reverb/nodes/YSerialNode.h"
#include "reverb/feedback/YSplitDelayLine.h"

namespace corvale
{

// The feedback delay networks "fdn" and "xfdn" with 1 to 256 lines: per channel, N delay lines
// whose outputs are summed into the node's output and, after a per-line decay gain, mixed through
// an N x N random orthogonal matrix back into the lines together with the input. Child k is an
// insert on the signal entering line k (children beyond N never run). Line lengths, input and
// output gains come from the channel's value lists, the decay gains from its decay coefficient;
// the matrix (shared by the channels) is redrawn at every AssignValues of channel 0. "fdn"
// compensates each line's output by sqrt(1 - g^2), "xfdn" by 1 - g.
//
// Blocks run in chunks no longer than the channel's shortest line (and 1,024 samples), so that
// every line is read before it is written. All work storage is sized in AssignValues; processing
// allocates nothing. A channel without values passes its input through.
class YFDNNode : public YSerialNode
{
public:
    YFDNNode() : YFDNNode(false) {}

    // An optional '-' and decimal digits: the line count, limited to 1 .. 256.
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    double GetPowerGain() override { return YAlgorithmNode::GetPowerGain(); }
    // The mean of the channel's line lengths (integer division).
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    int32_t GetLineCount() const noexcept { return lineCount; }
    // Row-major N x N.
    const float* GetMatrix() const noexcept { return matrix.Data(); }
    int32_t GetChannelLineCount(int32_t channel) const noexcept { return channels[channel].lines.Count(); }
    int32_t GetLineLength(int32_t channel, int32_t line) const noexcept
    {
        return channels[channel].lines[line].GetLength();
    }
    float GetInputGain(int32_t channel, int32_t line) const noexcept
    {
        return channels[channel].inputGains[line];
    }
    float GetOutputGain(int32_t channel, int32_t line) const noexcept
    {
        return channels[channel].outputGains[line];
    }
    float GetFeedbackGain(int32_t channel, int32_t line) const noexcept
    {
        return channels[channel].feedbackGains[line];
    }
    int32_t GetBlockLength(int32_t channel) const noexcept { return channels[channel].blockLength; }
    int32_t GetJointBlockLength() const noexcept { return jointBlockLength; }

    // Draws one random orthogonal N x N matrix (row-major) into destination: a rotation of
    // disjoint row and column pairs along two prime-step walks, or a Householder reflection.
    static void DrawOrthogonalMatrix(YNodeValues& values, int32_t n, float* destination) noexcept;

    static constexpr int32_t kMaxLines = 256;

protected:
    explicit YFDNNode(bool linear) : linear(linear) {}

private:
    struct Channel
    {
        YArray<YSplitDelayLine> lines;
        YFloatArray inputGains;
        YFloatArray outputGains;
        YFloatArray feedbackGains;
        int32_t blockLength = 0; // 0: no values yet
    };

    // The lines a pass builds: the line count within 0 .. 256 (a block count below 1 gives a
    // network without lines, whose channels pass their input through).
    int32_t ActiveLineCount() const noexcept
    {
        return lineCount > 0 ? (lineCount < kMaxLines ? lineCount : kMaxLines) : 0;
    }
    void DrawMatrix(YNodeValues& values);
    // Steps 1 to 4 of a chunk on the work blocks of workChannel: the lines' outputs into the
    // rows, the input kept aside (input and output may be one buffer), the node's output from the
    // rows, then the rows scaled by the decay gains.
    void BeginChunk(Channel& state, int32_t workChannel, const float* input, float* output,
                    int32_t k) noexcept;
    // The block that enters line `line`: input x its gain + row `line` of the matrix times the rows.
    void MixLine(const Channel& state, int32_t workChannel, int32_t line, int32_t k) noexcept;
    // Channels a joint call can serve (those with values and work blocks), and the chunk limit.
    int32_t JointChannels(int32_t channelCount, int32_t& longestChunk) const noexcept;

    bool linear;
    bool lineCountGiven = false;
    int32_t lineCount = 4;
    int32_t jointBlockLength = 0;
    YArray<Channel, 2> channels;
    YFloatArray matrix;
    // Per channel N row blocks, then the line block and the input copy, each 1,024 samples.
    // The per-channel path uses the blocks of channel 0.
    YJointBlocks work;
};

class YXFDNNode : public YFDNNode
{
public:
    YXFDNNode() : YFDNNode(true) {}
};

} // namespace corvale
