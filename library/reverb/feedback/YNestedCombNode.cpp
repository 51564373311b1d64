/*
 * Runs a feedback comb whose loop contains child nodes. A chunk is read from the delay line, sent
 * through the children, combined with the input by RunCombChunk and written back to the line; the
 * form decides which children act before the output is tapped. AssignValues must run first,
 * because it sets the line length and the two gains without which a channel passes its input
 * through. ProcessChannel and ProcessChannels hold the same signal flow, for one channel and for
 * several, so a change to one belongs in the other.
 */
#include "reverb/feedback/YNestedCombNode.h"

namespace corvale
{

bool YNestedCombNode::AddChild(std::unique_ptr<YAlgorithmNode>& child)
{
    children.Add(child);
    return true;
}

void YNestedCombNode::SetArguments(YString text)
{
    arguments.Read(text, delayTime);
}

void YNestedCombNode::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    YSplitDelayNode::Prepare(settings, counters);
    arguments.Count(counters);
    // A single child asking for joint processing is enough to switch this node to it, and the flag
    // is not cleared again here.
    if (children.Prepare(settings, counters))
        jointChannels = true;
}

void YNestedCombNode::Reset()
{
    YSplitDelayNode::Reset();
    children.Reset();
}

void YNestedCombNode::Touch(int32_t samples) const noexcept
{
    YSplitDelayNode::Touch(samples);
    platform::TouchBytes(this, sizeof(YNestedCombNode));
    platform::TouchElements(feedbackGains);
    platform::TouchElements(outputGains);
    children.Touch(samples);
}

int32_t YNestedCombNode::GetLatency(int32_t channel)
{
    return LineLength(channel) + children.SumLatencies(channel);
}

void YNestedCombNode::AssignCombValues(int32_t channel, YNodeValues& values)
{
    // The children must have their values already, because their loop delays are summed next. The
    // base call sets the line length used in the same sum.
    YSplitDelayNode::AssignValues(channel, values);
    // The loop holds the line and the children: their allpasses count with their delays.
    const double loopLength = LineLength(channel) + children.SumLoopDelays(channel);
    GrowForChannel(feedbackGains, channel);
    GrowForChannel(outputGains, channel);
    // The gains are derived from the full loop: a line of 1,000 samples with child delays of 150
    // and 50 counts as 1,200. Using the line alone would make the decay too slow.
    arguments.DrawGains(loopLength, values, linear, feedbackGains[channel], outputGains[channel]);
    // The two blocks per channel are the delayed signal and the loop signal of ProcessChannels.
    // The single-channel path uses stack buffers instead.
    if (jointChannels)
        jointBlocks.Reserve(channel, 2);
}

void YNestedCombNode::AssignValues(int32_t channel, YNodeValues& values)
{
    children.AssignValues(channel, values);
    AssignCombValues(channel, values);
}

void YNestedCombNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    const int32_t length = LineLength(channel);
    // A length of 0 must leave here, as it would give chunks without samples. The second test
    // protects the gain reads below.
    if (length == 0 || channel >= feedbackGains.Count())
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    YSplitDelayLine& line = lines[channel];
    const float g = feedbackGains[channel];
    const float o = outputGains[channel];
    const int32_t childCount = children.Count();
    alignas(32) float delayed[kNodeBlockSamples];
    alignas(32) float loop[kNodeBlockSamples];
    // A chunk must fit both the stack buffers and the line. If it were longer than the line, the
    // read would need samples that this same chunk has yet to write.
    ForEachChunk(count, ChunkLimit(length), [&](int32_t done, int32_t k) {
        line.Read(delayed, k);
        float* returning = delayed;
        if (form == YNestedCombForm::LoopSum)
        {
            // In this form the children run in place, since the output is taken after them and the
            // untouched delayed signal isn't needed.
            for (int32_t i = 0; i < childCount; ++i)
                children[i]->ProcessChannel(channel, delayed, delayed, k);
        }
        else
        {
            // The children after the output tap run from the tapped signal into the loop block.
            int32_t first = 0;
            // The first child changes the delayed block itself, so both output and feedback hear
            // it. If it is the only child, the loop block stays unused.
            if (form == YNestedCombForm::SharedFirst && childCount > 0)
            {
                children[0]->ProcessChannel(channel, delayed, delayed, k);
                first = 1;
            }
            if (first < childCount)
            {
                // Writing to a second block keeps the delayed signal intact for the output. With
                // three children, the Feedback form runs child 0 from delayed to loop and then 1
                // and 2 in place; SharedFirst runs 0 in place, 1 from delayed to loop and 2 in
                // place.
                children[first]->ProcessChannel(channel, delayed, loop, k);
                for (int32_t i = first + 1; i < childCount; ++i)
                    children[i]->ProcessChannel(channel, loop, loop, k);
                returning = loop;
            }
        }
        RunCombChunk(form == YNestedCombForm::LoopSum ? YCombTap::LoopSum : YCombTap::Delayed, delayed, returning,
                     input + done, output + done, k, g, o);
        // The line is written last, after RunCombChunk has had the returning block, so that the
        // chunk's input enters the loop.
        line.Write(returning, k);
    });
}

int32_t YNestedCombNode::JointChannels(int32_t channelCount, int32_t& longestChunk) const noexcept
{
    // A channel counts only if it has work blocks, a line and gains, so the smallest of the three
    // sizes decides. The chunk limit looks just at the channels the caller asked for.
    int32_t available = jointBlocks.GetChannelCount();
    if (available > lines.Count())
        available = lines.Count();
    if (available > feedbackGains.Count())
        available = feedbackGains.Count();
    longestChunk = ShortestLine(lines, channelCount < available ? channelCount : available);
    return available;
}

void YNestedCombNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                      int32_t channelCount) noexcept
{
    if (!jointChannels)
    {
        YAlgorithmNode::ProcessChannels(inputs, outputs, count, channelCount);
        return;
    }
    int32_t longest = 0;
    const int32_t available = JointChannels(channelCount, longest);
    // A limit of 0 means that one of the channels has no line; then none is offered for joint
    // processing.
    const int32_t served = ServeJointChannels(longest > 0 ? available : 0, inputs, outputs, count, channelCount);
    if (served == 0)
        return;
    float* const* delayed = jointBlocks.Blocks(0);
    float* const* loop = jointBlocks.Blocks(1);
    const int32_t childCount = children.Count();
    ForEachChunk(count, longest, [&](int32_t done, int32_t k) {
        for (int32_t c = 0; c < served; ++c)
            lines[c].Read(delayed[c], k);
        float* const* returning = delayed;
        if (form == YNestedCombForm::LoopSum)
        {
            // Children get all served channels in one call, which lets them mix across channels;
            // that is why the lines of all channels are read before this step.
            for (int32_t i = 0; i < childCount; ++i)
                children[i]->ProcessChannels(delayed, delayed, k, served);
        }
        else
        {
            int32_t first = 0;
            if (form == YNestedCombForm::SharedFirst && childCount > 0)
            {
                children[0]->ProcessChannels(delayed, delayed, k, served);
                first = 1;
            }
            // Without a child left to run, the returning signal stays the delayed block, as in a
            // plain comb.
            if (first < childCount)
            {
                children[first]->ProcessChannels(delayed, loop, k, served);
                for (int32_t i = first + 1; i < childCount; ++i)
                    children[i]->ProcessChannels(loop, loop, k, served);
                returning = loop;
            }
        }
        const YCombTap tap = form == YNestedCombForm::LoopSum ? YCombTap::LoopSum : YCombTap::Delayed;
        // Combining and writing wait until the children have finished with all channels. Each
        // channel keeps its own gains and line.
        for (int32_t c = 0; c < served; ++c)
        {
            RunCombChunk(tap, delayed[c], returning[c], inputs[c] + done, outputs[c] + done, k, feedbackGains[c],
                         outputGains[c]);
            lines[c].Write(returning[c], k);
        }
    });
}

} // namespace corvale
