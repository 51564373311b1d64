/*
 * Runs one feedback comb per channel: delayed samples are read from a line, scaled by a feedback
 * gain, joined by the input and written back, while a scaled tap of the loop forms the output. The
 * gains depend on the line length, so AssignValues sizes the line first, then derives them, and
 * ProcessChannel only reads the results.
 */
#include "reverb/feedback/YCombNode.h"

#include <cmath>

namespace corvale
{

void YCombArguments::Read(YString text, YNodeDelayTime& delayTime)
{
    given = true;
    gain = static_cast<float>(ClampArgument(text.ToDouble(), -1.0, 1.0));
    nonzeroGain = std::fabs(static_cast<double>(gain)) >= 1e-10;
    if (!text.DeleteThroughSemicolon())
        delayTime.Read(text);
}

void YCombArguments::Count(YNodeCounters& counters) const noexcept
{
    if (given && !nonzeroGain)
        ++counters.aValues;
}

void YCombArguments::DrawGains(double loopLength, YNodeValues& values, bool linear, float& feedback,
                               float& output) const
{
    // Lengths below 1 count as 1. With a coefficient of -0.001, a loop of 1000 samples gives
    // exp(-1), about 0.368.
    const double decay = std::exp((loopLength > 1.0 ? loopLength : 1.0) * values.decayCoefficient);
    // A NaN decay (from a broken setting) counts as no decay rather than reaching the audio.
    float g = decay < 1.0 ? static_cast<float>(decay) : 1.0f;
    if (values.DrawNegativeSign())
        g = -g;
    // An A value is taken under the same condition in which Count reports one, so the two must
    // change together.
    if (given)
        g *= nonzeroGain ? gain : values.TakeA();
    float o;
    if (linear)
        o = 1.0f - std::fabs(g);
    else
    {
        const float square = g * g;
        const float rest = 1.0f - square;
        // For g = 0.6, rest is 0.64, inverse 1.5625 and o 0.8; for |g| = 1 the division gives
        // infinity and o becomes 0.
        const double inverse = 1.0 / static_cast<double>(rest);
        o = static_cast<float>(1.0 / std::sqrt(inverse > 1e-10 ? inverse : 1e-10));
    }
    if (values.DrawNegativeSign())
        o = -o;
    feedback = g;
    output = o;
}

void RunCombChunk(YCombTap tap, const float* tapped, float* loop, const float* input, float* output, int32_t count,
                  float feedback, float outputGain) noexcept
{
    if (tap == YCombTap::Delayed)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // Both samples are taken before the writes, since output may share input's buffer and
            // tapped may be loop itself.
            const float d = tapped[i];
            const float x = input[i];
            output[i] = d * outputGain;
            loop[i] = loop[i] * feedback + x;
        }
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const float w = loop[i] * feedback + input[i];
            loop[i] = w;
            output[i] = w * outputGain;
        }
    }
}

void YCombNodeBase::SetArguments(YString text)
{
    arguments.Read(text, delayTime);
}

void YCombNodeBase::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    YDelayNode::Prepare(settings, counters);
    arguments.Count(counters);
}

void YCombNodeBase::AssignValues(int32_t channel, YNodeValues& values)
{
    YDelayNode::AssignValues(channel, values);
    // Read after the base call, which has just set the line length.
    const int32_t loopLength = GetLatency(channel);
    GrowForChannel(feedbackGains, channel);
    GrowForChannel(outputGains, channel);
    arguments.DrawGains(loopLength, values, linear, feedbackGains[channel], outputGains[channel]);
}

void YCombNodeBase::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    const int32_t length = LineLength(channel);
    if (length == 0 || channel >= feedbackGains.Count())
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    YDelayLine& line = lines[channel];
    const float g = feedbackGains[channel];
    const float o = outputGains[channel];
    alignas(32) float delayed[kNodeBlockSamples];
    ForEachChunk(count, ChunkLimit(length), [&](int32_t done, int32_t k) {
        // The whole chunk is read before its replacement is written, so k must not exceed the line
        // length.
        line.ReadBlock(delayed, k);
        RunCombChunk(tap, delayed, delayed, input + done, output + done, k, g, o);
        line.WriteBlock(delayed, k);
    });
}

} // namespace corvale
