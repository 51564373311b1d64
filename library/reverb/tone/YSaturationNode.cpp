#include "reverb/tone/YSaturationNode.h"

#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YNodeSupport.h"

#include <cmath>

namespace corvale
{

namespace
{

constexpr float kOutputGain = 0.84139514f; // -1.5 dB
constexpr int32_t kLastKind = 8;

// An optional '-' and decimal digits up to the first other unit (none read as 0), limited to
// 0 .. kLastKind; however many digits follow, the value stays limited.
int32_t ReadKind(const YString& text) noexcept
{
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative)
        ++i;
    int32_t value = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value > kLastKind ? value : value * 10 + (text[i] - u'0');
    if (negative)
        return 0;
    return value > kLastKind ? kLastKind : value;
}

} // namespace

YSaturationNode::YSaturationNode()
{
    waveshaper.SetCurve(0, 0.0, false, false);
    waveshaper.mix = 1.0f;
}

void YSaturationNode::SetArguments(YString text)
{
    amount = text.ToDouble();
    if (!text.DeleteThroughSemicolon())
        kind = ReadKind(text);
}

void YSaturationNode::Reset()
{
    for (YWaveshaperState& state : states)
        state = YWaveshaperState{};
}

void YSaturationNode::AssignValues(int32_t channel, YNodeValues& values)
{
    if (channel != 0)
        return;
    waveshaper.SetCurve(kind, 0.0, false, false);
    // An amount that is not a finite float would put NaN or infinity into the tree: it draws at
    // random like a negative one.
    float blend = static_cast<float>(amount);
    if (!(amount >= 0.0) || !std::isfinite(blend))
        blend = static_cast<float>(values.DrawUnit());
    waveshaper.mix = blend;
    const int32_t channels = values.settings.channelCount > 0 ? values.settings.channelCount : 1;
    states.SetCount(channels);
    Reset();
}

void YSaturationNode::ProcessChannel(int32_t channel, const float* input, float* output,
                                     int32_t count) noexcept
{
    // A channel beyond the assigned count shapes with a fresh state of its own.
    YWaveshaperState local{};
    YWaveshaperState* state = channel >= 0 && channel < states.Count() ? &states[channel] : &local;
    waveshaper.ProcessBlock(state, input, output, count);
    platform::MultiplyByConstantInPlace(kOutputGain, output, count);
}

} // namespace corvale
