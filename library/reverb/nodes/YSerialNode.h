#pragma once

#include "dsp/signals/YSignalBlockArrays.h"
#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/nodes/YNodeSupport.h"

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
    double GetLoopDelay(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;
    void Touch(int32_t samples) const noexcept override;

    int32_t GetChildCount() const noexcept { return children.Count(); }
    YAlgorithmNode* GetChild(int32_t index) const noexcept { return children[index]; }

protected:
    // Handles a ProcessChannels call that needs no joint work (the flag is clear: channel by
    // channel; no children: a copy) and answers whether it did.
    bool ProcessWithoutJointWork(const float* const* inputs, float* const* outputs, int32_t count,
                                 int32_t channelCount) noexcept;

    YNodeChildren children;
};

// A serial group that AssignValues of channel 0 leaves out with the given probability.
class YBypassNode : public YSerialNode
{
public:
    void SetArguments(YString text) override;
    // None while left out.
    double GetLoopDelay(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    bool IsBypassed() const noexcept { return bypassed; }

private:
    bool bypassed = false;
    float probability = 0.5f;
};

// The parallel and serial tap forms: the children's outputs (fed side by side, or tapped along a
// chain) summed with a gain that normalises their power, each child weighted in the "w" forms.
// Holds the c flag (reserve one A value per child; the "w" forms take them as weights), the given
// weights, and per channel the gain and the children's weights.
class YParallelBase : public YSerialNode
{
public:
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    // Parallel: the integer mean of the children's latencies; serial tap: their sum. The same for
    // the loop delays (the mean unrounded).
    int32_t GetLatency(int32_t channel) override;
    double GetLoopDelay(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    float GetChannelGain(int32_t channel) const noexcept { return channelGains[channel]; }
    float GetChannelWeight(int32_t channel, int32_t child) const noexcept { return channelWeights[channel][child]; }

protected:
    YParallelBase(bool serialTap, bool weighted) : serialTap(serialTap), weighted(weighted) {}

    bool cFlag = false;
    YFloatArray givenWeights;

private:
    // How many channels have their values (and, in the joint path, their work blocks).
    int32_t AssignedChannels() const noexcept;

    bool serialTap;
    bool weighted;
    YChannelFloats channelGains;
    YArray<YFloatArray, 2> channelWeights;
    YJointBlocks jointBlocks;
};

class YParallelNode : public YParallelBase
{
public:
    YParallelNode() : YParallelBase(false, false) {}
    // "c" or "c;..." sets the c flag; anything else is ignored.
    void SetArguments(YString text) override;

protected:
    explicit YParallelNode(bool serialTap) : YParallelBase(serialTap, false) {}
};

class YSerialTapNode : public YParallelNode
{
public:
    YSerialTapNode() : YParallelNode(true) {}
};

class YParallelWNode : public YParallelBase
{
public:
    YParallelWNode() : YParallelBase(false, true) {}
    // "c", or an optional "c;" followed by weights separated by ';'.
    void SetArguments(YString text) override;

protected:
    explicit YParallelWNode(bool serialTap) : YParallelBase(serialTap, true) {}
};

class YSerialTapWNode : public YParallelWNode
{
public:
    YSerialTapWNode() : YParallelWNode(true) {}
};

} // namespace corvale
