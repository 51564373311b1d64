#pragma once

#include "reverb/feedback/YAllpassNode.h"
#include "reverb/tone/YFilterNode.h"
#include "reverb/nodes/YSerialNode.h"
#include "reverb/feedback/YSplitDelayLine.h"

namespace corvale
{

// How a ring node scales a line's output gain by its feedback gain g.
enum class YRingOutputFactor
{
    Energy, // sqrt(1 - g^2)
    Linear, // 1 - g
    Unity,  // 1
};

// "circularcomb": a ring of t = children / 2 delay lines per channel. Each line's delayed signal,
// times its feedback gain, plus the input times the line's input gain, runs through line child i,
// adds to the output through the line's output gain and runs through link child t + i into the
// next line; the last line feeds the first. An odd last child is prepared and assigned but never
// processes audio; fewer than two children pass the input through and draw nothing. Delays, input
// gains (A list, unit energy) and output gains (B list, squares summing to t) come from the value
// set; a line's feedback gain covers its delay and the loop delays of its two children, so that a
// trip round the ring loses what the decay time asks for. Blocks run in chunks no longer than the channel's shortest line (and 1,024 samples), so
// every child runs once per chunk. Same threading rules as YAlgorithmNode.
class YCircularCombNode : public YSerialNode
{
public:
    YCircularCombNode() : YCircularCombNode(YRingOutputFactor::Energy) {}

    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;
    void Touch(int32_t samples) const noexcept override;

    // The number of lines of the ring.
    int32_t GetLineCount() const noexcept { return GetChildCount() / 2; }
    float GetInputGain(int32_t channel, int32_t line) const noexcept { return inputGains[channel][line]; }
    float GetOutputGain(int32_t channel, int32_t line) const noexcept { return outputGains[channel][line]; }
    float GetFeedbackGain(int32_t channel, int32_t line) const noexcept { return feedbackGains[channel][line]; }
    int32_t GetLineLength(int32_t channel, int32_t line) const noexcept { return lines[channel][line].GetLength(); }
    // The longest chunk of a channel, 0 while it has no lines; and of a joint call.
    int32_t GetChunkLimit(int32_t channel) const noexcept
    {
        return channel < chunkLimits.Count() ? chunkLimits[channel] : 0;
    }
    int32_t GetJointChunkLimit() const noexcept { return jointChunkLimit; }

protected:
    explicit YCircularCombNode(YRingOutputFactor factor) : factor(factor) {}

    // The channels a ring chunk runs over, with their work blocks: one channel through
    // ProcessChannel, or the first served channels at once through ProcessChannels.
    struct Lanes;
    // One chunk of k samples of the comb ring, or of the allpass ring.
    void RunCombChunk(Lanes& lanes, int32_t k) noexcept;
    // The comb ring's chunk for one channel, two lines at a time: the second line is read before
    // the first line's link signal enters it, so the two line children, and the two link
    // children, run side by side (two filter sections at once); the line after a pair is read
    // before the pair's link signals are made, so that the second one may be made straight into
    // it. Each line sees what RunCombChunk gives it. For channel c from input x, with the line
    // signal in m, link signals in link, the output sum into s; second, spare and ahead are three
    // more work blocks of k samples.
    void RunCombChunkInPairs(int32_t c, const float* x, float* m, float* link, float* s, float* second,
                             float* spare, float* ahead, int32_t k) noexcept;
    // Child i of the channel from input to output: a plain allpass node or a filter node running
    // a fixed section inline, any other through its ProcessChannel.
    void RunChild(int32_t i, int32_t channel, const float* input, float* output, int32_t k) noexcept;
    // Children first and next of the channel from their inputs to their outputs, side by side
    // when both are filter nodes running a fixed section.
    void RunChildPair(int32_t first, int32_t next, int32_t channel, const float* inputFirst, float* outputFirst,
                      const float* inputNext, float* outputNext, int32_t k) noexcept;
    void RunAllpassChunk(Lanes& lanes, int32_t k) noexcept;
    // Processing shared by both rings: allpass picks the chunk body.
    void ProcessRingChannel(bool allpass, int32_t channel, const float* input, float* output,
                            int32_t count) noexcept;
    void ProcessRingChannels(bool allpass, const float* const* inputs, float* const* outputs, int32_t count,
                             int32_t channelCount) noexcept;

    YArray<YArray<YSplitDelayLine>, 2> lines;
    YArray<YFloatArray, 2> inputGains;
    YArray<YFloatArray, 2> outputGains;
    YArray<YFloatArray, 2> feedbackGains;
    YArray<int32_t, 2> chunkLimits;
    // Child i as a filter node running a fixed section, else null: set up in AssignValues.
    YArray<YBiquadNode*> sectionChildren;
    // Child i as a filter node, else null: the children never change, so the casts are made once.
    YArray<YBiquadNode*> filterChildren;
    // Child i as an allpass node, else null: made with filterChildren.
    YArray<YAllpassNode*> allpassChildren;
    int32_t jointChunkLimit = 0;
    YJointBlocks jointBlocks;

private:
    YRingOutputFactor factor;
};

// "xcircularcomb": the circular comb with the output gains scaled by 1 - g.
class YXCircularCombNode : public YCircularCombNode
{
public:
    YXCircularCombNode() : YCircularCombNode(YRingOutputFactor::Linear) {}
};

} // namespace corvale
