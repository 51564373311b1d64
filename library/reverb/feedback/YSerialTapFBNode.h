#pragma once

#include "reverb/feedback/YNestedCombNode.h"

namespace corvale
{

// "serialtapfb": a chain of children inside a nested comb's feedback loop. The delayed signal runs
// through the children in series; every child's output but the last one's (the only one's, for
// a single child) is weighted and summed into the output; the end of the chain goes back into the
// line with the feedback gain and the input. Without children the node outputs silence.
class YSerialTapFBNode : public YNestedCombNode
{
public:
    YSerialTapFBNode() : YNestedCombNode(YNestedCombForm::Feedback, false) {}

    // "c", or an optional "c;" followed by the comb's "gain;milliseconds", which also begin the
    // weight list (the third number weights the third child).
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    float GetTapGain(int32_t channel) const noexcept { return tapGains[channel]; }
    float GetChannelWeight(int32_t channel, int32_t child) const noexcept { return channelWeights[channel][child]; }

private:
    int32_t TappedChildren() const noexcept { return (children.Count() > 2 ? children.Count() : 2) - 1; }

    bool cFlag = false;
    YFloatArray givenWeights;
    YChannelFloats tapGains;
    YArray<YFloatArray, 2> channelWeights;
};

} // namespace corvale
