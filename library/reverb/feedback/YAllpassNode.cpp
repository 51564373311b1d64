/*
 * Runs two Schroeder allpasses over per-channel delay lines, one plain and one with child nodes
 * inside the loop. Prepare counts the values a node will draw; AssignValues then draws them and
 * derives each channel's coefficient and line decay, which processing only reads. Both end in the
 * same kernel, the plain node on samples lying in the line, the other on a block read out and
 * written back. A channel without assigned values or a line length passes through.
 */
#include "reverb/feedback/YAllpassNode.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/BlockCode.h"

#include <cmath>

namespace corvale
{

void YAllpassArguments::Read(YString text, YNodeDelayTime& delayTime)
{
    gain = static_cast<float>(ClampArgument(text.ToDouble(), -1.0, 1.0));
    // A gain of zero counts as not given, so text starting with 0 draws an A value, while -0.5 is
    // kept with its sign.
    gainGiven = std::fabs(static_cast<double>(gain)) >= 1e-10;
    if (!text.DeleteThroughSemicolon())
        delayTime.Read(text);
}

void YAllpassArguments::Count(YNodeCounters& counters) const noexcept
{
    if (!gainGiven)
        ++counters.aValues;
}

// Must take an A value exactly when Count has counted one, or the draws no longer match the
// counts. An A value of 0.9 gives a coefficient of about 0.6.
float YAllpassArguments::DrawGain(YNodeValues& values) const noexcept
{
    return gainGiven ? gain : values.TakeA() * 0.6666667f;
}


// With coefficient 0.5 and lineDecay 0.8, an input of 1 over an empty line stores 1 and outputs
// 0.5. When that 1 comes back with no input, d is 0.8, so the line takes -0.4 and the output is
// 0.6.
void RunAllpassChunk(float* line, const float* input, float* output, int32_t count, float coefficient,
                     float lineDecay) noexcept
{
    YVectorKernels::AllpassLine(line, input, output, count, coefficient, lineDecay);
}

// --- YAllpassNode --------------------------------------------------------------------------------

void YAllpassNode::SetArguments(YString text)
{
    arguments.Read(text, delayTime);
}

void YAllpassNode::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    YDelayNode::Prepare(settings, counters);
    arguments.Count(counters);
}

int32_t YAllpassNode::GetLatency(int32_t)
{
    return 0;
}

// A ring adds its children's loop delays to its line length to set its gain; zero keeps this line
// out of that sum, as lineDecays already covers it.
double YAllpassNode::GetLoopDelay(int32_t)
{
    return 0.0;
}

void YAllpassNode::AssignValues(int32_t channel, YNodeValues& values)
{
    // The base sets the line length that LineLength reads below, so it has to run first.
    YDelayNode::AssignValues(channel, values);
    GrowForChannel(coefficients, channel);
    GrowForChannel(lineDecays, channel);
    coefficients[channel] = arguments.DrawGain(values);
    lineDecays[channel] = LineFeedbackGain(LineLength(channel), values.decayCoefficient);
}

void YAllpassNode::Touch(int32_t samples) const noexcept
{
    YDelayNode::Touch(samples);
    platform::TouchBytes(this, sizeof(YAllpassNode));
    platform::TouchElements(coefficients);
    platform::TouchElements(lineDecays);
}

CORVALE_BLOCK_CODE void YAllpassNode::ProcessChannel(int32_t channel, const float* input, float* output,
                                                     int32_t count) noexcept
{
    const int32_t length = LineLength(channel);
    if (length == 0 || channel >= coefficients.Count())
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    YDelayLine& line = lines[channel];
    const float a = coefficients[channel];
    const float g = lineDecays[channel];
    // Each delayed sample is read and replaced where it lies in the line.
    const auto run = [&](const float* in, float* out, int32_t k) {
        // A chunk that wraps arrives in parts: with 40 samples left before the ring's end, a chunk
        // of 64 gives offset 0 with 40 samples, then offset 40 with 24.
        line.ProcessInRing(k, [&](float* delayed, int32_t offset, int32_t n) {
            RunAllpassChunk(delayed, in + offset, out + offset, n, a, g);
        });
    };
    // A block no longer than the line (the usual case) is one chunk, most often of one stretch.
    if (count <= ChunkLimit(length))
    {
        if (float* const delayed = line.TakeStraightStretch(count))
            RunAllpassChunk(delayed, input, output, count, a, g);
        else
            run(input, output, count);
        return;
    }
    // A chunk longer than the line would need samples that the same chunk has yet to store, hence
    // the limit.
    ForEachChunk(count, ChunkLimit(length), [&](int32_t done, int32_t k) { run(input + done, output + done, k); });
}

// --- YAllpassNNode -------------------------------------------------------------------------------

void YAllpassNNode::Touch(int32_t samples) const noexcept
{
    YSplitDelayNode::Touch(samples);
    platform::TouchBytes(this, sizeof(YAllpassNNode));
    platform::TouchElements(coefficients);
    platform::TouchElements(lineDecays);
    children.Touch(samples);
}

bool YAllpassNNode::AddChild(std::unique_ptr<YAlgorithmNode>& child)
{
    children.Add(child);
    return true;
}

void YAllpassNNode::SetArguments(YString text)
{
    arguments.Read(text, delayTime);
}

void YAllpassNNode::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    YSplitDelayNode::Prepare(settings, counters);
    arguments.Count(counters);
    if (children.Prepare(settings, counters))
        jointChannels = true;
}

void YAllpassNNode::Reset()
{
    YSplitDelayNode::Reset();
    children.Reset();
}

int32_t YAllpassNNode::GetLatency(int32_t)
{
    return 0;
}

double YAllpassNNode::GetLoopDelay(int32_t)
{
    return 0.0;
}

void YAllpassNNode::AssignValues(int32_t channel, YNodeValues& values)
{
    // Children come first: they draw their values ahead of this node, and SumLoopDelays below
    // needs their values assigned. A 100-sample line with 20 samples of child loop delay gets the
    // decay of 120 samples.
    children.AssignValues(channel, values);
    YSplitDelayNode::AssignValues(channel, values);
    GrowForChannel(coefficients, channel);
    GrowForChannel(lineDecays, channel);
    coefficients[channel] = arguments.DrawGain(values);
    lineDecays[channel] =
        LineFeedbackGain(LineLength(channel) + children.SumLoopDelays(channel), values.decayCoefficient);
    if (jointChannels)
        jointBlocks.Reserve(channel, 1);
}

void YAllpassNNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    const int32_t length = LineLength(channel);
    if (length == 0 || channel >= coefficients.Count())
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    YSplitDelayLine& line = lines[channel];
    const float a = coefficients[channel];
    const float g = lineDecays[channel];
    alignas(32) float delayed[kNodeBlockSamples];
    ForEachChunk(count, ChunkLimit(length), [&](int32_t done, int32_t k) {
        line.Read(delayed, k);
        for (int32_t i = 0; i < children.Count(); ++i)
            children[i]->ProcessChannel(channel, delayed, delayed, k);
        // The children have processed the line's signal before its decay; the kernel applies g and
        // leaves the new line samples in delayed, so Write must follow it.
        RunAllpassChunk(delayed, input + done, output + done, k, a, g);
        line.Write(delayed, k);
    });
}

void YAllpassNNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                    int32_t channelCount) noexcept
{
    if (!jointChannels)
    {
        YAlgorithmNode::ProcessChannels(inputs, outputs, count, channelCount);
        return;
    }
    int32_t available = jointBlocks.GetChannelCount();
    if (available > lines.Count())
        available = lines.Count();
    if (available > coefficients.Count())
        available = coefficients.Count();
    // Children take all served channels in one call with one length, so the shortest line bounds
    // the chunk for all of them; a result of 0 makes every channel pass through.
    const int32_t longest = ShortestLine(lines, available < channelCount ? available : channelCount);
    const int32_t served = ServeJointChannels(longest > 0 ? available : 0, inputs, outputs, count, channelCount);
    if (served == 0)
        return;
    float* const* delayed = jointBlocks.Blocks(0);
    ForEachChunk(count, longest, [&](int32_t done, int32_t k) {
        for (int32_t c = 0; c < served; ++c)
            lines[c].Read(delayed[c], k);
        for (int32_t i = 0; i < children.Count(); ++i)
            children[i]->ProcessChannels(delayed, delayed, k, served);
        for (int32_t c = 0; c < served; ++c)
        {
            RunAllpassChunk(delayed[c], inputs[c] + done, outputs[c] + done, k, coefficients[c], lineDecays[c]);
            lines[c].Write(delayed[c], k);
        }
    });
}

} // namespace corvale
