/*
 * Runs groups of child nodes as one node: a chain working in the output buffer, a chain that a
 * random draw can leave out, and sums of children scaled by a stored gain. On set-up, Prepare
 * counts the values needed, then AssignValues takes them channel by channel, children before their
 * container; processing only reads what was stored. Prepare also settles how ProcessChannels
 * works: when the children ask for joint work, all channels go to each child together, otherwise
 * they are handled channel by channel.
 */
#include "reverb/nodes/YSerialNode.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <cmath>

namespace corvale
{

namespace
{

// A channel whose output already is its input is skipped, so an in-place call costs no copy.
void CopyChannels(const float* const* inputs, float* const* outputs, int32_t count, int32_t channelCount) noexcept
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        if (inputs[c] != outputs[c] && count > 0)
            platform::CopyFloats(inputs[c], outputs[c], count);
    }
}

} // namespace

// --- YSerialNode ---------------------------------------------------------------------------------

bool YSerialNode::AddChild(std::unique_ptr<YAlgorithmNode>& child)
{
    children.Add(child);
    // Every child is accepted; the parser turns a false answer into an error at the child's name.
    return true;
}

void YSerialNode::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    if (children.Prepare(settings, counters))
        jointChannels = true;
}

void YSerialNode::Reset()
{
    children.Reset();
}

int32_t YSerialNode::GetLatency(int32_t channel)
{
    return children.SumLatencies(channel);
}

double YSerialNode::GetLoopDelay(int32_t channel)
{
    return children.SumLoopDelays(channel);
}

void YSerialNode::Touch(int32_t samples) const noexcept
{
    platform::TouchBytes(this, sizeof(YSerialNode));
    children.Touch(samples);
}

void YSerialNode::AssignValues(int32_t channel, YNodeValues& values)
{
    children.AssignValues(channel, values);
}

void YSerialNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (children.IsEmpty())
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    // Only the first child reads the caller's input. The others read and write output, so every
    // child must accept the same buffer on both sides.
    children[0]->ProcessChannel(channel, input, output, count);
    for (int32_t i = 1; i < children.Count(); ++i)
        children[i]->ProcessChannel(channel, output, output, count);
}

// A false answer means that the flag is set and there is at least one child, which lets the
// callers use children[0] without a test of their own.
bool YSerialNode::ProcessWithoutJointWork(const float* const* inputs, float* const* outputs, int32_t count,
                                          int32_t channelCount) noexcept
{
    if (!jointChannels)
        YAlgorithmNode::ProcessChannels(inputs, outputs, count, channelCount);
    else if (children.IsEmpty())
        CopyChannels(inputs, outputs, count, channelCount);
    else
        return false;
    return true;
}

void YSerialNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                  int32_t channelCount) noexcept
{
    if (ProcessWithoutJointWork(inputs, outputs, count, channelCount))
        return;
    children[0]->ProcessChannels(inputs, outputs, count, channelCount);
    for (int32_t i = 1; i < children.Count(); ++i)
        children[i]->ProcessChannels(outputs, outputs, count, channelCount);
}

// --- YBypassNode ---------------------------------------------------------------------------------

void YBypassNode::SetArguments(YString text)
{
    // "0.3" leaves the group out in about 30 % of the draws. 1 always does, because DrawUnit stays
    // below 1, and "30" is clamped to 1.
    probability = static_cast<float>(ClampArgument(text.ToDouble(), 0.0, 1.0));
}

void YBypassNode::AssignValues(int32_t channel, YNodeValues& values)
{
    // The children take their values even if the group is then left out, so the cursors and random
    // state that later nodes see do not depend on the outcome.
    YSerialNode::AssignValues(channel, values);
    // Channel 0 decides for all channels, so that they are left out together; the others draw
    // nothing here.
    if (channel != 0)
        return;
    bypassed = values.DrawUnit() <= probability;
    // Children that are left out do not run, so they are reset now rather than resuming with old
    // signal when a later pass lets the group in again.
    if (bypassed)
        YSerialNode::Reset();
}

void YBypassNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (bypassed)
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
    else
        YSerialNode::ProcessChannel(channel, input, output, count);
}

void YBypassNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                  int32_t channelCount) noexcept
{
    if (bypassed)
        CopyChannels(inputs, outputs, count, channelCount);
    else
        YSerialNode::ProcessChannels(inputs, outputs, count, channelCount);
}

// --- Parallel and serial tap ---------------------------------------------------------------------

void YParallelBase::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    YSerialNode::Prepare(settings, counters);
    // Counted after the children's own A values, the order in which AssignValues takes them. With
    // 3 children this adds 3; the plain forms reserve them too, while only the weighted forms hand
    // the flag to TakeChildWeights.
    if (cFlag)
        counters.aValues += children.Count();
}

double YBypassNode::GetLoopDelay(int32_t channel)
{
    return bypassed ? 0.0 : YSerialNode::GetLoopDelay(channel);
}

int32_t YParallelBase::GetLatency(int32_t channel)
{
    const int32_t sum = children.SumLatencies(channel);
    if (serialTap)
        return sum;
    // Integer division drops the fraction: latencies of 3 and 4 give 3. The test keeps an empty
    // group from dividing by zero.
    return children.IsEmpty() ? 0 : sum / children.Count();
}

double YParallelBase::GetLoopDelay(int32_t channel)
{
    const double sum = children.SumLoopDelays(channel);
    if (serialTap)
        return sum;
    return children.IsEmpty() ? 0.0 : sum / children.Count();
}

void YParallelBase::AssignValues(int32_t channel, YNodeValues& values)
{
    // The children go first: the gain is worked out from them, and this node's weights follow
    // theirs in the A list.
    YSerialNode::AssignValues(channel, values);
    GrowForChannel(channelGains, channel);
    if (weighted)
    {
        GrowForChannel(channelWeights, channel);
        channelGains[channel] = TakeChildWeights(values, cFlag, givenWeights, children, channelWeights[channel]);
    }
    else
        channelGains[channel] = NormalisingGain(children.SumPowerGains());
    // Per channel, block 0 takes a child's output and block 1 the running sum. Reserving them here
    // keeps that allocation out of the noexcept processing path.
    if (jointChannels)
        jointBlocks.Reserve(channel, 2);
}

// AssignValues grows the gains before the weights, so the weighted forms go by the smaller count:
// 2 gains with 1 weight list make 1 usable channel.
int32_t YParallelBase::AssignedChannels() const noexcept
{
    const int32_t gains = channelGains.Count();
    return weighted && channelWeights.Count() < gains ? channelWeights.Count() : gains;
}

void YParallelBase::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    // A channel that AssignValues has not reached has no gain or weights, so it takes the base
    // class's path instead of indexing past the arrays.
    if (children.IsEmpty() || channel >= AssignedChannels())
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    const float gain = channelGains[channel];
    const float* weights = weighted ? channelWeights[channel].Data() : nullptr;
    alignas(32) float work[kNodeBlockSamples];
    // Kept apart from output until every child has read the chunk, so that input and output may be
    // the same buffer.
    alignas(32) float sum[kNodeBlockSamples];
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        platform::ZeroFloats(sum, k);
        for (int32_t i = 0; i < children.Count(); ++i)
        {
            // In a serial tap, work still holds the previous child's output. Weights and gain go
            // into the sum only, so a small weight does not quieten the rest of the chain. Two
            // children that each halve a 1.0 add 0.5 + 0.25 = 0.75 as a tap, but 0.5 + 0.5 = 1.0
            // side by side, before weights and gain.
            if (serialTap && i > 0)
                children[i]->ProcessChannel(channel, work, work, k);
            else
                children[i]->ProcessChannel(channel, input + done, work, k);
            // Mind the argument order: AddScaled takes the destination first, AddInPlace takes it
            // second.
            if (weights)
                YVectorKernels::AddScaled(sum, work, k, weights[i]);
            else
                platform::AddInPlace(work, sum, k);
        }
        platform::MultiplyByConstant(sum, gain, output + done, k);
    });
}

void YParallelBase::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                    int32_t channelCount) noexcept
{
    if (ProcessWithoutJointWork(inputs, outputs, count, channelCount))
        return;
    // A channel needs both its values and its work blocks, so the smaller count limits the joint
    // loop.
    const int32_t assigned = AssignedChannels();
    const int32_t blocks = jointBlocks.GetChannelCount();
    const int32_t served =
        ServeJointChannels(assigned < blocks ? assigned : blocks, inputs, outputs, count, channelCount);
    float* const* work = jointBlocks.Blocks(0);
    float* const* sum = jointBlocks.Blocks(1);
    const float** in = jointBlocks.Inputs();
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        for (int32_t c = 0; c < served; ++c)
        {
            // ProcessChannels has no offset parameter, so the input pointers are moved on by done,
            // while work and sum start again at 0 for each chunk.
            in[c] = inputs[c] + done;
            platform::ZeroFloats(sum[c], k);
        }
        for (int32_t i = 0; i < children.Count(); ++i)
        {
            if (serialTap && i > 0)
                children[i]->ProcessChannels(work, work, k, served);
            else
                children[i]->ProcessChannels(in, work, k, served);
            for (int32_t c = 0; c < served; ++c)
            {
                if (weighted)
                    YVectorKernels::AddScaled(sum[c], work[c], k, channelWeights[c][i]);
                else
                    platform::AddInPlace(work[c], sum[c], k);
            }
        }
        // Outputs are written only after the last child has read this chunk, since an output may
        // also be an input and a joint child can read any served channel.
        for (int32_t c = 0; c < served; ++c)
            platform::MultiplyByConstant(sum[c], channelGains[c], outputs[c] + done, k);
    });
}

void YParallelNode::SetArguments(YString text)
{
    cFlag = ReadCFlag(text);
}

void YParallelWNode::SetArguments(YString text)
{
    // The flag stands before the weights in the text, so it is read first.
    cFlag = ReadCFlag(text);
    ReadWeightList(text, givenWeights);
}

} // namespace corvale
