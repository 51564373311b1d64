#pragma once

#include "dsp/YSignalBlockArrays.h"
#include "reverb/YAlgorithmNode.h"
#include "reverb/YNodeSupport.h"

namespace corvale
{

// The container nodes: "serial" runs its children one after the other, "bypass" is a serial group
// left out at random, "parallel" and "serialtap" sum their children's outputs (side by side, or
// tapped along a chain) with a power-normalising gain, and their "w" forms weight each child.
// Same threading rules as YAlgorithmNode.
class YSerialNode : public YAlgorithmNode
{
public:
    bool AddChild(std::unique_ptr<YAlgorithmNode>& child) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    int32_t GetChildCount() const noexcept { return children.Count(); }
    YAlgorithmNode* GetChild(int32_t index) const noexcept { return children[index]; }

protected:
    YNodeChildren children;
};

// A serial group that AssignValues of channel 0 leaves out with the given probability.
class YBypassNode : public YSerialNode
{
public:
    void SetArguments(YString text) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    bool IsBypassed() const noexcept { return bypassed; }

private:
    bool bypassed = false;
    float probability = 0.5f;
};

// Shared by the parallel and serial tap forms: the c flag (reserve one A value per child), the
// given weights, and per channel the output gain and the children's weights.
class YParallelBase : public YSerialNode
{
public:
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;

    float GetChannelGain(int32_t channel) const noexcept { return channelGains[channel]; }
    float GetChannelWeight(int32_t channel, int32_t child) const noexcept { return channelWeights[channel][child]; }

protected:
    // Whether the children are tapped along a chain rather than fed side by side.
    explicit YParallelBase(bool serialTap) : serialTap(serialTap) {}

    void AssignUnweighted(int32_t channel, YNodeValues& values);
    void AssignWeighted(int32_t channel, YNodeValues& values);
    void ProcessSummed(int32_t channel, const float* input, float* output, int32_t count, bool weighted) noexcept;
    void ProcessSummedJoint(const float* const* inputs, float* const* outputs, int32_t count, int32_t channelCount,
                            bool weighted) noexcept;

    bool cFlag = false;
    YFloatArray givenWeights;
    YChannelFloats channelGains;
    YArray<YFloatArray, 2> channelWeights;
    YJointBlocks jointBlocks;

private:
    bool serialTap;
};

class YParallelNode : public YParallelBase
{
public:
    YParallelNode() : YParallelBase(false) {}
    // "c" or "c;..." sets the c flag; anything else is ignored.
    void SetArguments(YString text) override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

protected:
    explicit YParallelNode(bool serialTap) : YParallelBase(serialTap) {}
};

class YSerialTapNode : public YParallelNode
{
public:
    YSerialTapNode() : YParallelNode(true) {}
    int32_t GetLatency(int32_t channel) override;
};

class YParallelWNode : public YParallelBase
{
public:
    YParallelWNode() : YParallelBase(false) {}
    // "c", or an optional "c;" followed by weights separated by ';'.
    void SetArguments(YString text) override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

protected:
    explicit YParallelWNode(bool serialTap) : YParallelBase(serialTap) {}
};

class YSerialTapWNode : public YParallelWNode
{
public:
    YSerialTapWNode() : YParallelWNode(true) {}
    int32_t GetLatency(int32_t channel) override;
};

} // namespace corvale
