/*
 * Runs a feedback loop whose delayed signal passes through the child nodes in series, with
 * weighted taps between them forming the output. Set-up goes from argument text to value counting
 * to per-channel weights and tap gains, and both processing paths depend on the arrays that last
 * step grows. Audio is read from the split delay line, altered in place by one child after
 * another, mixed with the input and written back. One path handles a single channel, the other
 * hands the children all served channels together.
 */
#include "reverb/feedback/YSerialTapFBNode.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <cmath>

namespace corvale
{

void YSerialTapFBNode::SetArguments(YString text)
{
    cFlag = ReadCFlag(text);
    // With nothing after the flag, the comb arguments and the weights keep what they had.
    if (text.IsEmpty())
        return;
    // Both calls parse the same text, so in "0.5;30;0.8" the numbers 0.5 and 30 set the comb and
    // are also weights 0 and 1.
    YNestedCombNode::SetArguments(text);
    ReadWeightList(text, givenWeights);
}

void YSerialTapFBNode::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    YNestedCombNode::Prepare(settings, counters);
    if (cFlag)
        counters.aValues += children.Count();
}

void YSerialTapFBNode::AssignValues(int32_t channel, YNodeValues& values)
{
    children.AssignValues(channel, values);
    AssignCombValues(channel, values);
    GrowForChannel(channelWeights, channel);
    GrowForChannel(tapGains, channel);
    // Fills this channel's weights and returns the matching gain, so both arrays must have been
    // grown to the channel first.
    tapGains[channel] = TakeChildWeights(values, cFlag, givenWeights, children, channelWeights[channel]);
}

void YSerialTapFBNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (children.IsEmpty())
    {
        if (count > 0)
            platform::ZeroFloats(output, count);
        return;
    }
    const int32_t length = LineLength(channel);
    if (length == 0 || channel >= tapGains.Count())
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    YSplitDelayLine& line = lines[channel];
    const float g = feedbackGains[channel];
    const float scale = tapGains[channel] * outputGains[channel];
    const float* weights = channelWeights[channel].Data();
    const int32_t childCount = children.Count();
    const int32_t tapped = TappedChildren();
    alignas(32) float loop[kNodeBlockSamples];
    alignas(32) float taps[kNodeBlockSamples];
    // A whole chunk is read before any of it is written back, so a chunk must not exceed the line.
    // With length 100, input sample 0 reaches the first child at sample 100.
    ForEachChunk(count, ChunkLimit(length), [&](int32_t done, int32_t k) {
        const float* x = input + done;
        float* y = output + done;
        line.Read(loop, k);
        platform::ZeroFloats(taps, k);
        for (int32_t i = 0; i < childCount; ++i)
        {
            children[i]->ProcessChannel(channel, loop, loop, k);
            // With three children tapped is 2: children 0 and 1 are heard directly and child 2
            // only feeds the loop. A single child is still tapped.
            if (i < tapped)
                YVectorKernels::AddScaled(taps, loop, k, weights[i]);
        }
        // The input is consumed here, before y is written, so input and output may be the same
        // buffer.
        for (int32_t i = 0; i < k; ++i)
            loop[i] = loop[i] * g + x[i];
        line.Write(loop, k);
        platform::MultiplyByConstant(taps, scale, y, k);
    });
}

void YSerialTapFBNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                       int32_t channelCount) noexcept
{
    if (children.IsEmpty())
    {
        for (int32_t c = 0; c < channelCount; ++c)
        {
            if (count > 0)
                platform::ZeroFloats(outputs[c], count);
        }
        return;
    }
    if (!jointChannels)
    {
        YAlgorithmNode::ProcessChannels(inputs, outputs, count, channelCount);
        return;
    }
    int32_t longest = 0;
    int32_t available = JointChannels(channelCount, longest);
    // Channels without a tap gain have no weights either, so they must not enter the joint loop.
    if (available > tapGains.Count())
        available = tapGains.Count();
    const int32_t served = ServeJointChannels(longest > 0 ? available : 0, inputs, outputs, count, channelCount);
    if (served == 0)
        return;
    float* const* loop = jointBlocks.Blocks(0);
    float* const* taps = jointBlocks.Blocks(1);
    const int32_t childCount = children.Count();
    const int32_t tapped = TappedChildren();
    ForEachChunk(count, longest, [&](int32_t done, int32_t k) {
        for (int32_t c = 0; c < served; ++c)
        {
            lines[c].Read(loop[c], k);
            platform::ZeroFloats(taps[c], k);
        }
        for (int32_t i = 0; i < childCount; ++i)
        {
            // Children may work across channels, so the blocks of all served channels must be read
            // before the first child runs.
            children[i]->ProcessChannels(loop, loop, k, served);
            if (i < tapped)
            {
                for (int32_t c = 0; c < served; ++c)
                    YVectorKernels::AddScaled(taps[c], loop[c], k, channelWeights[c][i]);
            }
        }
        for (int32_t c = 0; c < served; ++c)
        {
            const float* x = inputs[c] + done;
            const float g = feedbackGains[c];
            for (int32_t i = 0; i < k; ++i)
                loop[c][i] = loop[c][i] * g + x[i];
            lines[c].Write(loop[c], k);
            platform::MultiplyByConstant(taps[c], tapGains[c] * outputGains[c], outputs[c] + done, k);
        }
    });
}

} // namespace corvale
