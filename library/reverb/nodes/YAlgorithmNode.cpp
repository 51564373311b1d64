/*
 * Supplies the behaviour of a node that overrides nothing, a leaf that copies its input and adds
 * no delay, and the calls that a parent passes on to its children. Derived nodes also fall back on
 * the base ProcessChannel when they cannot run. Children are visited in list order, which decides
 * the values they receive.
 */
#include "reverb/nodes/YAlgorithmNode.h"

#include "platform/signalkit/SignalKit.h"

namespace corvale
{

bool YAlgorithmNode::AddChild(std::unique_ptr<YAlgorithmNode>&)
{
    return false;
}

void YAlgorithmNode::SetArguments(YString)
{
}

void YAlgorithmNode::Prepare(const YNodeSettings&, YNodeCounters&)
{
}

void YAlgorithmNode::Reset()
{
}

double YAlgorithmNode::GetPowerGain()
{
    // A plain copy keeps the power; TakeChildWeights multiplies a child's squared weight by this.
    return 1.0;
}

int32_t YAlgorithmNode::GetLatency(int32_t)
{
    return 0;
}

double YAlgorithmNode::GetLoopDelay(int32_t channel)
{
    // The call is virtual, so a node that overrides only GetLatency, like the vibrato, reports its
    // own delay here too.
    return GetLatency(channel);
}

void YAlgorithmNode::AssignValues(int32_t, YNodeValues&)
{
}

void YAlgorithmNode::ProcessChannel(int32_t, const float* input, float* output, int32_t count) noexcept
{
    // In-place calls have nothing to copy.
    if (input != output && count > 0)
        platform::CopyFloats(input, output, count);
}

void YAlgorithmNode::Touch(int32_t) const noexcept
{
    platform::TouchBytes(this, sizeof(YAlgorithmNode));
}

void YAlgorithmNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                     int32_t channelCount) noexcept
{
    for (int32_t channel = 0; channel < channelCount; ++channel)
        ProcessChannel(channel, inputs[channel], outputs[channel], count);
}

} // namespace corvale

namespace corvale
{

bool YNodeChildren::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    bool joint = false;
    for (auto& child : nodes)
    {
        // A statement of its own, so that a joint child found earlier cannot short-circuit the
        // counting of later ones. The flag is read afterwards because Prepare may set it.
        child->Prepare(settings, counters);
        joint = joint || child->NeedsJointChannels();
    }
    return joint;
}

void YNodeChildren::Reset()
{
    for (auto& child : nodes)
        child->Reset();
}

void YNodeChildren::Touch(int32_t samples) const noexcept
{
    platform::TouchElements(nodes);
    for (const auto& child : nodes)
        child->Touch(samples);
}

void YNodeChildren::AssignValues(int32_t channel, YNodeValues& values)
{
    // Reordering these calls would hand the drawn values to different children.
    for (auto& child : nodes)
        child->AssignValues(channel, values);
}

int32_t YNodeChildren::SumLatencies(int32_t channel)
{
    int32_t sum = 0;
    for (auto& child : nodes)
        sum += child->GetLatency(channel);
    return sum;
}

double YNodeChildren::SumLoopDelays(int32_t channel)
{
    double sum = 0.0;
    for (auto& child : nodes)
        sum += child->GetLoopDelay(channel);
    return sum;
}

double YNodeChildren::SumPowerGains()
{
    // Unweighted, and 0 without children, unlike the 1 of a single plain node.
    double sum = 0.0;
    for (auto& child : nodes)
        sum += child->GetPowerGain();
    return sum;
}

} // namespace corvale
