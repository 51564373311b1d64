/*
 * Turns a node's delay setting into samples, falling back on the channel's delay list when no
 * fixed time was read, and runs each channel through its own line.
 */
#include "reverb/feedback/YDelayNode.h"

#include "reverb/nodes/YNodeSupport.h"

namespace corvale
{

void YNodeDelayTime::Read(const YString& text)
{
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
    if (!fixed)
        return values.TakeDelay();
    const double rate = values.settings.fixedReferenceRate ? 48000.0 : values.settings.sampleRate;
    // 0.01 s gives 480 samples at 48000 Hz and 960 at a settings rate of 96000 Hz.
    return RoundSamples(static_cast<double>(seconds) * rate);
}

void YDelayNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (channel < lines.Count())
        lines[channel].Process(input, output, count);
    else
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
}

} // namespace corvale
