/*
 * Turns audio into reverberation with a ring of delay-line blocks, working in two stages. During a
 * period, ProcessChannel or ProcessChannels has the blocks read their lines, sum the output and
 * mix into the segments. Once the period is full, FlushChannel or FlushPending filters the
 * segments and writes them into the lines. AssignValues must have run for a channel before that,
 * as it sets the gains, delays, segment sizes and period. The positions and the mode tell what
 * still waits, so Prepare, AssignValues and a switch between the two ways of calling flush first,
 * while Reset drops the waiting samples.
 */
#include "reverb/parser/YReverbNode.h"

#include "dsp/kernels/filters/YCascadeKernels.h"
#include "reverb/nodes/YAlgorithmBudget.h"
#include "platform/signalkit/SignalKit.h"

#include <cmath>

namespace corvale
{

YReverbNetworkNode::~YReverbNetworkNode() = default;

bool YReverbNetworkNode::AddChild(std::unique_ptr<YAlgorithmNode>& child)
{
    // A refused child is not moved from, so it stays with the caller.
    if (!lineChildren)
        return false;
    return YSerialNode::AddChild(child);
}

// Keeps the blocks that fit and adds or drops at the end; a negative count gives none. New blocks
// have no lines yet: a channel assigned with 2 blocks fails IsServed once there are 4, and passes
// its input through until it is assigned again.
void YReverbNetworkNode::SizeBlocks(int32_t count)
{
    const int32_t wanted = count > 0 ? count : 0;
    if (blocks.Count() > wanted)
        blocks.SetCount(wanted);
    while (blocks.Count() < wanted)
    {
        std::unique_ptr<YFDN4Node> block;
        if (fourEntryBlocks)
            block = std::make_unique<YFDN4DNode>();
        else
            block = std::make_unique<YFDN4Node>();
        blocks.Add(std::move(block));
    }
}

void YReverbNetworkNode::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    // Must come before SizeBlocks: the waiting segments are laid out for the old block count, and
    // after a change IsServed would refuse the channel and its samples would be lost.
    FlushPending();
    SizeBlocks(settings.blockCount);
    for (auto& block : blocks)
        block->Prepare(settings, counters);
    YSerialNode::Prepare(settings, counters);
}

void YReverbNetworkNode::Reset()
{
    YSerialNode::Reset();
    for (auto& block : blocks)
        block->Reset();
    // Waiting samples are dropped here, not committed, because the lines they belong to start
    // afresh.
    for (int32_t& position : positions)
        position = 0;
    for (YFloatArray& buffer : lineBuffers)
        platform::ZeroFloats(buffer.Data(), buffer.Count());
    for (auto& states : lowStates)
        for (YBiquadState& state : states)
            state = YBiquadState();
    for (auto& states : highStates)
        for (YBiquadState& state : states)
            state = YBiquadState();
    // Neither processing mode, so the next call of either kind sets its own mode, and the flush
    // before it finds nothing to do.
    mode = -1;
}

int32_t YReverbNetworkNode::GetLatency(int32_t channel)
{
    if (blocks.IsEmpty())
        return 0;
    // The mean over the blocks, rounded toward zero: latencies of 10 and 13 give 23 / 2 = 11. The
    // sum is 64 bits wide so that many long blocks cannot overflow it.
    int64_t sum = 0;
    for (auto& block : blocks)
        sum += block->GetLatency(channel);
    return static_cast<int32_t>(sum / blocks.Count());
}

void YReverbNetworkNode::AssignValues(int32_t channel, YNodeValues& values)
{
    // The children draw their values before the blocks.
    YSerialNode::AssignValues(channel, values);
    // Line data of a partly processed period goes into the lines before they change.
    FlushPending();
    GrowForChannel(lineBuffers, channel);
    GrowForChannel(positions, channel);
    GrowForChannel(periodLengths, channel);
    GrowForChannel(assignedBlocks, channel);
    GrowForChannel(lowStates, channel);
    GrowForChannel(highStates, channel);
    // FlushChannel leaves the position of a channel that is not served. Kept, it could lie beyond
    // a shorter new period and make the next run length negative.
    for (int32_t& position : positions)
        position = 0;

    const YNodeSettings& settings = values.settings;
    SizeBlocks(settings.blockCount);
    const int32_t n = blocks.Count();
    // Keeps the total input power independent of the block count: 4 blocks get a factor of 0.5
    // each, and 4 * 0.25 = 1.
    const float inputScale = n > 0 ? static_cast<float>(1.0 / std::sqrt(static_cast<double>(n))) : 1.0f;
    int32_t period = kReverbPeriodSamples;
    for (int32_t j = 0; j < n; ++j)
    {
        // Line L's loop passes child L in the "p" forms.
        double extra[4] = {};
        for (int32_t k = 0; k < 4; ++k)
        {
            YAlgorithmNode* child = 4 * j + k < children.Count() ? children[4 * j + k] : nullptr;
            extra[k] = child ? child->GetLoopDelay(channel) : 0.0;
        }
        YFDN4Node* block = blocks[j].get();
        block->AssignLines(channel, values, extra);
        block->ScaleInputGains(channel, inputScale);
        // The smallest limit of all blocks wins: limits of 50 and 80 give a period of 50. With a
        // limit of 0 the channel counts as not served.
        const int32_t limit = block->GetChunkLimit(channel);
        period = limit < period ? limit : period;
    }

    // The shelf coefficients are shared by all channels, so they are designed once, with channel
    // 0; just the filter states are kept per channel.
    if (channel == 0)
    {
        lowShelfOn = settings.lowShelfOn;
        highShelfOn = settings.highShelfOn;
        // A step below 1 would filter no line and divide by zero: it counts as 1.
        lowShelfStep = settings.lowLineStep > 1 ? settings.lowLineStep : 1;
        highShelfStep = settings.highLineStep > 1 ? settings.highLineStep : 1;
        YBiquad design;
        if (lowShelfOn)
        {
            design.SetFilter(kBiquadLowShelf, settings.lowShelfGainDb, settings.lowShelfFrequency,
                             settings.sampleRate, settings.lowShelfQ);
            lowShelf = design;
        }
        if (highShelfOn)
        {
            design.SetFilter(kBiquadHighShelf, settings.highShelfGainDb, settings.highShelfFrequency,
                             settings.sampleRate, settings.highShelfQ);
            highShelf = design;
        }
    }

    const int32_t lineCount = 4 * n;
    lowStates[channel].SetCount(lineCount);
    highStates[channel].SetCount(lineCount);
    YFloatArray& buffer = lineBuffers[channel];
    if (buffer.Count() != lineCount * period)
    {
        // Room for the longest period, so that lines that change their lengths (and with them
        // the period) later allocate nothing.
        if (buffer.Capacity() < lineCount * kReverbPeriodSamples)
        {
            buffer.Clear();
            // Charges the full room and not the part in use: 4 blocks have 16 lines and ask for 16
            // * 64 floats, even when the period is 40.
            ChargeAlgorithmStorage(int64_t(lineCount) * kReverbPeriodSamples * int64_t(sizeof(float)));
            buffer.SetCapacity(lineCount * kReverbPeriodSamples);
        }
        buffer.SetCountWithinCapacity(0);
        buffer.SetCountWithinCapacity(lineCount * period);
    }
    // Both tables grow here because the audio calls take them as they are; ProcessChannels serves
    // no more channels than the smaller of the two holds.
    if (jointChannels)
    {
        inputCopies.Reserve(channel, 1);
        if (segmentTable.Count() <= channel)
            segmentTable.SetCount(channel + 1);
    }
    // Segment uses this length as its stride, so it has to change together with the buffer size
    // above. Without blocks it is 0, which marks the channel as not served.
    periodLengths[channel] = n > 0 ? period : 0;
    assignedBlocks[channel] = n;
}

// The order of the tests matters: a period above 0 is stored only with at least one block, and the
// equal counts then prove that blocks[0] exists. The block's own limit is asked too, since Reset
// leaves the period lengths standing.
bool YReverbNetworkNode::IsServed(int32_t channel) const noexcept
{
    return channel < periodLengths.Count() && periodLengths[channel] > 0 && assignedBlocks[channel] == blocks.Count() &&
           blocks[0]->GetChunkLimit(channel) > 0;
}

void YReverbNetworkNode::FilterSection(YBiquadSection& section, YArray<YBiquadState>& states, int32_t line,
                                       float* samples, int32_t count) noexcept
{
    YCascadeKernels::RunBiquadSection(section, states[line], samples, samples, count);
}

void YReverbNetworkNode::FilterLine(int32_t channel, int32_t line, float* samples, int32_t count) noexcept
{
    if (lowShelfOn && line % lowShelfStep == 0)
        FilterSection(lowShelf, lowStates[channel], line, samples, count);
    if (highShelfOn && line % highShelfStep == 0)
        FilterSection(highShelf, highStates[channel], line, samples, count);
    if (line < children.Count())
        children[line]->ProcessChannel(channel, samples, samples, count);
}

// Keeps the order of FilterLine, so that both ways of calling filter a line alike; the child
// receives the channels together in one call.
void YReverbNetworkNode::FilterLineAllChannels(int32_t line, float* const* samples, int32_t count,
                                               int32_t channelCount) noexcept
{
    if (lowShelfOn && line % lowShelfStep == 0)
    {
        for (int32_t c = 0; c < channelCount; ++c)
            FilterSection(lowShelf, lowStates[c], line, samples[c], count);
    }
    if (highShelfOn && line % highShelfStep == 0)
    {
        for (int32_t c = 0; c < channelCount; ++c)
            FilterSection(highShelf, highStates[c], line, samples[c], count);
    }
    if (line < children.Count())
        children[line]->ProcessChannels(samples, samples, count, channelCount);
}

void YReverbNetworkNode::FlushChannel(int32_t channel) noexcept
{
    if (!IsServed(channel) || positions[channel] < 1)
        return;
    const int32_t pending = positions[channel];
    const int32_t n = blocks.Count();
    // With 3 blocks, e runs through 4, 8 and 0, so each segment is filtered and written once.
    // Shelf step, filter state and child go by the segment's number e + k, that is, by the block
    // that mixed the signal, not by block j that takes it.
    for (int32_t j = 0; j < n; ++j)
    {
        // Block j + 1's mix enters block j's lines; block 0's enters the last block's.
        const int32_t e = 4 * ((j + 1) % n);
        for (int32_t k = 0; k < 4; ++k)
            FilterLine(channel, e + k, Segment(channel, e + k), pending);
        blocks[j]->WriteLines(channel, Segment(channel, e), Segment(channel, e + 1), Segment(channel, e + 2),
                              Segment(channel, e + 3), pending);
    }
    positions[channel] = 0;
}

// Per-channel calls keep one position per channel, whereas joint calls count in positions[0] for
// all of them, so the mode decides which positions are valid.
void YReverbNetworkNode::FlushPending() noexcept
{
    if (mode == 1)
    {
        for (int32_t c = 0; c < positions.Count(); ++c)
            FlushChannel(c);
        return;
    }
    if (mode != 0 || positions.IsEmpty() || positions[0] < 1)
        return;
    // Channels may have lost their blocks since the last joint call. The commit stops before the
    // first such channel: with 4 joint channels and channel 2 not served, channels 0 and 1 are
    // written.
    int32_t served = jointServed;
    for (int32_t c = 0; c < served; ++c)
    {
        if (!IsServed(c))
            served = c;
    }
    const int32_t pending = positions[0];
    // Cleared before the return below, so that a count without a served channel does not linger
    // into the next period.
    positions[0] = 0;
    if (served == 0)
        return;
    const int32_t n = blocks.Count();
    for (int32_t j = 0; j < n; ++j)
    {
        const int32_t e = 4 * ((j + 1) % n);
        for (int32_t k = 0; k < 4; ++k)
        {
            // A line's segments lie in a separate buffer per channel, so their addresses are
            // gathered for the joint filter call.
            for (int32_t c = 0; c < served; ++c)
                segmentTable[c] = Segment(c, e + k);
            FilterLineAllChannels(e + k, segmentTable.Data(), pending, served);
        }
        for (int32_t c = 0; c < served; ++c)
            blocks[j]->WriteLines(c, Segment(c, e), Segment(c, e + 1), Segment(c, e + 2), Segment(c, e + 3), pending);
    }
}

void YReverbNetworkNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (!IsServed(channel))
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    // After joint calls the waiting samples of this channel are counted in positions[0]; they must
    // be committed before its own position is used.
    if (mode != 1)
    {
        FlushPending();
        mode = 1;
    }
    const int32_t period = periodLengths[channel];
    const int32_t n = blocks.Count();
    int32_t& position = positions[channel];
    alignas(32) float copy[kReverbPeriodSamples];
    for (int32_t done = 0; done < count;)
    {
        const int32_t rest = count - done;
        // Runs end at the period's end, wherever the calls are split: with period 50, position 40
        // and 30 samples, the first run takes 10 and commits, the second takes 20 from position 0.
        const int32_t h = rest < period - position ? rest : period - position;
        const float* x = input + done;
        // The output sum is written before the blocks' matrix steps read the input.
        if (input == output)
        {
            platform::CopyFloats(x, copy, h);
            x = copy;
        }
        const int32_t p = position;
        position += h;
        // The last argument is false for the first block, which starts the output sum, and true
        // for those that add to it.
        for (int32_t j = 0; j < n; ++j)
        {
            blocks[j]->ReadAndMix(channel, x, output + done, Segment(channel, 4 * j) + p,
                                  Segment(channel, 4 * j + 1) + p, Segment(channel, 4 * j + 2) + p,
                                  Segment(channel, 4 * j + 3) + p, h, j > 0);
        }
        if (position >= period)
            FlushChannel(channel);
        done += h;
    }
}

void YReverbNetworkNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                         int32_t channelCount) noexcept
{
    if (!jointChannels)
    {
        YAlgorithmNode::ProcessChannels(inputs, outputs, count, channelCount);
        return;
    }
    int32_t available = inputCopies.GetChannelCount() < segmentTable.Count() ? inputCopies.GetChannelCount()
                                                                            : segmentTable.Count();
    // Joint work covers an unbroken run of channels from 0, so it ends before the first one not
    // served.
    for (int32_t c = 0; c < available; ++c)
    {
        if (!IsServed(c))
            available = c;
    }
    // A changed channel count also needs a flush, while jointServed still holds the old count.
    // Going from 3 channels to 2 would otherwise lose the waiting samples of channel 2, and a
    // channel joining mid-period would commit segment data it had not mixed.
    if (mode != 0 || jointServed != (available < channelCount ? available : channelCount))
    {
        FlushPending();
        mode = 0;
    }
    const int32_t served = ServeJointChannels(available, inputs, outputs, count, channelCount);
    // Must be set before the loop, since FlushPending commits this many channels.
    jointServed = served;
    if (served == 0)
        return;
    // The channels share one position, so the shortest period rules: 60 and 48 give 48. Segment
    // still steps by each channel's own length, and the longer segments stay partly unused.
    int32_t period = kReverbPeriodSamples;
    for (int32_t c = 0; c < served; ++c)
        period = periodLengths[c] < period ? periodLengths[c] : period;
    const int32_t n = blocks.Count();
    float* const* copies = inputCopies.Blocks(0);
    for (int32_t done = 0; done < count;)
    {
        const int32_t rest = count - done;
        const int32_t h = rest < period - positions[0] ? rest : period - positions[0];
        const int32_t p = positions[0];
        positions[0] = p + h;
        for (int32_t c = 0; c < served; ++c)
        {
            const float* x = inputs[c] + done;
            if (inputs[c] == outputs[c])
            {
                platform::CopyFloats(x, copies[c], h);
                x = copies[c];
            }
            for (int32_t j = 0; j < n; ++j)
            {
                blocks[j]->ReadAndMix(c, x, outputs[c] + done, Segment(c, 4 * j) + p, Segment(c, 4 * j + 1) + p,
                                      Segment(c, 4 * j + 2) + p, Segment(c, 4 * j + 3) + p, h, j > 0);
            }
        }
        if (positions[0] >= period)
            FlushPending();
        done += h;
    }
}

} // namespace corvale
