#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YNodeValues.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// The base of every processing node of a late generator's tree. The owner builds the tree
// (ParseAlgorithm), lets it count and take its values (Prepare through YNodeValues::Refresh, then
// AssignValues per channel in ascending order), calls Reset when its reset trigger changes and
// processes blocks of float samples, one buffer per channel. A tree is used by one thread at a
// time: the set-up calls may allocate and throw std::bad_alloc and run while no thread processes
// the tree; ProcessChannel and ProcessChannels allocate nothing, take no lock and throw nothing.
// Input and output buffers of a call may be the same buffer.
class YAlgorithmNode
{
public:
    YAlgorithmNode() = default;
    YAlgorithmNode(const YAlgorithmNode&) = delete;
    YAlgorithmNode& operator=(const YAlgorithmNode&) = delete;
    virtual ~YAlgorithmNode() = default;

    // Takes child (moving it out) and answers true, or answers false and leaves child alone; a
    // leaf refuses every child.
    virtual bool AddChild(std::unique_ptr<YAlgorithmNode>& child);
    // The text between the parentheses of the node's definition; called at most once, before
    // the children are added, and only with a non-empty text.
    virtual void SetArguments(YString text);
    // Adds to counters exactly what one AssignValues pass takes from each list; runs on every
    // refresh.
    virtual void Prepare(const YNodeSettings& settings, YNodeCounters& counters);
    // Clears the node's delay lines; AssignValues runs for every channel before processing again.
    virtual void Reset();
    virtual double GetPowerGain();
    // Delay in samples that the node puts on the channel (counts towards feedback loops).
    virtual int32_t GetLatency(int32_t channel);
    // Samples a signal spends in the node on average on one trip round a feedback loop that holds
    // it and that the loop's gain must cover: its latency (allpasses count none: their lines lose
    // their own part of the decay, at every frequency alike). A loop's gain follows the sum over
    // its nodes, so that every loop decays by 60 dB in the decay time whatever it holds. Set-up
    // path, valid once the channel's values are assigned.
    virtual double GetLoopDelay(int32_t channel);
    // Takes the channel's values from the value set, in tree order.
    virtual void AssignValues(int32_t channel, YNodeValues& values);
    // Audio thread. The base copies input to output.
    virtual void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept;
    // Audio thread. The base runs ProcessChannel for each channel in ascending order.
    virtual void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                 int32_t channelCount) noexcept;

    // Reads what the node's next block of up to samples samples reads (its own fields, the lines'
    // stretches at their positions, filter states, children) and changes nothing: the end of a
    // set-up brings it back into the cache for the first block after it. Set-up path. The base
    // reads the node's first cache line.
    virtual void Touch(int32_t samples) const noexcept;

    // Whether the node must see all channels of a block in one ProcessChannels call.
    bool NeedsJointChannels() const noexcept { return jointChannels; }

protected:
    bool jointChannels = false;
};

} // namespace corvale

namespace corvale
{

// The owned, ordered children of a node that accepts them, with the calls every such node passes
// on to them in child order.
class YNodeChildren
{
public:
    void Add(std::unique_ptr<YAlgorithmNode>& child) { nodes.Add(std::move(child)); }
    int32_t Count() const noexcept { return nodes.Count(); }
    bool IsEmpty() const noexcept { return nodes.IsEmpty(); }
    YAlgorithmNode* operator[](int32_t index) const noexcept { return nodes[index].get(); }

    // Prepares every child and answers whether any of them needs all channels at once.
    bool Prepare(const YNodeSettings& settings, YNodeCounters& counters);
    void Reset();
    void AssignValues(int32_t channel, YNodeValues& values);
    int32_t SumLatencies(int32_t channel);
    double SumLoopDelays(int32_t channel);
    double SumPowerGains();
    // Touch on every child.
    void Touch(int32_t samples) const noexcept;

private:
    YArray<std::unique_ptr<YAlgorithmNode>> nodes;
};

} // namespace corvale
