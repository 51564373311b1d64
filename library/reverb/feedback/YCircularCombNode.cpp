#include "reverb/feedback/YCircularCombNode.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/BlockCode.h"
#include "platform/signalkit/SignalKit.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace corvale
{

struct YCircularCombNode::Lanes
{
    // The channel of lane j: the single channel, or j itself in a joint call.
    int32_t Channel(int32_t lane) const noexcept { return joint ? lane : channel; }
    void Run(YAlgorithmNode* child, const float* const* in, float* const* out, int32_t k) const noexcept
    {
        if (joint)
            child->ProcessChannels(in, out, k, count);
        else
            child->ProcessChannel(channel, in[0], out[0], k);
    }

    bool joint;
    int32_t channel; // the single channel
    int32_t count; // lanes
    const float* const* x; // inputs at the chunk
    float* const* m; // line signal
    float* const* r; // link signal on its way to the next line
    float* const* s; // output sum
};

void YCircularCombNode::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    YSerialNode::Prepare(settings, counters);
    const int32_t t = GetLineCount();
    counters.aValues += t;
    counters.bValues += t;
    counters.delays += t;
}

void YCircularCombNode::Touch(int32_t samples) const noexcept
{
    YSerialNode::Touch(samples);
    platform::TouchBytes(this, sizeof(YCircularCombNode));
    platform::TouchElements(lines);
    for (const auto& channelLines : lines)
    {
        platform::TouchElements(channelLines);
        for (const YSplitDelayLine& line : channelLines)
            line.Touch(samples);
    }
    for (const auto* gains : {&inputGains, &outputGains, &feedbackGains})
    {
        platform::TouchElements(*gains);
        for (const YFloatArray& channelGains : *gains)
            platform::TouchElements(channelGains);
    }
    platform::TouchElements(chunkLimits);
    platform::TouchElements(sectionChildren);
    platform::TouchElements(allpassChildren);
}

void YCircularCombNode::Reset()
{
    YSerialNode::Reset();
    for (auto& channelLines : lines)
    {
        for (YSplitDelayLine& line : channelLines)
            line.Clear();
    }
    for (int32_t& limit : chunkLimits)
        limit = 0;
    jointChunkLimit = 0;
}

int32_t YCircularCombNode::GetLatency(int32_t channel)
{
    const int32_t t = GetLineCount();
    if (t == 0)
        return 0;
    int64_t sum = 0;
    for (int32_t i = 0; i < t; ++i)
    {
        if (channel < lines.Count() && i < lines[channel].Count())
            sum += lines[channel][i].GetLength();
        sum += children[i]->GetLatency(channel);
    }
    return static_cast<int32_t>(sum / t);
}

void YCircularCombNode::AssignValues(int32_t channel, YNodeValues& values)
{
    YSerialNode::AssignValues(channel, values);
    const int32_t t = GetLineCount();
    if (t == 0)
        return;
    // Not in Prepare: a tree that takes its counts from an earlier one skips Prepare.
    if (filterChildren.Count() != 2 * t)
    {
        filterChildren.SetCount(2 * t);
        allpassChildren.SetCount(2 * t);
        for (int32_t i = 0; i < 2 * t; ++i)
        {
            filterChildren[i] = dynamic_cast<YBiquadNode*>(children[i]);
            allpassChildren[i] = dynamic_cast<YAllpassNode*>(children[i]);
        }
    }
    sectionChildren.SetCount(2 * t);
    for (int32_t i = 0; i < 2 * t; ++i)
    {
        YBiquadNode* section = filterChildren[i];
        sectionChildren[i] = section != nullptr && section->RunsFixedSection() ? section : nullptr;
    }
    GrowForChannel(lines, channel);
    GrowForChannel(inputGains, channel);
    GrowForChannel(outputGains, channel);
    GrowForChannel(feedbackGains, channel);
    GrowForChannel(chunkLimits, channel);
    YArray<YSplitDelayLine>& ring = lines[channel];
    ring.SetCount(t);
    YFloatArray& in = inputGains[channel];
    YFloatArray& out = outputGains[channel];
    YFloatArray& feedback = feedbackGains[channel];
    in.SetCount(t);
    out.SetCount(t);
    feedback.SetCount(t);

    int32_t limit = kNodeBlockSamples;
    double sumA = 0.0;
    double sumB = 0.0;
    for (int32_t i = 0; i < t; ++i)
    {
        const int32_t delay = values.TakeDelay();
        ring[i].SetLength(delay);
        limit = ring[i].GetLength() < limit ? ring[i].GetLength() : limit;
        const float a = values.TakeA();
        const float b = values.TakeB();
        sumA += a * a;
        sumB += b * b;
        in[i] = a;
        out[i] = b;
    }
    // A trip round the ring passes every line, its child and its link child (assigned above): each
    // line's gain covers its share of the trip, so that the ring decays at the set rate.
    for (int32_t i = 0; i < t; ++i)
    {
        const double share = ring[i].GetLength() + children[i]->GetLoopDelay(channel) + children[t + i]->GetLoopDelay(channel);
        const float f = LineFeedbackGain(share, values.decayCoefficient);
        const float b = out[i];
        feedback[i] = f;
        switch (factor)
        {
        case YRingOutputFactor::Energy:
        case YRingOutputFactor::Linear:
            out[i] = static_cast<float>(b * LoopCompensation(f, factor == YRingOutputFactor::Linear));
            break;
        case YRingOutputFactor::Unity:
            out[i] = b;
            break;
        }
    }
    NormaliseLineGains(in.Data(), out.Data(), t, sumA, sumB);
    chunkLimits[channel] = limit;
    if (jointChannels)
        jointBlocks.Reserve(channel, 3);

    jointChunkLimit = 0;
    if (channel + 1 == values.settings.channelCount)
    {
        jointChunkLimit = kNodeBlockSamples;
        for (int32_t c = 0; c <= channel; ++c)
            jointChunkLimit = chunkLimits[c] < jointChunkLimit ? chunkLimits[c] : jointChunkLimit;
    }
}

void YCircularCombNode::RunCombChunk(Lanes& lanes, int32_t k) noexcept
{
    const int32_t t = GetLineCount();
    for (int32_t i = 0; i < t; ++i)
    {
        for (int32_t j = 0; j < lanes.count; ++j)
        {
            const int32_t c = lanes.Channel(j);
            YSplitDelayLine& line = lines[c][i];
            line.Read(lanes.m[j], k);
            YVectorKernels::WeightedSumInPlace(lanes.m[j], lanes.x[j], k, feedbackGains[c][i], inputGains[c][i]);
            // The previous line's link signal enters this line.
            if (i > 0)
                line.Write(lanes.r[j], k);
        }
        lanes.Run(children[i], lanes.m, lanes.m, k);
        for (int32_t j = 0; j < lanes.count; ++j)
        {
            const float o = outputGains[lanes.Channel(j)][i];
            if (i == 0)
                platform::MultiplyByConstant(lanes.m[j], o, lanes.s[j], k);
            else
                YVectorKernels::AddScaled(lanes.s[j], lanes.m[j], k, o);
        }
        lanes.Run(children[t + i], lanes.m, lanes.r, k);
    }
    // The last line's link signal closes the ring.
    for (int32_t j = 0; j < lanes.count; ++j)
        lines[lanes.Channel(j)][0].Write(lanes.r[j], k);
}

// Inlined into the chunk, as the pairs below: the allpass children are most of the ring's calls.
[[gnu::always_inline]] inline void YCircularCombNode::RunChild(int32_t i, int32_t channel, const float* input,
                                                               float* output, int32_t k) noexcept
{
    if (YAllpassNode* const allpass = allpassChildren[i])
        allpass->ProcessChunkInline(channel, input, output, k);
    else if (YBiquadNode* const section = sectionChildren[i])
        YBiquadNode::ProcessChannelInline(*section, channel, input, output, k);
    else
        children[i]->ProcessChannel(channel, input, output, k);
}

// Inlined into the chunk: a call of its own per pair cost more than the pair's bookkeeping.
[[gnu::always_inline]] inline void YCircularCombNode::RunChildPair(int32_t first, int32_t next, int32_t channel,
                                                                   const float* inputFirst, float* outputFirst,
                                                                   const float* inputNext, float* outputNext,
                                                                   int32_t k) noexcept
{
    // AssignValues sized the table for every child before the channel had a chunk limit.
    YBiquadNode* a = sectionChildren[first];
    YBiquadNode* b = sectionChildren[next];
    if (a != nullptr && b != nullptr)
    {
        YBiquadNode::ProcessChannelPair(*a, *b, channel, inputFirst, outputFirst, inputNext, outputNext, k);
        return;
    }
    RunChild(first, channel, inputFirst, outputFirst, k);
    RunChild(next, channel, inputNext, outputNext, k);
}

void YCircularCombNode::RunCombChunkInPairs(int32_t c, const float* x, float* m, float* link, float* s,
                                            float* second, float* spare, float* ahead, int32_t k) noexcept
{
    const int32_t t = GetLineCount();
    // The channel's lines and gains, looked up once: the kernels the chunk calls could write
    // anywhere as far as the compiler knows, so lookups through the arrays would be made again
    // after each of them.
    YSplitDelayLine* const ring = lines[c].Data();
    const float* const feedback = feedbackGains[c].Data();
    const float* const inputGain = inputGains[c].Data();
    const float* const outputGain = outputGains[c].Data();
    // Two free blocks for link signals whose stretch of the line wraps: link and spare.
    float* const free = spare;
    // A line's delayed samples times its feedback gain plus the input times its input gain, read
    // where they lie in the line (the roundings of a copy and WeightedSumInPlace).
    const auto read = [&](int32_t i, float* block) {
        const float g = feedback[i];
        const float a = inputGain[i];
        ring[i].ReadInPlace(k, [&](const float* delayed, int32_t offset, int32_t n) {
            YVectorKernels::WeightedSum(block + offset, delayed, x + offset, n, g, a);
        });
    };
    const auto sum = [&](int32_t i, const float* block) {
        const float o = outputGain[i];
        if (i == 0)
            platform::MultiplyByConstant(block, o, s, k);
        else
            YVectorKernels::AddScaled(s, block, k, o);
    };
    // A link signal is made straight into the line it enters where the line was read this chunk
    // and its stretch does not wrap (the values Write would copy in), else into a block written
    // after.
    const auto into = [&](int32_t line, float* block) {
        float* stretch = ring[line].GetWriteStretch(k);
        return stretch != nullptr ? stretch : block;
    };
    const auto entered = [&](int32_t line, const float* made) {
        if (made == link || made == free)
            ring[line].Write(made, k);
        else
            ring[line].Wrote(k);
    };
    read(0, m);
    int32_t i = 0;
    for (; i + 1 < t; i += 2)
    {
        // Line i is in m. Line i + 1 is read before line i's link signal, made below, enters it.
        read(i + 1, second);
        RunChildPair(i, i + 1, c, m, m, second, second, k);
        sum(i, m);
        sum(i + 1, second);
        // Both link signals: line i's enters line i + 1; line i + 1's enters line i + 2, read
        // ahead for it here (its delayed samples do not depend on this pair), or closes the ring
        // (line 0 was read first).
        const bool closing = i + 2 == t;
        if (!closing)
            read(i + 2, ahead);
        float* const first = into(i + 1, free);
        float* const next = into(closing ? 0 : i + 2, link);
        RunChildPair(t + i, t + i + 1, c, m, first, second, next, k);
        entered(i + 1, first);
        entered(closing ? 0 : i + 2, next);
        if (closing)
            return;
        std::swap(m, ahead);
    }
    if (i < t)
    {
        // The odd last line, read (and its link signal entered) already.
        RunChild(i, c, m, m, k);
        sum(i, m);
        float* const last = into(0, free);
        RunChild(t + i, c, m, last, k);
        entered(0, last);
    }
}

void YCircularCombNode::RunAllpassChunk(Lanes& lanes, int32_t k) noexcept
{
    const int32_t t = GetLineCount();
    for (int32_t i = 0; i < t; ++i)
    {
        for (int32_t j = 0; j < lanes.count; ++j)
        {
            YSplitDelayLine& line = lines[lanes.Channel(j)][i];
            line.Read(lanes.m[j], k);
            if (i > 0)
                line.Write(lanes.r[j], k);
        }
        lanes.Run(children[i], lanes.m, lanes.m, k);
        for (int32_t j = 0; j < lanes.count; ++j)
        {
            const int32_t c = lanes.Channel(j);
            const float g = feedbackGains[c][i];
            const float m = inputGains[c][i];
            const float o = outputGains[c][i];
            const float* x = lanes.x[j];
            float* w = lanes.m[j];
            float* s = lanes.s[j];
            for (int32_t n = 0; n < k; ++n)
            {
                const float delayed = w[n];
                const float a = x[n] * m - delayed * g;
                w[n] = a;
                const float y = (a * g + delayed) * o;
                s[n] = i == 0 ? y : s[n] + y;
            }
        }
        lanes.Run(children[t + i], lanes.m, lanes.r, k);
    }
    for (int32_t j = 0; j < lanes.count; ++j)
        lines[lanes.Channel(j)][0].Write(lanes.r[j], k);
}

CORVALE_BLOCK_CODE void YCircularCombNode::ProcessRingChannel(bool allpass, int32_t channel,
                                                              const float* input, float* output,
                                                              int32_t count) noexcept
{
    const int32_t limit = GetChunkLimit(channel);
    if (GetLineCount() == 0 || limit == 0)
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    alignas(32) float m[kNodeBlockSamples];
    alignas(32) float r[kNodeBlockSamples];
    alignas(32) float s[kNodeBlockSamples];
    alignas(32) float second[kNodeBlockSamples];
    alignas(32) float spare[kNodeBlockSamples];
    alignas(32) float ahead[kNodeBlockSamples];
    float* const mBlocks[1] = {m};
    float* const rBlocks[1] = {r};
    // The output sum is made in the output itself when the output does not meet the input (every
    // line of a chunk reads the input); in place it is made aside and copied after the chunk.
    const uintptr_t from = reinterpret_cast<uintptr_t>(input);
    const uintptr_t to = reinterpret_cast<uintptr_t>(output);
    const uintptr_t bytes = uintptr_t(count) * sizeof(float);
    const bool direct = from < to ? to - from >= bytes : from - to >= bytes;
    ForEachChunk(count, limit, [&](int32_t done, int32_t k) {
        float* const sum = direct ? output + done : s;
        if (allpass)
        {
            const float* const x[1] = {input + done};
            float* const sBlocks[1] = {sum};
            Lanes lanes{false, channel, 1, x, mBlocks, rBlocks, sBlocks};
            RunAllpassChunk(lanes, k);
        }
        else
            RunCombChunkInPairs(channel, input + done, m, r, sum, second, spare, ahead, k);
        if (!direct)
            platform::CopyFloats(s, output + done, k);
    });
}

void YCircularCombNode::ProcessRingChannels(bool allpass, const float* const* inputs, float* const* outputs,
                                            int32_t count, int32_t channelCount) noexcept
{
    if (!jointChannels)
    {
        YAlgorithmNode::ProcessChannels(inputs, outputs, count, channelCount);
        return;
    }
    int32_t available = jointBlocks.GetChannelCount() < chunkLimits.Count() ? jointBlocks.GetChannelCount()
                                                                            : chunkLimits.Count();
    if (available > channelCount)
        available = channelCount;
    // Before the last channel's values (or after Reset) there is no joint chunk limit: every
    // channel passes through instead of running chunks of nothing.
    int32_t limit = GetLineCount() > 0 ? jointChunkLimit : 0;
    for (int32_t c = 0; c < available; ++c)
        limit = chunkLimits[c] < limit ? chunkLimits[c] : limit;
    const int32_t served = ServeJointChannels(limit > 0 ? available : 0, inputs, outputs, count, channelCount);
    if (served == 0)
        return;
    const float** x = jointBlocks.Inputs();
    float* const* s = jointBlocks.Blocks(2);
    ForEachChunk(count, limit, [&](int32_t done, int32_t k) {
        for (int32_t c = 0; c < served; ++c)
            x[c] = inputs[c] + done;
        Lanes lanes{true, 0, served, x, jointBlocks.Blocks(0), jointBlocks.Blocks(1), s};
        if (allpass)
            RunAllpassChunk(lanes, k);
        else
            RunCombChunk(lanes, k);
        for (int32_t c = 0; c < served; ++c)
            platform::CopyFloats(s[c], outputs[c] + done, k);
    });
}

CORVALE_BLOCK_CODE void YCircularCombNode::ProcessChannel(int32_t channel, const float* input, float* output,
                                                          int32_t count) noexcept
{
    ProcessRingChannel(false, channel, input, output, count);
}

void YCircularCombNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                        int32_t channelCount) noexcept
{
    ProcessRingChannels(false, inputs, outputs, count, channelCount);
}

} // namespace corvale
