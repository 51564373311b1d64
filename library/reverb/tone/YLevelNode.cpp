/*
 * Scales a channel by a gain that comes either from the argument text or from one of two value
 * lists, which the set-up first counts and then hands out.
 */
#include "reverb/tone/YLevelNode.h"

#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YNodeSupport.h"

#include <cmath>

namespace corvale
{

namespace
{

constexpr double kDecibelToNeper = 0.11512925464970228; // ln(10) / 20

bool EqualsNoCase(const YString& text, const char* word) noexcept
{
    const YTextRef other(word);
    return text.GetLength() == other.length && text.CompareNoCase(0, other, 0, other.length) == 0;
}

} // namespace

void YLevelNode::SetArguments(YString text)
{
    if (EqualsNoCase(text, "in"))
        source = Source::AList;
    else if (EqualsNoCase(text, "out"))
        source = Source::BList;
    else
        gain = static_cast<float>(std::exp(ClampArgument(text.ToDouble(), -100.0, 100.0) * kDecibelToNeper));
}

void YLevelNode::Prepare(const YNodeSettings&, YNodeCounters& counters)
{
    if (source == Source::AList)
        ++counters.aValues;
    else if (source == Source::BList)
        ++counters.bValues;
}

void YLevelNode::AssignValues(int32_t, YNodeValues& values)
{
    // The tests must match those in Prepare, so that the list taken from is the one counted.
    if (source == Source::AList)
        gain = values.TakeA();
    else if (source == Source::BList)
        gain = values.TakeB();
}

void YLevelNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    // Floats next to 1 differ by about 6e-8, so only a gain of exactly 1 skips the multiplication.
    if (std::fabs(static_cast<double>(gain) - 1.0) >= 1e-10)
    {
        if (input == output)
            platform::MultiplyByConstantInPlace(gain, output, count);
        else
            platform::MultiplyByConstant(input, gain, output, count);
    }
    else
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
}

void YLevelCNode::SetArguments(YString text)
{
    // Here the number is a linear factor, not decibels; a negative one inverts the signal.
    gain = static_cast<float>(ClampArgument(text.ToDouble(), -1.0, 1.0));
}

} // namespace corvale
