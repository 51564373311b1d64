/*
 * Merges a node's argument text with the value set's settings into the parameters of one mono
 * noise convolver per channel, and sends the audio through them. Parsing only stores members; the
 * next AssignValues turns them into convolver parameters and decides between a fresh build, a
 * crossfaded rebuild and no build at all. Audio for a channel index that has no convolver yet goes
 * to the base class, so AssignValues has to come first for the convolution to be heard.
 */
#include "reverb/convolution/YConvoNoiseNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr double kEqualTolerance = 1e-10;
constexpr double kMaxLengthSeconds = 60.0;
constexpr double kSweepOff = 100000.0; // a low-pass end at which no low-pass is built

// Stores value into field and answers whether it changed by the tolerance or more.
bool Update(double& field, double value) noexcept
{
    // The value is stored even when the answer is false, so a drift in steps below 1e-10 per call
    // is never reported.
    const bool changed = std::fabs(field - value) >= kEqualTolerance;
    field = value;
    return changed;
}

template <typename Integer>
bool Update(Integer& field, Integer value) noexcept
{
    const bool changed = field != value;
    field = value;
    return changed;
}

} // namespace

void YConvoNoiseNode::SetArguments(YString text)
{
    // Up to eight numbers separated by ';'; reading stops at the first one without a ';' after it.
    for (int32_t field = 0; field < 8; ++field)
    {
        const double x = text.ToDouble();
        switch (field)
        {
        case 0:
            shape = x;
            break;
        case 1:
            // Held to 0 to 60: 75 becomes 60, while -2 becomes 0 and counts as not given, so
            // AssignValues takes the decay time.
            lengthSeconds = std::min(kMaxLengthSeconds, std::max(0.0, x));
            lengthGiven = lengthSeconds > 0.0;
            break;
        case 2:
            // Zero and negative curves are meaningful, so reaching this field marks it given; the
            // Q and frequency fields must be above 0 for that.
            lowPassCurve = x;
            lowPassCurveGiven = true;
            break;
        case 3:
            lowPassQ = x;
            lowPassQGiven = x > 0.0;
            break;
        case 4:
            lowPassFrequency = x;
            lowPassFrequencyGiven = x > 0.0;
            break;
        case 5:
            highPassCurve = x;
            highPassCurveGiven = true;
            break;
        case 6:
            highPassQ = x;
            highPassQGiven = x > 0.0;
            break;
        default:
            highPassFrequency = x;
            highPassFrequencyGiven = x > 0.0;
            break;
        }
        bool hasSemicolon = false;
        for (int32_t i = 0; i < text.GetLength() && !hasSemicolon; ++i)
            hasSemicolon = text[i] == u';';
        if (!hasSemicolon || text.DeleteThroughSemicolon())
            return;
    }
}

void YConvoNoiseNode::SetThreaded(bool enabled)
{
    // Can block: each convolver first stops its rebuild and waits for one that is running.
    threaded = enabled;
    for (auto& convolver : convolvers)
        convolver->SetThreaded(enabled);
}

void YConvoNoiseNode::SetScheduler(YTaskScheduler* taskScheduler)
{
    scheduler = taskScheduler;
    for (auto& convolver : convolvers)
        convolver->SetScheduler(taskScheduler);
}

void YConvoNoiseNode::Reset()
{
    for (auto& convolver : convolvers)
    {
        convolver->ResetBanks();
        // ResetBanks leaves the convolver silent. The length of -1 makes the next AssignValues
        // build anew even if no parameter differs from before.
        convolver->parameters.length = -1;
    }
}

int32_t YConvoNoiseNode::GetLatency(int32_t)
{
    return 0;
}

void YConvoNoiseNode::AssignValues(int32_t channel, YNodeValues& values)
{
    const YNodeSettings& settings = values.settings;
    const double rate = settings.sampleRate;
    const double seconds = lengthGiven ? lengthSeconds : settings.decayTimeSeconds;
    // 1.5 s at 48000 Hz gives 72000 samples. The clamp comes before the cast, which would be
    // undefined for a product beyond the int32_t range.
    lengthSamples = static_cast<int32_t>(std::nearbyint(std::clamp(seconds * rate, 0.0, 2147483647.0)));

    uint32_t bits = values.DrawBits();
    if (bits == 0xFFFFFFFFu)
        bits = 0;
    // Channel 0 uses the draw itself, channel 1 twice the draw, and so on. The unsigned product
    // wraps: 0x80000001 for channel 1 gives 2.
    const uint32_t seed = bits * static_cast<uint32_t>(channel + 1);

    while (convolvers.Count() <= channel)
    {
        auto convolver = std::make_unique<YNoiseConvolver>();
        convolver->SetScheduler(scheduler);
        convolver->SetThreaded(threaded);
        convolvers.Add(std::move(convolver));
    }
    YNoiseConvolver& convolver = *convolvers[channel];
    // A convolver not built since its creation or reset, or built for another rate, is built anew.
    const bool rebuildNow =
        convolver.parameters.length < 0 || std::fabs(convolver.GetSampleRate() - rate) >= kEqualTolerance;

    // rebuildNow is worked out before these updates because they overwrite the length and rate it
    // tests.
    YNoiseResponseSettings& p = convolver.parameters;
    bool changed = Update(p.length, lengthSamples);
    // The |= runs each Update whatever came before; a short-circuiting || would leave the later
    // fields stale after the first change.
    changed |= Update(p.seed, seed);
    changed |= Update(p.shape, shape);
    changed |= Update(p.sampleRate, rate);
    const bool high = settings.highShelfOn;
    const bool low = settings.lowShelfOn;
    // The high shelf drives the low-pass. While it is off, frequency and Q are pinned to
    // constants, so edits to that shelf cause no rebuild.
    changed |= Update(p.lowPassFrequency,
                      high ? (lowPassFrequencyGiven ? lowPassFrequency : settings.highShelfFrequency) : kSweepOff);
    changed |= Update(p.lowPassQ, high ? (lowPassQGiven ? lowPassQ : settings.highShelfQ) : kSweepOff);
    changed |= Update(p.lowPassCurve, lowPassCurveGiven ? lowPassCurve : 0.0);
    changed |= Update(p.highPassFrequency,
                      low ? (highPassFrequencyGiven ? highPassFrequency : settings.lowShelfFrequency) : 0.0);
    changed |= Update(p.highPassQ, low ? (highPassQGiven ? highPassQ : settings.lowShelfQ) : 0.0);
    changed |= Update(p.highPassCurve, highPassCurveGiven ? highPassCurve : 0.0);

    // The parameters must be complete by now: without threading, SetSampleRate builds from them
    // before it returns. It also drops a running fade, whereas RequestRebuild leaves the old
    // response sounding until the new one fades in.
    if (rebuildNow)
        convolver.SetSampleRate(1, rate, true);
    else if (changed)
        convolver.RequestRebuild();
}

void YConvoNoiseNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (channel >= convolvers.Count())
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    convolvers[channel]->Process(&input, &output, count);
}

void YConvoNoiseNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                      int32_t channelCount) noexcept
{
    for (int32_t c = 0; c < channelCount; ++c)
        ProcessChannel(c, inputs[c], outputs[c], count);
}

} // namespace corvale
