#pragma once

#include "reverb/YDelayNode.h"
#include "reverb/YNodeSupport.h"

namespace corvale
{

// The coefficient argument of the allpasses ("coefficient;milliseconds") and the per-channel
// coefficient: exp(L K) over the loop's delay L (the line, and in "allpassn" the children's loop
// delays), times the given coefficient or an A value scaled by 2/3; no random sign.
class YAllpassArguments
{
public:
    void Read(YString text, YNodeDelayTime& delayTime);
    // One A value when no nonzero coefficient was given.
    void Count(YNodeCounters& counters) const noexcept;
    float DrawCoefficient(double lineLength, YNodeValues& values) const noexcept;

private:
    bool gainGiven = false;
    float gain = 0.0f;
};

// One chunk of a Schroeder allpass: h = x - a d, y = a h + d, and the line takes h in place of d.
// input and output may be the same buffer.
void RunAllpassChunk(float* line, const float* input, float* output, int32_t count, float coefficient) noexcept;

// "allpass": (a + z^-L) / (1 + a z^-L) per channel. Reports no latency. A channel without a line
// length passes its input through.
class YAllpassNode : public YDelayNode
{
public:
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    int32_t GetLatency(int32_t channel) override;
    // The line's length, and its spread for the channel's coefficient.
    double GetLoopDelay(int32_t channel) override;
    double GetLoopDelayVariance(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    float GetCoefficient(int32_t channel) const noexcept { return coefficients[channel]; }

private:
    YAllpassArguments arguments;
    YChannelFloats coefficients;
};

// "allpassn": the allpass with children in series on the delayed signal inside the loop.
class YAllpassNNode : public YSplitDelayNode
{
public:
    bool AddChild(std::unique_ptr<YAlgorithmNode>& child) override;
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    // The line's length and the children's loop delays, and the spread of that loop for the
    // channel's coefficient.
    double GetLoopDelay(int32_t channel) override;
    double GetLoopDelayVariance(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    float GetCoefficient(int32_t channel) const noexcept { return coefficients[channel]; }

private:
    YAllpassArguments arguments;
    YChannelFloats coefficients;
    YNodeChildren children;
    YJointBlocks jointBlocks;
};

} // namespace corvale
