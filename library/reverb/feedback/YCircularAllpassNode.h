#pragma once

#include "reverb/feedback/YCircularCombNode.h"

namespace corvale
{

// "circularallpass": the ring of the circular comb with a Schroeder allpass of gain g around every
// line: the line takes a = x m - w g for its delayed (and line-child processed) signal w, the
// output sums (a g + w) o over the lines, and a runs through the link child into the next line.
// Output gains are not scaled by the feedback gain. Same threading rules as YAlgorithmNode.
class YCircularAllpassNode : public YCircularCombNode
{
public:
    YCircularAllpassNode() : YCircularCombNode(YRingOutputFactor::Unity) {}

    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;
};

} // namespace corvale
