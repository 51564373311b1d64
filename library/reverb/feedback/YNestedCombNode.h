#pragma once

#include "reverb/feedback/YCombNode.h"
#include "reverb/feedback/YDelayNode.h"

namespace corvale
{

// Where the children of a nested comb sit: "n" on the feedback path only (output before them),
// "nb" on the delayed signal before the loop sum (output = loop sum), "ni" the first child shared
// by output and feedback, the others on the feedback path only.
enum class YNestedCombForm
{
    Feedback,
    LoopSum,
    SharedFirst,
};

// The feedback combs with child nodes inside the loop ("combn", "combnb", "combni" and their
// "x" forms) and the base of the serial tap feedback chain. The children's latencies count
// towards the loop length of the decay gain; blocks run in chunks no longer than the channel's
// line (and 1,024 samples), so the children run once per chunk. A channel without a line length
// passes its input through.
class YNestedCombNode : public YSplitDelayNode
{
public:
    bool AddChild(std::unique_ptr<YAlgorithmNode>& child) override;
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;
    void Touch(int32_t samples) const noexcept override;

    float GetFeedbackGain(int32_t channel) const noexcept { return feedbackGains[channel]; }
    float GetOutputGain(int32_t channel) const noexcept { return outputGains[channel]; }

protected:
    YNestedCombNode(YNestedCombForm form, bool linear) : form(form), linear(linear) {}

    // The comb's own values after the children's: delay, loop length, gains.
    void AssignCombValues(int32_t channel, YNodeValues& values);
    // How many channels a joint call can serve, and the chunk limit over them (0: some served
    // channel has no line, so everything passes through).
    int32_t JointChannels(int32_t channelCount, int32_t& longestChunk) const noexcept;

    YCombArguments arguments;
    YChannelFloats feedbackGains;
    YChannelFloats outputGains;
    YNodeChildren children;
    YJointBlocks jointBlocks;

private:
    YNestedCombForm form;
    bool linear;
};

class YCombNNode : public YNestedCombNode
{
public:
    YCombNNode() : YNestedCombNode(YNestedCombForm::Feedback, false) {}
};

class YCombNBNode : public YNestedCombNode
{
public:
    YCombNBNode() : YNestedCombNode(YNestedCombForm::LoopSum, false) {}
};

class YCombNINode : public YNestedCombNode
{
public:
    YCombNINode() : YNestedCombNode(YNestedCombForm::SharedFirst, false) {}
};

class YXCombNNode : public YNestedCombNode
{
public:
    YXCombNNode() : YNestedCombNode(YNestedCombForm::Feedback, true) {}
};

class YXCombNBNode : public YNestedCombNode
{
public:
    YXCombNBNode() : YNestedCombNode(YNestedCombForm::LoopSum, true) {}
};

class YXCombNINode : public YNestedCombNode
{
public:
    YXCombNINode() : YNestedCombNode(YNestedCombForm::SharedFirst, true) {}
};

} // namespace corvale
