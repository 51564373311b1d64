/*
 * Turns a delay argument, or failing that a drawn delay value, into one line length per channel,
 * for plain delay nodes and for nodes with a feedback loop. SetArguments has to run before
 * Prepare, since the parsed time decides whether a delay is counted. AssignValues then sizes the
 * channel's line, whose length is also the reported latency.
 */
#include "reverb/YDelayNode.h"

#include "reverb/YNodeSupport.h"

namespace corvale
{

void YNodeDelayTime::Read(const YString& text)
{
    // Empty text leaves the earlier state, initially not fixed, so Take draws from the values.
    if (!text.IsEmpty())
        ReadDelayTime(text, seconds, fixed);
}

void YNodeDelayTime::Count(YNodeCounters& counters) const noexcept
{
    if (!fixed)
        ++counters.delays;
}

int32_t YNodeDelayTime::Take(YNodeValues& values) const noexcept
{
    // Must test the same flag as Count, or draws and counted delays disagree.
    if (!fixed)
        return values.TakeDelay();
    // With 0.01 s at a 96 kHz setting: 960 samples, or 480 with the fixed reference rate.
    const double rate = values.settings.fixedReferenceRate ? 48000.0 : values.settings.sampleRate;
    return RoundSamples(static_cast<double>(seconds) * rate);
}

// --- YDelayNode ----------------------------------------------------------------------------------

void YDelayNode::SetArguments(YString text)
{
    delayTime.Read(text);
}

void YDelayNode::Prepare(const YNodeSettings&, YNodeCounters& counters)
{
    delayTime.Count(counters);
}

void YDelayNode::Reset()
{
    for (YDelayLine& line : lines)
        line = YDelayLine();
}

int32_t YDelayNode::GetLatency(int32_t channel)
{
    return LineLength(channel);
}

void YDelayNode::AssignValues(int32_t channel, YNodeValues& values)
{
    GrowForChannel(lines, channel);
    lines[channel].SetLength(delayTime.Take(values));
}

void YDelayNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    // Catches only channels never assigned; after Reset the entry still exists, so its
    // default-constructed line handles the call.
    if (channel < lines.Count())
        lines[channel].Process(input, output, count);
    else
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
}

// --- YSplitDelayNode -----------------------------------------------------------------------------

void YSplitDelayNode::SetArguments(YString text)
{
    delayTime.Read(text);
}

void YSplitDelayNode::Prepare(const YNodeSettings&, YNodeCounters& counters)
{
    delayTime.Count(counters);
}

void YSplitDelayNode::Reset()
{
    for (YSplitDelayLine& line : lines)
        line.Clear();
}

int32_t YSplitDelayNode::GetLatency(int32_t channel)
{
    return LineLength(channel);
}

void YSplitDelayNode::AssignValues(int32_t channel, YNodeValues& values)
{
    GrowForChannel(lines, channel);
    lines[channel].SetLength(delayTime.Take(values));
}

} // namespace corvale
