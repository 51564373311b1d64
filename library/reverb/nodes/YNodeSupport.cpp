/*
 * Helpers that nodes share for reading argument text, deriving gains and sizes, and handling
 * blocks that span several channels. The readers force numbers into range before narrowing them,
 * so odd text yields a usable value instead of an overflow. YJointBlocks keeps its buffers between
 * calls and charges the open budget scope as it grows.
 */
#include "reverb/nodes/YNodeSupport.h"

#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YAlgorithmBudget.h"
#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/nodes/YNodeValues.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace corvale
{

void ReadDelayTime(const YString& text, float& delaySeconds, bool& fixedDelay)
{
    // Clamped while still a double, since a value beyond float's range must not reach the cast.
    // "250" gives 0.25 s.
    float seconds = static_cast<float>(ClampArgument(text.ToDouble(), -3.0e38, 3.0e38)) * 0.001f;
    if (seconds > 60.0f)
        seconds = 60.0f;
    delaySeconds = seconds;
    // Zero and negative times leave the flag false, though a negative time is still stored.
    fixedDelay = static_cast<double>(seconds) - 1e-10 > 0.0;
}

int32_t ReadIntegerArgument(const YString& text) noexcept
{
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative)
        ++i;
    int64_t value = 0;
    // Digits past the ninth place stop counting once the value reaches 1000000000, so it stays
    // below 10^10 and cannot overflow. Reading ends at the first non-digit: "-12x" gives -12, and
    // text without leading digits gives 0.
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value < 1000000000 ? value * 10 + (text[i] - u'0') : value;
    if (value > 1000000000)
        value = 1000000000;
    return static_cast<int32_t>(negative ? -value : value);
}

float LineFeedbackGain(double delay, double decayCoefficient) noexcept
{
    const double decay = std::exp(delay * decayCoefficient);
    // Capped at 1 so that a line cannot grow. A delay of 1000 with a coefficient of -0.0001 gives
    // exp(-0.1), about 0.905.
    return decay < 1.0 ? static_cast<float>(decay) : 1.0f;
}

double LoopCompensation(float g, bool linear) noexcept
{
    if (linear)
        return 1.0 - static_cast<double>(g);
    // The power sum of the echoes 1, g, g^2 and so on. For g = 0.6 it is 1.5625, and the result is
    // 0.8. With g beyond 1 in size it turns negative, and the floor keeps the square root valid.
    const double inverse = 1.0 / (1.0 - static_cast<double>(g) * g);
    return 1.0 / std::sqrt(inverse > 0.01 ? inverse : 0.01);
}

void NormaliseLineGains(float* inputGains, float* outputGains, int32_t n, double aPower, double bPower) noexcept
{
    // The floors of 1e-10 keep silent gains from dividing by zero. With n = 4, aPower = 4 and
    // bPower = 16 both scales are 0.5.
    const float inputScale = static_cast<float>(1.0 / std::sqrt(aPower > 1e-10 ? aPower : 1e-10));
    const float outputScale = static_cast<float>(std::sqrt(n / (bPower > 1e-10 ? bPower : 1e-10)));
    for (int32_t i = 0; i < n; ++i)
    {
        inputGains[i] *= inputScale;
        outputGains[i] *= outputScale;
    }
}

double PhaseIncrement(double hz, double sampleRate) noexcept
{
    if (!IsUsableSampleRate(sampleRate))
        return 0.0;
    return hz * 6.283185307179586 / sampleRate;
}

void ReadWeightList(YString text, YFloatArray& weights)
{
    while (!text.IsEmpty())
    {
        weights.Add(static_cast<float>(ClampArgument(text.ToDouble(), -100.0, 100.0)));
        if (text.DeleteThroughSemicolon())
            break;
    }
}

bool ReadCFlag(YString& text)
{
    if (text == "c")
    {
        text.Clear();
        return true;
    }
    // "c;1;2" becomes "1;2"; text such as "cx" is left untouched for the caller.
    if (text.GetLength() >= 2 && text[0] == u'c' && text[1] == u';')
    {
        text.Delete(0, 2);
        return true;
    }
    return false;
}

float TakeChildWeights(YNodeValues& values, bool cFlag, const YFloatArray& given, YNodeChildren& children,
                       YFloatArray& weights)
{
    weights.SetCount(children.Count());
    double powerSum = 0.0;
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        float w;
        if (cFlag)
            w = values.TakeA();
        else if (i < given.Count())
            w = given[i];
        else
        {
            // Drawn only for children without a given weight, so the number of given weights
            // shifts the later draws. The power of 0.3 pushes weights towards full size: -0.5
            // becomes about -0.81.
            const double s = values.DrawSignedUnit();
            const double magnitude = std::pow(std::fabs(s), 0.3);
            w = static_cast<float>(s < 0.0 ? -magnitude : s > 0.0 ? magnitude : 0.0);
        }
        weights[i] = w;
        powerSum += static_cast<double>(w) * w * children[i]->GetPowerGain();
    }
    // The weights stay as they are; the caller has to apply the returned gain.
    return NormalisingGain(powerSum);
}

void YJointBlocks::Reserve(int32_t channel, int32_t blocksPerChannel)
{
    const int32_t wantedChannels = channel + 1 > channels ? channel + 1 : channels;
    const int32_t wantedBlocks = blocksPerChannel > blocks ? blocksPerChannel : blocks;
    if (wantedChannels == channels && wantedBlocks == blocks)
        return;
    // Only the growth is charged, and before anything is resized. Going from 1 to 2 channels with
    // 2 blocks charges 2 more blocks.
    ChargeAlgorithmStorage((int64_t(wantedChannels) * wantedBlocks - int64_t(channels) * blocks) * kNodeBlockSamples *
                           int64_t(sizeof(float)));
    samples.SetCount(wantedChannels * wantedBlocks * kNodeBlockSamples);
    pointers.SetCount(wantedChannels * wantedBlocks);
    inputs.SetCount(wantedChannels);
    channels = wantedChannels;
    blocks = wantedBlocks;
    // All pointers are set again, as the storage may have moved and the channel count is the
    // stride. Block w's channel pointers lie side by side from w * channels.
    for (int32_t which = 0; which < blocks; ++which)
        for (int32_t c = 0; c < channels; ++c)
            pointers[which * channels + c] = samples.Data() + (which * channels + c) * kNodeBlockSamples;
}

int32_t RoundSamples(double value) noexcept
{
    // Also catches NaN, whose cast would be undefined.
    if (!(value > 0.0))
        return 0;
    if (value > 1.0e9)
        return 1000000000;
    return static_cast<int32_t>(std::nearbyint(value));
}

int32_t ReadFrameSizeArgument(const YString& text) noexcept
{
    // Limited before the rounding, so that a huge argument cannot overflow it.
    int32_t size = std::min(ReadIntegerArgument(text), 16384);
    // Keeps negative numbers away from the unsigned cast. "1000" gives 1024, while "5" becomes 8
    // and is then raised to 64.
    if (size > 2)
        size = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(size)));
    return std::max(size, 64);
}

int32_t NearestFrameSize(double b) noexcept
{
    if (!(b >= 1.0))
        return 0;
    if (b >= kMaxFrameSamples)
        return kMaxFrameSamples;
    const double p = b < 3.0 ? b : static_cast<double>(std::bit_ceil(static_cast<uint32_t>(b)));
    // A tie takes the smaller size: 768 lies 256 from both 1024 and 512 and gives 512. Below 3, p
    // equals b and is just truncated, so 2.5 gives 2.
    return static_cast<int32_t>(std::fabs(p - b) < std::fabs(p / 2.0 - b) ? p : p / 2.0);
}

int32_t ServeJointChannels(int32_t available, const float* const* inputs, float* const* outputs, int32_t count,
                           int32_t channelCount) noexcept
{
    const int32_t served = channelCount < available ? channelCount : available;
    // Channels beyond those set up pass through: with 2 available out of 6, channels 2 to 5 are
    // copied and the caller processes the first 2.
    for (int32_t c = served; c < channelCount; ++c)
    {
        if (inputs[c] != outputs[c] && count > 0)
            platform::CopyFloats(inputs[c], outputs[c], count);
    }
    return served;
}

} // namespace corvale
